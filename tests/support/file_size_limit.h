// A lowered limit on the size of the files this process (and every program it
// starts) writes, for as long as the object lives: any write past `bytes`
// fails (SIGXFSZ is ignored, so the write returns an error instead of ending
// the process).  It makes a rewrite fail part way, also for root, without
// filling a disk.  With KeepSignal the signal keeps its default action, so a
// program started meanwhile must ignore it itself (the test process must then
// write no file while the limit holds).
#pragma once

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit {
 public:
  enum Signal_t { IgnoreSignal, KeepSignal };
  explicit FileSizeLimit(rlim_t bytes, Signal_t signalMode = IgnoreSignal) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    previous_ = signal(SIGXFSZ, signalMode == IgnoreSignal ? SIG_IGN : SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_;
  void (*previous_)(int);
};
