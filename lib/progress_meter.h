// Varisift::ProgressMeter: how far a loop has come, as a whole percentage on
// the standard error stream.  A line is printed only when the percentage
// changes; on a terminal each line overwrites the previous one in place
// (ESC "[2K" clears the line, ESC "[A" moves the cursor back up after it).
#pragma once

namespace Varisift {

class ProgressMeter {
 public:
  bool tty;       // the standard error stream is a terminal (tested once, when built)
  int total;      // steps that make 100 percent
  int count;      // 100 times the steps taken since the last reset
  int percent;    // the percentage last computed and shown
  int threshold;  // percent * total; a count above it raises the percentage

  explicit ProgressMeter(int total);  // prints nothing

  // A new total; the percentage restarts at 0, the count stays.  Prints nothing.
  void SetTotal(int newTotal);
  // A new count from 0; prints the 0 percent line.
  void Reset();
  // One step; prints the new percentage when it changed.  A meter whose total
  // is 0 or less counts the step and prints nothing.
  void Step(const char* label);
  // Prints the current percentage, with the label in parentheses when given.
  void Show(const char* label);
  // On a terminal, clears the current line.
  void ClearLine();
};

}  // namespace Varisift
