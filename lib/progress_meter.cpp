#include "lib/progress_meter.h"

#include <unistd.h>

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
  count += 100;
  // Without a positive total there is no percentage to advance.
  if (total <= 0 || count <= threshold) return;
  while (count > threshold) {
    ++percent;
    threshold += total;
  }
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
  if (tty) line += kCursorUp;
  line += '\n';
  std::cerr << line << std::flush;
}

void ProgressMeter::ClearLine() {
  if (tty) std::cerr << kClearLine;
}

}  // namespace Varisift
