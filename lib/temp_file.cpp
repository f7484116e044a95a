#include "lib/temp_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Varisift {

// One name in the table of pending files.  Nodes are never freed: a signal
// handler may walk the list at any moment, so a node leaves use only by its
// flag and is then kept for the next name.
struct PendingName {
  PendingName* next = nullptr;  // set before the node is published
  char* path = nullptr;         // valid while `used` is set
  std::size_t capacity = 0;
  volatile sig_atomic_t used = 0;
};

namespace {

// The list a signal handler walks (newest first), and the nodes out of use.
// A run may hold one pending file per read of the project, so the table
// grows as needed; names are kept, never contents.
std::atomic<PendingName*> pendingHead{nullptr};
static_assert(std::atomic<PendingName*>::is_always_lock_free, "the handler reads the list head");
std::vector<PendingName*>& FreeNames() {
  static std::vector<PendingName*>* names = new std::vector<PendingName*>;
  return *names;
}

// Number of the next temporary name of this process: each name is tried
// once, so that thousands of pending files cost no search.
unsigned long nextSuffix = 0;

// The process number, asked for once: a forked child asks again.
pid_t processNumber = 0;

void ForgetProcessNumber() { processNumber = 0; }

pid_t ProcessNumber() {
  static const bool forkHandled = pthread_atfork(nullptr, nullptr, ForgetProcessNumber) == 0;
  if (processNumber == 0 || !forkHandled) processNumber = getpid();
  return processNumber;
}

PendingName* Register(const std::string& path) {
  std::vector<PendingName*>& free = FreeNames();
  PendingName* node;
  if (!free.empty()) {
    node = free.back();
    free.pop_back();
  } else {
    node = new PendingName;
    node->next = pendingHead.load();
    pendingHead.store(node);
  }
  // Out of use, so the handler does not read the buffer being replaced.
  if (node->capacity < path.size() + 1) {
    delete[] node->path;
    node->capacity = path.size() + 1 < 128 ? 128 : path.size() + 1;
    node->path = new char[node->capacity];
  }
  std::memcpy(node->path, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the path before the flag
  node->used = 1;
  return node;
}

void Unregister(PendingName*& node) {
  if (node == nullptr) return;
  node->used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  FreeNames().push_back(node);
  node = nullptr;
}

}  // namespace

StopSignalsHeld::StopSignalsHeld() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&stops, signalNumber);
  sigprocmask(SIG_BLOCK, &stops, &previous_);
}

StopSignalsHeld::~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void RemovePendingTempFiles() {
  for (PendingName* node = pendingHead.load(); node != nullptr; node = node->next)
    if (node->used) unlink(node->path);
}

void RemovePendingTempFilesAndRaise(int signalNumber) {
  // Only async-signal-safe calls here.
  RemovePendingTempFiles();
  struct sigaction standard;
  std::memset(&standard, 0, sizeof standard);
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signalNumber);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  raise(signalNumber);
}

void RemoveTempFilesOnSignals(std::initializer_list<int> signalNumbers) {
  for (int signalNumber : signalNumbers) {
    struct sigaction previous;
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    signal(signalNumber, RemovePendingTempFilesAndRaise);
  }
}

void TempFile::Forget() { Unregister(pending_); }

TempFile::~TempFile() { Remove(); }

bool TempFile::Create(const std::string& dir, const std::string& stem) {
  Remove();
  const std::string base = dir + stem + "." + std::to_string(ProcessNumber());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const unsigned long suffix = nextSuffix++;
    std::string path = suffix == 0 ? base : base + "." + std::to_string(suffix);
    // Entered in the table only once the file is ours (a name that is taken
    // may be someone else's file); a stop signal waits for both steps.
    const StopSignalsHeld held;
    // 0666 less the umask: the mode an output file would get if created directly.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      pending_ = Register(path);
      fd_ = fd;
      path_ = path;
      // The mode the file got (the umask or the directory's default access
      // list decide it), so that MoveTo changes it only when it must.
      struct stat created;
      if (fstat(fd, &created) == 0) {
        mode_ = static_cast<int>(created.st_mode & 07777);
        device_ = created.st_dev;
        inode_ = created.st_ino;
      } else {
        mode_ = -1;
        device_ = 0;
        inode_ = 0;
      }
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

int TempFile::TakeDescriptor() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool TempFile::Intact() const {
  struct stat now;
  return !path_.empty() && lstat(path_.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == device_ &&
         now.st_ino == inode_;
}

bool TempFile::MoveTo(const std::string& target, const struct stat* targetStatus) {
  Close();
  if (path_.empty()) return false;
  struct stat looked;
  const struct stat* old = targetStatus;
  if (old == nullptr && stat(target.c_str(), &looked) == 0) old = &looked;
  if (old != nullptr && S_ISREG(old->st_mode)) SetMode(static_cast<int>(old->st_mode & 07777));
  if (!Intact()) {  // another file or a link put under its name
    Remove();
    errno = EEXIST;
    return false;
  }
  if (!RenameTo(target)) {
    Remove();
    return false;
  }
  return true;
}

void TempFile::SetMode(int mode) {
  if (path_.empty() || mode == mode_) return;
  if (fd_ >= 0) {
    fchmod(fd_, static_cast<mode_t>(mode));
  } else {
    // Through a descriptor of its own, opened without following a link,
    // and only while the name holds the file that was made.
    int fd = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = open(path_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat now;
    if (fd >= 0 && fstat(fd, &now) == 0 && now.st_dev == device_ && now.st_ino == inode_) {
      fchmod(fd, static_cast<mode_t>(mode));
    }
    if (fd >= 0) close(fd);
  }
  mode_ = mode;
}

bool TempFile::RenameTo(const std::string& target) {
  Close();
  if (path_.empty()) {
    errno = ENOENT;
    return false;
  }
  if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
  Forget();
  path_.clear();
  return true;
}

TempLink::~TempLink() { Remove(); }

bool TempLink::Make(const std::string& existing, const std::string& stem) {
  Remove();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = attempt == 0 ? stem : stem + "." + std::to_string(attempt);
    // Entered in the table only once the link is ours (a name that is taken
    // may be someone else's file); a stop signal waits for both steps.
    const StopSignalsHeld held;
    // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself.
    if (linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, path.c_str(), 0) == 0) {
      pending_ = Register(path);
      path_ = path;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

std::string TempLink::FreeName(const std::string& stem) {
  struct stat taken;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = attempt == 0 ? stem : stem + "." + std::to_string(attempt);
    if (lstat(path.c_str(), &taken) != 0 && errno == ENOENT) return path;
  }
  return stem;
}

bool TempLink::MoveAside(const std::string& existing, const std::string& path) {
  Remove();
  // Never over a file that stands there (a rename would replace it).
  struct stat taken;
  if (lstat(path.c_str(), &taken) == 0) {
    errno = EEXIST;
    return false;
  }
  if (std::rename(existing.c_str(), path.c_str()) != 0) return false;
  aside_ = true;
  path_ = path;
  return true;
}

bool TempLink::RenameTo(const std::string& target) {
  if (!Made()) {
    errno = ENOENT;
    return false;
  }
  if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
  // When both names were one file already, the rename did nothing and the
  // link is still there.
  if (!aside_) unlink(path_.c_str());
  Keep();
  return true;
}

void TempLink::Keep() {
  Unregister(pending_);
  aside_ = false;
}

void TempLink::Remove() {
  if (Made()) unlink(path_.c_str());
  Keep();
}

void TempFile::Remove() {
  Close();
  if (!path_.empty()) unlink(path_.c_str());
  Forget();
  path_.clear();
}

}  // namespace Varisift
