// Varisift::TempFile: a temporary file that is created exclusively (never an
// existing file or a link) and always removed, unless it was moved into place.
//
// Every file the programs write or rewrite is first written completely into a
// temporary file in its own directory and then renamed over its final name in
// one step (FileReplacement adds the ".bak" protocol for project files); the
// conversion tool also keeps its decompressed chromatograms in one.
#pragma once

#include <initializer_list>
#include <string>

struct stat;

namespace Varisift {

struct PendingName;

// A name entered in the table of pending files for as long as the object
// lives, for a file that is made after it (such as the ".bak" link of a
// replacement): a signal meanwhile removes whatever stands under the name.
class PendingTempName {
 public:
  explicit PendingTempName(const std::string& path);
  ~PendingTempName();
  PendingTempName(const PendingTempName&) = delete;
  PendingTempName& operator=(const PendingTempName&) = delete;

 private:
  PendingName* node_;
};

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();  // removes the file unless MoveTo succeeded
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates an empty file named dir + stem + "." + process number (the
  // process's later temporary files add ".N", counting up, and a name that
  // is taken is passed over), opened for writing; dir is "" or ends in '/'.
  // The name is entered in the table of pending files before the file is
  // made.  The descriptor stays open until Close.  False (errno set) when
  // no file can be made.
  bool Create(const std::string& dir, const std::string& stem);

  const std::string& Path() const { return path_; }
  int Descriptor() const { return fd_; }
  void Close();  // closes the descriptor, keeps the file

  // Closes the file and renames it to target, giving it the permission bits of
  // the file it replaces when there is one (and they differ from its own);
  // false (and the file removed) when the rename fails.  targetStatus, when
  // given, is the caller's status of the target, which is then not asked for
  // again.
  bool MoveTo(const std::string& target, const struct stat* targetStatus = nullptr);

  void Remove();  // closes and deletes the file now

 private:
  void Forget();  // the file is no longer pending

  std::string path_;
  int fd_ = -1;
  int mode_ = -1;  // its permission bits as created; -1 when unknown
  PendingName* pending_ = nullptr;  // its entry in the table of pending files
};

// Removes every temporary file that is still being written, so that a run
// ended by a signal leaves none behind.  Uses only unlink(2): safe to call from
// a signal handler.  The files a run was replacing are never touched.
void RemovePendingTempFiles();

// For a signal handler: removes the pending temporary files, then ends the
// process by the signal's default action, so that its exit status still
// tells the signal.
void RemovePendingTempFilesAndRaise(int signalNumber);

// Installs RemovePendingTempFilesAndRaise for each of the signals that the
// caller has not ignored (a signal ignored as under nohup stays ignored).
void RemoveTempFilesOnSignals(std::initializer_list<int> signalNumbers);

}  // namespace Varisift
