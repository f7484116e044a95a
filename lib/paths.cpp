#include "lib/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

namespace Varisift {

namespace {

// Size of the buffer in which the working directory is asked of the system;
// it grows fourfold whenever the answer does not fit and keeps its size.
std::size_t workingDirBufferSize = 256;

Str WithSlash(Str text) {
  if (!text.EndsWith('/')) text.Append('/');
  return text;
}

}  // namespace

Str HomeDir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return Str();
  return WithSlash(Str(home));
}

Str CurrentDir() {
  const char* pwd = std::getenv("PWD");
  if (pwd != nullptr && *pwd != '\0') return WithSlash(Str(pwd));
  Str text;
  for (;;) {
    std::unique_ptr<char[]> buffer(new char[workingDirBufferSize]);
    if (::getcwd(buffer.get(), workingDirBufferSize) != nullptr) {
      text.Set(buffer.get());
      break;
    }
    if (errno == ERANGE) {
      workingDirBufferSize *= 4;
      continue;
    }
    std::cerr << "Warning: getpwd failed: " << errno << std::endl;
    break;
  }
  return WithSlash(text);
}

bool IsBareFileName(const char* name) {
  if (name == nullptr || *name == '\0' || std::strchr(name, '/') != nullptr) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

}  // namespace Varisift
