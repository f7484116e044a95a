// Safe replacement of a project file.
//
// A rewrite of a file the user cannot afford to lose (the ACE file, a PHD file)
// goes through a FileReplacement: the new text is written to a temporary file
// created exclusively in the target's own directory (so it never follows or
// truncates an existing file and the final rename never crosses file systems);
// only when that file is completely written and closed does Commit put it in
// place, in one rename, with the original's permission bits.  Until then the
// original is untouched, and a replacement that is not committed removes its
// temporary file when it is destroyed.
#pragma once

#include <string>

#include "lib/temp_file.h"

namespace Varisift {

class FileReplacement {
 public:
  // The step of Commit that failed.
  enum Step_t {
    NoFailure,     // committed
    Backup,        // the original could not be linked to its ".bak" name
    Rename         // the temporary file could not be renamed over the original
  };

  // target: path of the file to be replaced.  stem: the temporary file's name
  // (no directory part); a suffix is added to make it unique.
  FileReplacement(const std::string& target, const std::string& stem);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file exclusively and empty; false (errno set) when
  // no such file can be made.  It is removed unless committed.
  bool Create();

  const std::string& TargetPath() const { return target_; }
  const std::string& TempPath() const { return temp_.Path(); }  // "" before Create
  std::string BackupPath() const { return target_ + ".bak"; }

  // Puts the completely written and closed temporary file in place of the
  // target, with the target's permission bits, in one rename.  With keepBackup
  // the target is first linked to its ".bak" name (replacing an older ".bak");
  // without it no ".bak" is made or touched.  Returns the step that failed; on
  // failure the original is unchanged and the temporary file is removed.
  Step_t Commit(bool keepBackup);

  // Gives up: removes the temporary file; the target is not touched.
  void Discard();

 private:
  std::string target_;  // file to replace
  std::string stem_;    // base name of the temporary file
  TempFile temp_;       // the new text, removed unless committed
};

// The directory part of a path, with its final '/', or "" for a bare name.
std::string DirectoryOf(const std::string& path);

}  // namespace Varisift
