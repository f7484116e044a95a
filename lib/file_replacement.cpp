#include "lib/file_replacement.h"

#include <sys/stat.h>
#include <unistd.h>

namespace Varisift {

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

FileReplacement::FileReplacement(const std::string& target, const std::string& stem)
    : target_(target), stem_(stem) {}

bool FileReplacement::Create() {
  if (!temp_.Create(DirectoryOf(target_), stem_)) return false;
  temp_.Close();
  return true;
}

FileReplacement::Step_t FileReplacement::Commit(bool keepBackup) {
  struct stat original;
  if (temp_.Path().empty() || stat(target_.c_str(), &original) != 0) {
    Discard();
    return Backup;
  }
  // Without a backup to keep, the one rename is the whole replacement: it
  // either happens completely or not at all, and a ".bak" the user kept from
  // an earlier run is left alone.
  if (!keepBackup) return temp_.MoveTo(target_, &original) ? NoFailure : Rename;
  // The backup is a second name of the original, made before anything moves;
  // an older ".bak" is replaced only once the new link exists beside it.
  const std::string backup = BackupPath();
  const std::string backupTemp = temp_.Path() + ".bak";
  // The link's name is entered for removal before the link exists, so a
  // signal never leaves it behind (removing it leaves the original alone).
  const PendingTempName pendingLink(backupTemp);
  if (link(target_.c_str(), backupTemp.c_str()) != 0 ||
      rename(backupTemp.c_str(), backup.c_str()) != 0) {
    unlink(backupTemp.c_str());
    Discard();
    return Backup;
  }
  // When the old ".bak" already was a name of the original (a run stopped
  // between these steps leaves it so), the rename does nothing and the
  // link stays under its temporary name.
  unlink(backupTemp.c_str());
  // The link left the original's status as it was (only its link count
  // changed, which the mode does not depend on).
  if (!temp_.MoveTo(target_, &original)) {
    unlink(backup.c_str());
    return Rename;
  }
  return NoFailure;
}

void FileReplacement::Discard() { temp_.Remove(); }

}  // namespace Varisift
