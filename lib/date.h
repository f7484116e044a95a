// Varisift::Date: a moment, taken when the object is made, with its local
// calendar fields, rendered as the standard calendar text or through the
// program's format language:
//   %D day  %M month  %Y four-digit year  %y year mod 100
//   %h hour  %m minute  %s second  %% a percent sign
// Every code but %Y gives two digits; a '%' followed by any other character
// (or ending the pattern) gives "00".
#pragma once

#include <ctime>
#include <optional>

#include "lib/str.h"

namespace Varisift {

class Date {
 public:
  std::time_t time;                // seconds since 1970-01-01 00:00:00 UTC
  std::optional<std::tm> local;    // broken-down local time; empty when the conversion failed

  Date();                          // now
  explicit Date(std::time_t when); // a given moment

  // The calendar text in local time without a line end, such as
  // "Thu Mar  5 14:07:09 2009"; empty without a local time.
  Str ToString() const;

  // The pattern with its codes replaced; empty without a local time or for an
  // empty pattern.
  Str Format(const char* pattern) const;
};

}  // namespace Varisift
