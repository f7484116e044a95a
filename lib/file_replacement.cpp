#include "lib/file_replacement.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Varisift {

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// Whether a link failed because the file system or the file's owner allows
// no further link to the file (rather than for a reason that a rename
// would meet as well).
bool TakesNoLink(int error) { return error == EPERM || error == EMLINK || error == EXDEV || error == EOPNOTSUPP; }

}  // namespace

FileReplacement::FileReplacement(const std::string& target, const std::string& stem, Target_t kind)
    : target_(target), stem_(stem), kind_(kind) {}

bool FileReplacement::Create() {
  if (!temp_.Create(DirectoryOf(target_), stem_)) return false;
  // The new file gets its final permission bits now, through its
  // descriptor: those set, else those of the regular file it replaces (a
  // name that is new, or a link, keeps what the umask gave).
  int mode = mode_;
  struct stat original;
  const int found = kind_ == ExistingFile ? stat(target_.c_str(), &original) : lstat(target_.c_str(), &original);
  if (mode < 0 && found == 0 && S_ISREG(original.st_mode)) mode = static_cast<int>(original.st_mode & 07777);
  if (mode >= 0) temp_.SetMode(mode);
  return true;
}

int FileReplacement::TakeDescriptor() { return temp_.TakeDescriptor(); }

FileReplacement::Step_t FileReplacement::Commit(bool keepBackup) { return CommitAll({this}, keepBackup).step; }

void FileReplacement::Discard() { temp_.Remove(); }

FileReplacement::Step_t FileReplacement::Prepare(bool keepBackup) {
  keepBackup_ = keepBackup && kind_ == ExistingFile;
  if (temp_.Path().empty()) return Rename;
  struct stat original;
  bool exists = true;
  if (kind_ == ExistingFile) {
    // A project file that is gone is not brought back under its name, nor
    // one replaced by a file the rewrite did not read.
    if (stat(target_.c_str(), &original) != 0) return Gone;
    if (read_.known && !read_.SameAs(FileStatus::Of(original))) return Changed;
  } else if (lstat(target_.c_str(), &original) != 0) {
    if (errno != ENOENT) return Rename;
    exists = false;
  } else if (!S_ISREG(original.st_mode) && !S_ISLNK(original.st_mode)) {
    // A rename over a directory fails; over a FIFO or device it must not be made.
    errno = EISDIR;
    return Rename;
  }
  // The old file under a second name: the rename can be undone from it.  A
  // file that takes no further link (a file system without them, a file
  // of another user under protected links) is renamed aside with the renames.
  moveAside_ = false;
  if (exists && !oldTarget_.Make(target_, OldPath())) {
    if (!TakesNoLink(errno)) return errno == ENOENT ? Gone : SecondLink;
    moveAside_ = true;
    asidePath_ = TempLink::FreeName(OldPath());
  }
  if (keepBackup_) {
    // The backup is a second name of the original too, renamed to the ".bak"
    // name with the new file; an older ".bak" keeps a second name of its own.
    if (!newBackup_.Make(target_, temp_.Path() + ".bak")) return Backup;
    struct stat older;
    if (lstat(BackupPath().c_str(), &older) == 0) {
      if (S_ISDIR(older.st_mode)) {
        errno = EISDIR;
        return Backup;
      }
      if (!oldBackup_.Make(BackupPath(), temp_.Path() + ".bak.old")) return Backup;
    }
  }
  // The new file must still be the one written, not a link or another file
  // that someone put under its name since.
  if (!temp_.Intact()) {
    errno = EEXIST;
    return Rename;
  }
  return NoFailure;
}

FileReplacement::Step_t FileReplacement::Switch() {
  if (keepBackup_) {
    if (!newBackup_.RenameTo(BackupPath())) return Backup;
    stage_ = BackupSwitched;
  }
  if (moveAside_) {
    if (!oldTarget_.MoveAside(target_, asidePath_)) return SecondName;
    stage_ = TargetAside;
  }
  if (!temp_.RenameTo(target_)) return Rename;
  stage_ = TargetSwitched;
  return NoFailure;
}

void PutBack(TempLink& old, const std::string& name, CommitOutcome& outcome) {
  const bool given = old.Made() ? old.RenameTo(name) : (unlink(name.c_str()) == 0 || errno == ENOENT);
  if (given) return;
  outcome.notRestored.push_back(CommitOutcome::Unrestored{name, old.Made() ? old.Path() : std::string()});
  old.Keep();  // the only name of the old file now: no signal may take it
}

void FileReplacement::Restore(CommitOutcome& outcome) {
  if (stage_ >= TargetAside) PutBack(oldTarget_, target_, outcome);
  if (stage_ >= BackupSwitched && keepBackup_) PutBack(oldBackup_, BackupPath(), outcome);
  stage_ = Waiting;
}

void FileReplacement::Finish() {
  oldTarget_.Remove();
  newBackup_.Remove();
  oldBackup_.Remove();
}

CommitOutcome CommitAll(const std::vector<FileReplacement*>& set, bool keepBackup) {
  CommitOutcome outcome;
  auto failAt = [&outcome](std::size_t at, FileReplacement::Step_t step) {
    outcome.error = errno;
    outcome.failed = at;
    outcome.step = step;
  };
  for (std::size_t i = 0; i < set.size() && outcome.step == FileReplacement::NoFailure; ++i) {
    const FileReplacement::Step_t step = set[i]->Prepare(keepBackup);
    if (step != FileReplacement::NoFailure) failAt(i, step);
  }
  {
    const StopSignalsHeld held;
    if (outcome.step == FileReplacement::NoFailure) {
      std::size_t switched = 0;
      for (; switched < set.size(); ++switched) {
        const FileReplacement::Step_t step = set[switched]->Switch();
        if (step == FileReplacement::NoFailure) continue;
        failAt(switched, step);
        break;
      }
      // Undone newest first, the failed one's ".bak" rename included.
      if (outcome.step != FileReplacement::NoFailure) {
        for (std::size_t i = switched + 1; i-- > 0;) set[i]->Restore(outcome);
      }
    }
    for (FileReplacement* replacement : set) {
      replacement->Finish();
      if (outcome.step != FileReplacement::NoFailure) replacement->Discard();
    }
  }
  return outcome;
}

}  // namespace Varisift
