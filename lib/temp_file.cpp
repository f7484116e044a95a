#include "lib/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace Varisift {

namespace {

// The pending temporary files, as fixed buffers a signal handler can read
// without allocating.  A program has only a few open at once; a path that does
// not fit is simply not registered.
const int kPendingSlots = 8;
const size_t kPendingPathMax = 4096;
char pendingPaths[kPendingSlots][kPendingPathMax];
volatile sig_atomic_t pendingUsed[kPendingSlots];

int Register(const std::string& path) {
  if (path.size() >= kPendingPathMax) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (pendingUsed[i]) continue;
    path.copy(pendingPaths[i], path.size());
    pendingPaths[i][path.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the flag
    pendingUsed[i] = 1;
    return i;
  }
  return -1;
}

}  // namespace

void RemovePendingTempFiles() {
  for (int i = 0; i < kPendingSlots; ++i)
    if (pendingUsed[i]) unlink(pendingPaths[i]);
}

void TempFile::Forget() {
  if (slot_ >= 0) pendingUsed[slot_] = 0;
  slot_ = -1;
}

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
      slot_ = Register(path_);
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
  Forget();
  path_.clear();
  return true;
}

void TempFile::Remove() {
  Close();
  if (!path_.empty()) unlink(path_.c_str());
  Forget();
  path_.clear();
}

}  // namespace Varisift
