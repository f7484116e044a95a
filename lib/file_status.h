// Varisift::FileStatus: which file a name held, and how it was, when a run
// read it: device, inode, size and modification time to the nanosecond.
// A rewrite made from that text replaces the file only while the name
// still holds the same, so that a save made in the meantime (say, from an
// assembly viewer) is never overwritten.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace Varisift {

struct FileStatus {
  bool known = false;  // nothing was recorded
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {0, 0};

  static FileStatus Of(const struct stat& status) {
    FileStatus file;
    file.known = true;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    file.size = status.st_size;
    file.modified = status.st_mtim;
    return file;
  }
  // The status of the file a path names now (links followed); unknown when
  // there is none.
  static FileStatus Of(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 ? Of(status) : FileStatus();
  }
  bool SameAs(const FileStatus& other) const {
    return known && other.known && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

}  // namespace Varisift
