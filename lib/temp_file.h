// Varisift::TempFile: a temporary file that is created exclusively (never an
// existing file or a link) and always removed, unless it was moved into place.
//
// Every file the programs write or rewrite is first written completely into a
// temporary file in its own directory and then renamed over its final name in
// one step (FileReplacement adds the ".bak" protocol for project files); the
// conversion tool also keeps its decompressed chromatograms in one.
#pragma once

#include <string>

namespace Varisift {

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();  // removes the file unless MoveTo succeeded
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates an empty file named dir + stem + "." + process number (with a
  // further ".N" when that name is taken), opened for writing; dir is "" or
  // ends in '/'.  The descriptor stays open until Close.  False (errno set)
  // when no file can be made.
  bool Create(const std::string& dir, const std::string& stem);

  const std::string& Path() const { return path_; }
  int Descriptor() const { return fd_; }
  void Close();  // closes the descriptor, keeps the file

  // Closes the file and renames it to target, giving it the permission bits of
  // the file it replaces when there is one; false (and the file removed) when
  // the rename fails.
  bool MoveTo(const std::string& target);

  void Remove();  // closes and deletes the file now

 private:
  void Forget();  // the file is no longer pending

  std::string path_;
  int fd_ = -1;
  int slot_ = -1;  // its entry in the table of pending files, or -1
};

// Removes every temporary file that is still being written, so that a run
// ended by a signal leaves none behind.  Uses only unlink(2): safe to call from
// a signal handler.  The files a run was replacing are never touched.
void RemovePendingTempFiles();

}  // namespace Varisift
