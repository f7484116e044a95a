// Small helpers of the foundation library's tests.
#pragma once

#include <functional>
#include <string>

#include "lib/str.h"

namespace libtest {

// The C string a call throws (the library's argument errors), or "" when it
// throws nothing.
inline std::string Thrown(const std::function<void()>& call) {
  try {
    call();
  } catch (const char* text) {
    return text;
  }
  return "";
}

// The text of a string, by its length.
inline std::string Text(const Varisift::Str& s) {
  return std::string(s.data, static_cast<std::size_t>(s.length));
}

}  // namespace libtest
