/*
 * Tests whether a directory can be used and lists its entries by kind. Check asks for the path's
 * status and throws a subclass of Exception at the first condition that fails, so callers can
 * print Message and Path. Read works separately from Check and reports an unopened directory
 * through its result; it sorts names into two lists by trying to open each entry as a directory.
 */
#include "lib/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace Varisift {

// A null path is stored as empty text, since std::string must not be built from null; Check relies
// on this when it throws NotFound for a null path.
Directory::Exception::Exception(const char* path_) : path(path_ != nullptr ? path_ : "") {}
Directory::Exception::~Exception() {}
const char* Directory::Exception::Path() const { return path.c_str(); }

const char* Directory::NotFound::Message() const { return "no such file or directory:"; }
const char* Directory::PermissionDenied::Message() const { return "permission denied"; }
const char* Directory::AccessError::Message() const { return "could not access directory:"; }
const char* Directory::NotADirectory::Message() const { return "not a directory"; }
const char* Directory::NotReadable::Message() const { return "could not read directory:"; }
const char* Directory::NotWriteable::Message() const { return "could not write to directory:"; }

void Directory::Check(const char* path, bool mustRead, bool mustWrite) {
  struct stat info;
  if (path == nullptr || ::stat(path, &info) != 0) {
    int error = path == nullptr ? ENOENT : errno;
    if (error == ENOENT || error == ENOTDIR) throw NotFound(path);
    if (error == EACCES) throw PermissionDenied(path);
    throw AccessError(path);
  }
  if (!S_ISDIR(info.st_mode)) throw NotADirectory(path);
  if (mustRead && (info.st_mode & S_IRUSR) == 0) throw NotReadable(path);
  if (mustWrite && (info.st_mode & S_IWUSR) == 0) throw NotWriteable(path);
}

Directory::Directory(const char* path) { Read(path, false); }

Directory::~Directory() {}

bool Directory::Read(const char* path, bool showHidden) {
  if (path == nullptr) return false;
  std::string base(path);
  if (base.empty() || base.back() != '/') base += '/';
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) return false;
  subdirs.clear();
  files.clear();
  std::string full;
  while (const struct dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    // This also drops "." and ".."; with showHidden both can be opened as directories and then
    // appear in subdirs.
    if (name[0] == '.' && !showHidden) continue;
    full.assign(base).append(name);
    // Opening the entry as a directory decides its list, so that a link
    // counts as what it points to and an entry that cannot be classified
    // (unreadable sub-directory, dangling link) goes into neither.
    int fd = ::open(full.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      subdirs.emplace_back(name);
    } else if (errno == ENOTDIR) {
      files.emplace_back(name);
    }
  }
  ::closedir(dir);
  // readdir promises no order, so sorting is what makes the listing repeatable.
  std::sort(subdirs.begin(), subdirs.end());
  std::sort(files.begin(), files.end());
  return true;
}

}  // namespace Varisift
