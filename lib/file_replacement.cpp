#include "lib/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Varisift {

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

FileReplacement::FileReplacement(const std::string& target, const std::string& stem)
    : target_(target), stem_(stem) {}

FileReplacement::~FileReplacement() {
  if (!committed_) Discard();
}

bool FileReplacement::Create() {
  Discard();
  const std::string base = DirectoryOf(target_) + stem_ + "." + std::to_string(getpid());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = attempt == 0 ? base : base + "." + std::to_string(attempt);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      temp_ = path;
      committed_ = false;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

FileReplacement::Step_t FileReplacement::Commit(bool keepBackup) {
  struct stat original;
  if (temp_.empty() || stat(target_.c_str(), &original) != 0) {
    Discard();
    return Backup;
  }
  chmod(temp_.c_str(), original.st_mode & 07777);

  // The backup is a second name of the original, made before anything moves;
  // an older ".bak" is replaced only once the new link exists beside it.
  const std::string backup = BackupPath();
  const std::string backupTemp = temp_ + ".bak";
  if (link(target_.c_str(), backupTemp.c_str()) != 0 ||
      rename(backupTemp.c_str(), backup.c_str()) != 0) {
    unlink(backupTemp.c_str());
    Discard();
    return Backup;
  }
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    unlink(backup.c_str());
    Discard();
    return Rename;
  }
  committed_ = true;
  temp_.clear();
  if (!keepBackup && unlink(backup.c_str()) != 0) return DeleteBackup;
  return NoFailure;
}

void FileReplacement::Discard() {
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace Varisift
