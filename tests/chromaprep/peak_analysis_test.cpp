// The peak analysis behind the POLY values, on traces whose results can be
// worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/chromaprep/peak_analysis.h"

namespace {

struct Input {
  std::vector<std::uint16_t> channel[4];
  std::string bases;
  std::vector<long> peaks;  // with the final entry = samples

  explicit Input(int samples) {
    for (auto& c : channel) c.assign(static_cast<size_t>(samples), 0);
  }
  void Call(char base, long position) {
    bases += base;
    peaks.push_back(position);
  }
  void Run(Chromaprep::PeakAnalysis& analysis) {
    peaks.push_back(static_cast<long>(channel[0].size()));
    std::uint16_t* traces[4] = {channel[0].data(), channel[1].data(), channel[2].data(),
                                channel[3].data()};
    analysis.Run(traces, static_cast<int>(channel[0].size()), bases.data(),
                 static_cast<int>(bases.size()), peaks.data());
  }
  // A peak p-2 .. p+2 of top, top/2, top/4 on each side.
  void Peak(int c, int p, std::uint16_t top) {
    const std::uint16_t v[5] = {static_cast<std::uint16_t>(top / 4), static_cast<std::uint16_t>(top / 2),
                                top, static_cast<std::uint16_t>(top / 2),
                                static_cast<std::uint16_t>(top / 4)};
    for (int d = 0; d < 5; ++d) channel[c][static_cast<size_t>(p - 2 + d)] = v[d];
  }
};

// The POLY line's values after the call: position, own area, second base,
// its position and area, the four heights.
std::string Line(const Chromaprep::PeakAnalysis& a, const Input& in, int i) {
  const int own = Chromaprep::PeakAnalysis::ChannelOfCall(in.bases[static_cast<size_t>(i)]);
  const int second = Chromaprep::PeakAnalysis::ChannelOfCall(a.secondBase[static_cast<size_t>(i)]);
  std::string s(1, in.bases[static_cast<size_t>(i)]);
  s += " " + std::to_string(in.peaks[static_cast<size_t>(i)]);
  s += " " + std::to_string(own >= 0 ? a.area[own][static_cast<size_t>(i)] : 0) + " 0";
  s += std::string(" ") + a.secondBase[static_cast<size_t>(i)] + " " +
       std::to_string(a.secondPosition[static_cast<size_t>(i)]);
  s += " " + std::to_string(second >= 0 ? a.area[second][static_cast<size_t>(i)] : 0) + " 0";
  for (int c = 0; c < 4; ++c) s += " " + std::to_string(a.height[c][static_cast<size_t>(i)]);
  return s;
}

// 2600 samples: an A peak (top 65280, so scaling changes nothing) at every
// 10 * k + 5, each its own run of non-zero samples; a G peak of 32640 at 2000
// that wins one maximum of the summed trace, so G's average is 32640, A's is
// 65280 and A is scaled by one half; a small C peak at 1005.
//   A height 32640, run sum 8160 + 16320 + 32640 + 16320 + 8160 = 81600;
//   area = trunc(32640 * (81600 * 65280 / 32640) / 16384) = 325125.
TEST(PeakAnalysis, BalancedChannelsAndSharedAreas) {
  Input in(2600);
  for (int p = 5; p < 2600; p += 10) {
    in.Peak(0, p, 65280);
    in.Call(p == 2585 ? 'a' : p == 2595 ? 'N' : 'A', p);
  }
  in.Peak(2, 2000, 32640);
  in.channel[1][1004] = 500;
  in.channel[1][1005] = 1000;
  in.channel[1][1006] = 500;
  Chromaprep::PeakAnalysis a;
  in.Run(a);
  EXPECT_EQ(in.channel[0][5], 32640) << "A halved";
  EXPECT_EQ(in.channel[2][2000], 32640) << "G unchanged";
  EXPECT_EQ(Line(a, in, 0), "A 5 325125 0 N 0 0 0 32640 0 0 0");
  EXPECT_EQ(Line(a, in, 100), "A 1005 325125 0 C 1005 0 0 32640 1000 0 0");
  EXPECT_EQ(Line(a, in, 199), "A 1995 325125 0 N 0 0 0 32640 0 0 0");  // G peak 2000 is no sharp top in its window
  EXPECT_EQ(Line(a, in, 258), "a 2585 0 0 N 0 0 0 32640 0 0 0");
  EXPECT_EQ(Line(a, in, 259), "N 2595 0 0 N 0 0 0 32640 0 0 0");
}

// Two peaks in one run of non-zero samples share its area by height.
TEST(PeakAnalysis, PeaksInOneRunShareItsArea) {
  Input in(2600);
  for (int p = 5; p < 2600; p += 10) in.Peak(0, p, 65280);  // A average 65280
  // One C run 100..118 with sharp tops 40000 at 103 and 20000 at 113, inside
  // the windows of the bases at 105 (101..109) and 115 (111..119).
  const std::uint16_t run[19] = {10, 100, 20000, 40000, 20000, 100, 50, 50, 50, 50,
                                 50, 100, 10000, 20000, 10000, 100, 50, 50, 10};
  for (int i = 0; i < 19; ++i) in.channel[1][static_cast<size_t>(100 + i)] = run[i];
  // C wins the summed maximum at 1600 (a gap between A peaks): average 65280,
  // equal to A's, so balancing changes nothing.
  in.Peak(1, 1600, 65280);
  for (int p = 5; p < 2600; p += 10) in.Call(p == 105 || p == 115 ? 'C' : 'A', p);
  Chromaprep::PeakAnalysis a;
  in.Run(a);
  // Run sum 120770, heights 40000 + 20000: f = 120770 * 65280 / 60000 =
  // 131397.765625 in single precision, / 16384 = 8.01988316; the areas are
  // trunc(40000 * f) = 320795 and trunc(20000 * f) = 160397.
  EXPECT_EQ(a.position[1][10], 103);
  EXPECT_EQ(a.position[1][11], 113);
  // A's own run 103..107 (sum 163200) belongs to its one peak of 65280:
  // trunc(65280 * 163200 / 16384) = 650250.
  EXPECT_EQ(Line(a, in, 10), "C 105 320795 0 A 105 650250 0 65280 40000 0 0");
  EXPECT_EQ(Line(a, in, 11), "C 115 160397 0 A 115 650250 0 65280 20000 0 0");
  EXPECT_EQ(Line(a, in, 12), "A 125 650250 0 N 0 0 0 65280 0 0 0");
}

struct ShortCase {
  const char* what;
  std::vector<std::uint16_t> a, c, g, t;
  std::string line;  // of the one base, called A at sample 5
};

// Traces too short for the summed-trace window: no averages, every area 0.
TEST(PeakAnalysis, ShortTraces) {
  const std::vector<std::uint16_t> zero(11, 0);
  const std::vector<std::uint16_t> bump = {0, 0, 0, 0, 50, 100, 50, 0, 0, 0, 0};
  const std::vector<std::uint16_t> half = {0, 0, 0, 0, 25, 50, 25, 0, 0, 0, 0};
  const ShortCase cases[] = {
      // Scaled so that 100 becomes 65280: A 65280, C and G 32640 (tie: C).
      {"tie for the second base", bump, half, half, zero, "A 5 0 0 C 5 0 0 65280 32640 32640 0"},
      {"all traces zero", zero, zero, zero, zero, "A 5 0 0 N 0 0 0 0 0 0 0"},
      // No peak in the called channel: it keeps the called position, height 0.
      {"no peak in the called channel", zero, bump, zero, zero, "A 5 0 0 C 5 0 0 0 65280 0 0"},
  };
  for (const ShortCase& sc : cases) {
    Input in(11);
    in.channel[0] = sc.a;
    in.channel[1] = sc.c;
    in.channel[2] = sc.g;
    in.channel[3] = sc.t;
    in.Call('A', 5);
    Chromaprep::PeakAnalysis a;
    in.Run(a);
    EXPECT_EQ(Line(a, in, 0), sc.line) << sc.what;
    EXPECT_EQ(a.position[0][0], 5) << sc.what;
  }
}

TEST(PeakAnalysis, TraceOf1500SamplesHasNoAreas) {
  Input in(1500);
  for (int p = 5; p < 1500; p += 10) {
    in.Peak(p / 10 % 4, p, 1000);
    in.Call("ACGT"[p / 10 % 4], p);
  }
  Chromaprep::PeakAnalysis a;
  in.Run(a);
  for (int c = 0; c < 4; ++c) {
    for (int area : a.area[c]) ASSERT_EQ(area, 0);
  }
  EXPECT_EQ(a.height[1][1], 65280);
}

}  // namespace
