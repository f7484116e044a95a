/*
 * Drives a ProgressMeter through steps, resets and new totals and compares what it writes to
 * standard error. A step adds 100 to count, so the percentage is count divided by total, rounded
 * up, and a step that leaves it unchanged prints nothing. Reset prints the 0% line, which is why
 * runs without it start at their first step. Setting tty chooses between plain lines and lines
 * that overwrite each other.
 */
#include "lib/progress_meter.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using Varisift::ProgressMeter;

namespace {

// What the meter writes to the standard error stream during the calls.
std::string Shown(const std::function<void()>& calls) {
  testing::internal::CaptureStderr();
  calls();
  return testing::internal::GetCapturedStderr();
}

// A meter that behaves as off a terminal, whatever the tests run under.
ProgressMeter Plain(int total) {
  ProgressMeter meter(total);
  meter.tty = false;
  return meter;
}

void Steps(ProgressMeter& meter, int n, const char* label = nullptr) {
  for (int i = 0; i < n; ++i) meter.Step(label);
}

}  // namespace

TEST(ProgressMeter, ConstructionIsSilentAndStartsAtZero) {
  std::string out = Shown([] {
    ProgressMeter meter(4);
    EXPECT_EQ(meter.total, 4);
    EXPECT_EQ(meter.count, 0);
    EXPECT_EQ(meter.percent, 0);
    EXPECT_EQ(meter.threshold, 0);
  });
  EXPECT_EQ(out, "");
}

TEST(ProgressMeter, LinesOnlyWhenThePercentageChanges) {
  struct Case {
    int total, steps;
    std::string expected;
    int threshold;  // percent times total after the steps
  };
  // With a total of 3, count goes 100, 200, 300, and 33.3, 66.7 and 100 round up to 34, 67 and
  // 100. With 200, the second step reaches exactly the 1% already shown and stays silent; the
  // third gives 1.5, shown as 2, so threshold is 2 * 200 = 400.
  const std::vector<Case> cases = {
      {4, 4, "   0% done\n  25% done\n  50% done\n  75% done\n 100% done\n", 400},
      {3, 3, "   0% done\n  34% done\n  67% done\n 100% done\n", 300},
      {200, 3, "   0% done\n   1% done\n   2% done\n", 400},
      {1, 5, "   0% done\n 100% done\n 200% done\n 300% done\n 400% done\n 500% done\n", 500},
  };
  for (const Case& c : cases) {
    ProgressMeter meter = Plain(c.total);
    EXPECT_EQ(Shown([&] {
                meter.Reset();
                Steps(meter, c.steps);
              }),
              c.expected)
        << "total " << c.total;
    EXPECT_EQ(meter.threshold, c.threshold) << "total " << c.total;
  }
  // A thousand items print at most one line per percent point.
  ProgressMeter meter = Plain(1000);
  // There is no Reset here and so no 0% line, which makes it 100 lines and not 101.
  std::string out = Shown([&] { Steps(meter, 1000); });
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 100);
}

TEST(ProgressMeter, LabelInParentheses) {
  ProgressMeter meter = Plain(2);
  EXPECT_EQ(Shown([&] { meter.Step("processing"); }), "  50% done (processing)\n");
  // Show prints the current percentage even though no step has changed it.
  EXPECT_EQ(Shown([&] { meter.Show(nullptr); }), "  50% done\n");
}

TEST(ProgressMeter, OnATerminalEachLineOverwritesTheLast) {
  ProgressMeter meter(2);
  meter.tty = true;
  // ESC[2K erases the line; ESC[A goes up one and the newline comes back down, so the cursor ends
  // on the line just written.
  EXPECT_EQ(Shown([&] {
              meter.Reset();
              meter.Step("x");
              meter.ClearLine();
            }),
            "\x1b[2K   0% done\x1b[A\n\x1b[2K  50% done (x)\x1b[A\n\x1b[2K");
  meter.tty = false;
  EXPECT_EQ(Shown([&] { meter.ClearLine(); }), "");
}

TEST(ProgressMeter, NewTotalAndReset) {
  ProgressMeter meter = Plain(4);
  EXPECT_EQ(Shown([&] {
              Steps(meter, 4);
              meter.SetTotal(10);
            }),
            "  25% done\n  50% done\n  75% done\n 100% done\n");
  EXPECT_EQ(meter.percent, 0);
  EXPECT_EQ(meter.count, 400);  // the count stays
  EXPECT_EQ(Shown([&] {
              // Reset has to clear the 400 carried over, or the next step would show 500 / 10 =
              // 50% and not 10%.
              meter.Reset();
              meter.Step(nullptr);
            }),
            "   0% done\n  10% done\n");
}

TEST(ProgressMeter, TotalOfZeroOrLessNeverLoopsAndCountsNeverOverflow) {
  for (int total : {0, -5}) {
    ProgressMeter meter = Plain(total);
    EXPECT_EQ(Shown([&] {
                Steps(meter, 3, "idle");
              }),
              "");
    EXPECT_EQ(meter.count, 300);
  }
  // A count near the limit of its type stops growing instead of overflowing.
  ProgressMeter meter = Plain(1000000);
  // Only the first step fits below INT_MAX; it gives 2147483597 / 1000000 = 2147.48, shown as
  // 2148. The other two leave count and percentage alone, so one line appears.
  meter.count = INT_MAX - 150;
  std::string out = Shown([&] { Steps(meter, 3); });
  EXPECT_EQ(meter.count, INT_MAX - 50);
  EXPECT_EQ(meter.percent, 2148);
  EXPECT_EQ(out, "2148% done\n");
}
