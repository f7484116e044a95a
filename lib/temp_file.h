// Varisift::TempFile: a temporary file that is created exclusively (never an
// existing file or a link) and always removed, unless it was moved into place.
//
// Every file the programs write or rewrite is first written completely into a
// temporary file in its own directory and then renamed over its final name in
// one step (FileReplacement adds the ".bak" protocol for project files); the
// conversion tool also keeps its decompressed chromatograms in one.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <initializer_list>
#include <string>

struct stat;

namespace Varisift {

struct PendingName;

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();  // removes the file unless MoveTo succeeded
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates an empty file named dir + stem + "." + process number (the
  // process's later temporary files add ".N", counting up, and a name that
  // is taken is passed over), opened for writing; dir is "" or ends in '/'.
  // The name is entered in the table of pending files once the file is
  // made, with the stop signals held back in between.  The descriptor stays open until Close.  False (errno set) when
  // no file can be made.
  bool Create(const std::string& dir, const std::string& stem);

  const std::string& Path() const { return path_; }
  int Descriptor() const { return fd_; }
  // Hands the open descriptor to the caller, who writes through it and
  // closes it; -1 when none is open.  The file stays pending.
  int TakeDescriptor();
  void Close();  // closes the descriptor, keeps the file
  // Whether the name still holds the file that Create made (not another
  // file or a link put there since).
  bool Intact() const;

  // Closes the file and renames it to target, giving it the permission bits of
  // the file it replaces when there is one (and they differ from its own);
  // false (and the file removed) when the rename fails or the name no
  // longer holds the file that Create made.  targetStatus, when
  // given, is the caller's status of the target, which is then not asked for
  // again.
  bool MoveTo(const std::string& target, const struct stat* targetStatus = nullptr);

  // The two steps of MoveTo apart.  SetMode gives the file the permission
  // bits `mode` unless it has them already, through its descriptor while
  // that is open (the result is not tested: the file is complete either
  // way).  RenameTo renames it to target; false (errno set, the file still
  // pending) when that fails.
  void SetMode(int mode);
  bool RenameTo(const std::string& target);

  void Remove();  // closes and deletes the file now

 private:
  void Forget();  // the file is no longer pending

  std::string path_;
  int fd_ = -1;
  int mode_ = -1;  // its permission bits as created; -1 when unknown
  dev_t device_ = 0;  // and the file it is
  ino_t inode_ = 0;
  PendingName* pending_ = nullptr;  // its entry in the table of pending files
};

// A second name of an existing file, such as the old file under a name from
// which a replacement can be undone.  Make links it (a hard link): its name
// is entered in the table of pending files once the link is made, so a
// signal removes it (which leaves the file itself under its own name).
// MoveAside, for a file system or a file that takes no further link, renames
// the file to it instead: that name is then the file's only one, so no signal
// handler may take it.  The destructor removes it too, unless it was kept or
// renamed away.
class TempLink {
 public:
  TempLink() = default;
  ~TempLink();
  TempLink(const TempLink&) = delete;
  TempLink& operator=(const TempLink&) = delete;

  // Links the first free one of `stem`, `stem`.1, `stem`.2, ... to the file
  // named `existing` (a symbolic link itself, not what it points to); false
  // (errno set) when no link can be made, and no name is then touched.
  bool Make(const std::string& existing, const std::string& stem);
  // The first of those names that is free now, for MoveAside.
  static std::string FreeName(const std::string& stem);
  // Renames `existing` to `path`, which must be free; false (errno set)
  // when that fails.
  bool MoveAside(const std::string& existing, const std::string& path);
  bool Made() const { return pending_ != nullptr || aside_; }
  const std::string& Path() const { return path_; }
  // Renames it over `target`; afterwards nothing is pending under its name.
  // False (errno set, still made) when that fails.
  bool RenameTo(const std::string& target);
  // It stays where it is (Path still names it) and leaves the table, so no
  // signal takes it.
  void Keep();
  void Remove();  // deletes it now

 private:
  std::string path_;
  PendingName* pending_ = nullptr;
  bool aside_ = false;  // made by MoveAside
};

// The signals that stop a run (SIGINT, SIGTERM, SIGHUP, SIGPIPE) held back
// for as long as the object lives: one that comes meanwhile acts when they
// are let through again.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t previous_;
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
