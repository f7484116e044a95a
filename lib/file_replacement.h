// Safe replacement of a file.
//
// A rewrite of a file the user cannot afford to lose (the ACE file, a PHD file,
// a report) goes through a FileReplacement: the new text is written to a
// temporary file created exclusively in the target's own directory (so it
// never follows or truncates an existing file and the final rename never
// crosses file systems); only when that file is completely written and closed
// is it put in place, in one rename, with the original's permission bits.
// Until then the original is untouched, and a replacement that is not
// committed removes its temporary file when it is destroyed.
//
// A run replaces all of its files or none: CommitAll puts a whole set in
// place.  First everything that can fail is made while nothing visible
// changes (a second name of each old file, the ".bak" links); then, with the
// stop signals held back, the renames; when one of them still fails, the
// files already renamed get their old files back from their second names.
// An old file that takes no further link (a file system without hard links,
// a file of another user where links to it are restricted) gets its second
// name by a rename of its own, made with the other renames.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lib/file_status.h"
#include "lib/temp_file.h"

namespace Varisift {

struct CommitOutcome;

class FileReplacement {
 public:
  // The step of a commit that failed.
  enum Step_t {
    NoFailure,   // committed
    Backup,      // the original could not be linked to its ".bak" name
    SecondLink,  // the original could not be linked to a second name
    SecondName,  // the original could not be renamed aside to a second name
    Rename,      // the temporary file could not be renamed over the original
    Gone,        // the original is gone
    Changed      // the original is no longer the file the rewrite read
  };

  // What may stand under the target's name.
  enum Target_t {
    ExistingFile,  // a project file: it must exist; -keep gives it a ".bak"
    AnyFile        // a report: a new name, a file or a symbolic link (the
                   // link is replaced, never what it points to); no ".bak"
  };

  // target: path of the file to be replaced.  stem: the temporary file's name
  // (no directory part); a suffix is added to make it unique.
  FileReplacement(const std::string& target, const std::string& stem, Target_t kind = ExistingFile);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file exclusively and empty, with the permission
  // bits it will have in place; false (errno set) when no such file can be
  // made.  It is removed unless committed.
  bool Create();
  // The descriptor Create opened, for the caller to write the new text
  // through and to close; -1 when there is none (before Create, or taken).
  int TakeDescriptor();

  const std::string& TargetPath() const { return target_; }
  const std::string& TempPath() const { return temp_.Path(); }  // "" before Create
  std::string BackupPath() const { return target_ + ".bak"; }
  // The permission bits of the new file in place of those of the file it
  // replaces; called before Create.
  void SetMode(int mode) { mode_ = mode; }
  // The original as the rewrite read it: the commit refuses to replace a
  // file that has changed since (another program saved it meanwhile).
  void ReadFrom(const FileStatus& original) { read_ = original; }

  // Puts this replacement alone in place: CommitAll of a set of one.
  // Returns the step that failed; on failure the original is unchanged and
  // the temporary file is removed.
  Step_t Commit(bool keepBackup);

  // Gives up: removes the temporary file; the target is not touched.
  void Discard();

 private:
  friend CommitOutcome CommitAll(const std::vector<FileReplacement*>& set, bool keepBackup);

  // The steps of CommitAll.  Prepare makes the second names (nothing
  // visible changes); Switch renames (the ".bak" link, then the new file);
  // Restore undoes what Switch did, adding to `outcome` what it cannot
  // undo; Finish removes the second names but the ones kept.
  Step_t Prepare(bool keepBackup);
  Step_t Switch();
  void Restore(CommitOutcome& outcome);
  void Finish();

  std::string target_;  // file to replace
  std::string stem_;    // base name of the temporary file
  Target_t kind_;
  int mode_ = -1;       // the new file's permission bits; -1: the original's
  FileStatus read_;     // the original as its rewrite read it, when known
  TempFile temp_;       // the new text, removed unless committed
  bool keepBackup_ = false;
  std::string OldPath() const { return temp_.Path() + ".old"; }
  TempLink oldTarget_;  // the original, while the commit may be undone
  bool moveAside_ = false;  // it takes no link: it is renamed aside
  std::string asidePath_;   // to this free name
  TempLink newBackup_;  // the original, to be renamed to its ".bak" name
  TempLink oldBackup_;  // an older ".bak", while the commit may be undone
  // How far Switch has come; each stage implies the ones before it that
  // apply (a ".bak" only with keepBackup_, a rename aside only with
  // moveAside_).
  enum Stage_t {
    Waiting,         // nothing renamed
    BackupSwitched,  // the ".bak" link is renamed into place
    TargetAside,     // the original is renamed aside
    TargetSwitched   // the new file is in place
  };
  Stage_t stage_ = Waiting;
};

// What CommitAll did.
struct CommitOutcome {
  std::size_t failed = 0;  // the replacement whose step failed, when one did
  FileReplacement::Step_t step = FileReplacement::NoFailure;
  int error = 0;  // errno of the step that failed
  // A name that a failed commit could not give back what it held: the new
  // file stays under `name`, the old one under `oldFile` ("" when the name
  // was new and the new file could not be removed).
  struct Unrestored {
    std::string name;
    std::string oldFile;
  };
  std::vector<Unrestored> notRestored;
};

// Puts every replacement of the set in place, all or none: each original is
// given a second name (a link, or for a file that takes none a rename aside
// made in turn with the renames) and, with keepBackup, a ".bak" link to be
// renamed into place (never for AnyFile) before the first rename; the renames run
// in set order with SIGINT, SIGTERM, SIGHUP and SIGPIPE held back, so a
// signal meanwhile acts after the last one.  When a step fails, every
// replacement renamed so far is undone, newest first, and the temporary
// files are removed; the second names go either way (but those of
// notRestored).
CommitOutcome CommitAll(const std::vector<FileReplacement*>& set, bool keepBackup);

// One step of undoing a commit: gives `name` back what it held, the file
// under the second name `old`, or nothing when `old` was never made (the
// name was new).  When that fails, `outcome` names both, and `old` is kept
// where it is: it is then the old file's only name, which neither the
// commit's cleanup nor a stop signal may take.
void PutBack(TempLink& old, const std::string& name, CommitOutcome& outcome);

// The directory part of a path, with its final '/', or "" for a bare name.
std::string DirectoryOf(const std::string& path);

}  // namespace Varisift
