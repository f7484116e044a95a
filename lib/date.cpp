#include "lib/date.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Varisift {

namespace {

std::optional<std::tm> LocalTime(std::time_t when) {
  std::tm fields;
  if (::localtime_r(&when, &fields) == nullptr) return std::nullopt;
  return fields;
}

// The decimal digit of value at the given power of ten.  Values outside the
// field's range (a year before 1900) still give digit characters.
char Digit(long value, long power) { return static_cast<char>('0' + std::labs(value / power) % 10); }

void Digits(std::string& out, long value, int count) {
  static const long kPowers[] = {1, 10, 100, 1000};
  for (int k = count - 1; k >= 0; --k) out += Digit(value, kPowers[k]);
}

}  // namespace

Date::Date() : Date(std::time(nullptr)) {}

Date::Date(std::time_t when) : time(when), local(LocalTime(when)) {}

Str Date::ToString() const {
  if (!local) return Str();
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm& t = *local;
  const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? kDays[t.tm_wday] : "???";
  const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? kMonths[t.tm_mon] : "???";
  // The layout of the C library's calendar text, written here so that no year
  // can overrun a fixed buffer.
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %ld", day, month, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, 1900L + t.tm_year);
  return Str(text);
}

Str Date::Format(const char* pattern) const {
  if (!local || pattern == nullptr || *pattern == '\0') return Str();
  const std::tm& t = *local;
  std::string out;
  out.reserve(1024);
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    char code = *++p;
    switch (code) {
      case 'D': Digits(out, t.tm_mday, 2); break;
      case 'M': Digits(out, t.tm_mon + 1L, 2); break;
      case 'Y': Digits(out, t.tm_year + 1900L, 4); break;
      case 'y': Digits(out, t.tm_year % 100, 2); break;
      case 'h': Digits(out, t.tm_hour, 2); break;
      case 'm': Digits(out, t.tm_min, 2); break;
      case 's': Digits(out, t.tm_sec, 2); break;
      case '%': out += '%'; break;
      default: out += "00"; break;
    }
    if (code == '\0') break;  // a '%' ending the pattern
  }
  return Str(out);
}

}  // namespace Varisift
