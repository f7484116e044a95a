#include "lib/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace Varisift {

TempFile::~TempFile() { Remove(); }

bool TempFile::Create(const std::string& dir, const std::string& stem) {
  Remove();
  const std::string base = dir + stem + "." + std::to_string(getpid());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = attempt == 0 ? base : base + "." + std::to_string(attempt);
    // 0666 less the umask: the mode an output file would get if created directly.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      path_ = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

void TempFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool TempFile::MoveTo(const std::string& target) {
  Close();
  if (path_.empty()) return false;
  struct stat old;
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) chmod(path_.c_str(), old.st_mode & 07777);
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    Remove();
    return false;
  }
  path_.clear();
  return true;
}

void TempFile::Remove() {
  Close();
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
}

}  // namespace Varisift
