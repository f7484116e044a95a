/*
 * Turns counted steps into a percentage without division: count grows by 100 a step, and each time
 * it passes threshold, percent rises by one and threshold by total.
 */
#include "lib/progress_meter.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iostream>
#include <string>

namespace Varisift {

namespace {
const char kClearLine[] = "\x1b[2K";
const char kCursorUp[] = "\x1b[A";
}  // namespace

ProgressMeter::ProgressMeter(int total_)
    : tty(::isatty(2) != 0), total(total_), count(0), percent(0), threshold(0) {}

// Since count is kept, the next Step catches up to it in one go.
void ProgressMeter::SetTotal(int newTotal) {
  total = newTotal;
  percent = 0;
  threshold = 0;
}

void ProgressMeter::Reset() {
  count = 0;
  percent = 0;
  threshold = 0;
  Show(nullptr);
}

void ProgressMeter::Step(const char* label) {
  if (count <= INT_MAX - 100) count += 100;  // saturates far beyond any real loop
  // Without a positive total there is no percentage to advance.
  if (total <= 0 || count <= threshold) return;
  long long reached = threshold;
  // With total 40, the first step makes count 100, and three rounds give percent 3 and reached
  // 120.
  while (count > reached) {
    ++percent;
    reached += total;
  }
  threshold = static_cast<int>(std::min<long long>(reached, INT_MAX));
  Show(label);
}

void ProgressMeter::Show(const char* label) {
  ClearLine();
  char number[16];
  std::snprintf(number, sizeof number, "%4d", percent);
  std::string line(number);
  line += "% done";
  if (label != nullptr) {
    line += " (";
    line += label;
    line += ')';
  }
  // Moving up before the newline leaves the cursor on the line just printed.
  if (tty) line += kCursorUp;
  line += '\n';
  std::cerr << line << std::flush;
}

void ProgressMeter::ClearLine() {
  if (tty) std::cerr << kClearLine;
}

}  // namespace Varisift
