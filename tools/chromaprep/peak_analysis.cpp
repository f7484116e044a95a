/*
 * Reduces four sampled channels and the called peak positions to heights, positions, areas and a
 * second base per call. Run keeps a fixed order because the steps feed each other: Scale and
 * Balance rewrite the samples, FindPeaks measures the rewritten samples, and ShareAreas and
 * ChooseSecondBases work from the peaks found. Balance also leaves average_ behind for ShareAreas,
 * while summed_ is only its working buffer.
 */
#include "tools/chromaprep/peak_analysis.h"

#include <algorithm>
#include <climits>

namespace Chromaprep {

namespace {

const int kFirstSummed = 1499;  // the summed trace covers samples 1499 .. 2499
const int kSummedEnd = 2500;
const char kLetters[4] = {'A', 'C', 'G', 'T'};

}  // namespace

// 1001 entries; sample x is kept at index x - 1499.
PeakAnalysis::PeakAnalysis() : summed_(kSummedEnd - kFirstSummed, 0) {}

int PeakAnalysis::ChannelOfCall(char call) {
  switch (call) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    default: return -1;
  }
}

void PeakAnalysis::Run(std::uint16_t* traces[4], int samples, const char* bases, int baseCount,
                       const long* peaks) {
  Scale(traces, samples);
  Balance(traces, samples);
  FindPeaks(traces, samples, bases, baseCount, peaks);
  for (int c = 0; c < 4; ++c) ShareAreas(traces[c], samples, c, baseCount);
  ChooseSecondBases(bases, baseCount);
}

void PeakAnalysis::Scale(std::uint16_t* traces[4], int samples) {
  unsigned top = 0;
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < samples; ++i) top = std::max<unsigned>(top, traces[c][i]);
  }
  // An all-zero trace would divide by zero below.
  if (top == 0) return;
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < samples; ++i) {
      // With a top of 1000, a sample of 250 becomes 16320. The result never exceeds 65280, so it
      // fits 16 bits.
      traces[c][i] = static_cast<std::uint16_t>(traces[c][i] * 65280.0 / top);
    }
  }
}

void PeakAnalysis::Balance(std::uint16_t* traces[4], int samples) {
  const int n = std::min(samples, kSummedEnd);
  for (int x = kFirstSummed; x < n; ++x) {
    summed_[x - kFirstSummed] = traces[0][x] + traces[1][x] + traces[2][x] + traces[3][x];
  }
  int count[4] = {0, 0, 0, 0};
  int total[4] = {0, 0, 0, 0};
  // Stops at n - 2 because the test reads x + 1; entries from n on may still hold an earlier
  // trace's sums. With fewer than 1502 samples the loop does not run, the averages stay 0 and
  // nothing is balanced.
  for (int x = kFirstSummed + 1; x <= n - 2; ++x) {
    const int here = summed_[x - kFirstSummed];
    // Strict on both sides, so a flat top is not counted.
    if (!(summed_[x - 1 - kFirstSummed] < here && here > summed_[x + 1 - kFirstSummed])) continue;
    int best = 0;
    for (int c = 1; c < 4; ++c) {
      if (traces[c][x] > traces[best][x]) best = c;
    }
    if (traces[best][x] == 0) continue;
    ++count[best];
    total[best] += traces[best][x];
  }
  float smallest = 1e30f;
  for (int c = 0; c < 4; ++c) {
    average_[c] = count[c] > 0 ? static_cast<float>(total[c] / count[c]) : 0.0f;
    if (average_[c] != 0.0f) smallest = std::min(smallest, average_[c]);
  }
  for (int c = 0; c < 4; ++c) {
    if (average_[c] == 0.0f) continue;
    // Averages of 4000, 2000, 8000 and 0 give factors 0.5, 1 and 0.25, and leave the fourth
    // channel alone. average_ keeps the value from before this scaling, and ShareAreas multiplies
    // by it.
    const double factor = static_cast<double>(smallest) / static_cast<double>(average_[c]);
    for (int i = 0; i < samples; ++i) {
      traces[c][i] = static_cast<std::uint16_t>(traces[c][i] * factor);
    }
  }
}

void PeakAnalysis::FindPeaks(std::uint16_t* const traces[4], int samples, const char* bases,
                             int baseCount, const long* peaks) {
  (void)samples;  // every window lies inside the samples (see Run)
  for (int c = 0; c < 4; ++c) {
    position[c].assign(static_cast<size_t>(baseCount), 0);
    height[c].assign(static_cast<size_t>(baseCount), 0);
    const std::uint16_t* t = traces[c];
    for (int i = 0; i < baseCount; ++i) {
      const long previous = i == 0 ? 0 : peaks[i - 1];
      // For peaks at 100, 112 and 126 the middle base gets lo = 106 and hi = 119, so 107 to 118
      // are searched. The last base uses the extra end entry of peaks as its right neighbour.
      const long lo = (previous + peaks[i]) / 2;
      const long hi = (peaks[i] + peaks[i + 1]) / 2;
      long best = -1;
      int bestValue = 0;
      for (long x = lo + 1; x <= hi - 1; ++x) {
        const int v = t[x];
        // A sample of 50 between two of 49 scores 2 and is refused; between two of 48 it scores 4
        // and passes.
        if (v > bestValue && 2 * v - t[x - 1] - t[x + 1] > 3) {
          best = x;
          bestValue = v;
        }
      }
      if (best >= 0) {
        position[c][i] = static_cast<int>(best);
        height[c][i] = bestValue;
      } else if (ChannelOfCall(bases[i]) == c) {
        // Only the called channel falls back to the stored position. The others keep height 0,
        // which ChooseSecondBases takes as no peak.
        position[c][i] = static_cast<int>(peaks[i]);
        height[c][i] = t[peaks[i]];
      }
    }
  }
}

void PeakAnalysis::ShareAreas(const std::uint16_t* t, int samples, int channel, int baseCount) {
  std::vector<int>& areas = area[channel];
  areas.assign(static_cast<size_t>(baseCount), 0);
  const std::vector<int>& pos = position[channel];
  const std::vector<int>& tall = height[channel];
  int next = 0;  // the first base not yet visited
  for (int r0 = 0; r0 < samples && next < baseCount;) {
    if (t[r0] == 0) {
      ++r0;
      continue;
    }
    int r1 = r0;
    long long sum = 0;
    while (r1 < samples && t[r1] != 0) sum += t[r1++];
    --r1;  // the run is r0 .. r1
    while (next < baseCount && pos[next] < r0) ++next;  // before the run: area 0
    const int first = next;
    long long heights = 0;
    while (next < baseCount && pos[next] >= r0 && pos[next] <= r1) heights += tall[next++];
    // Without any height in the run there is nothing to divide by, and the areas stay 0.
    if (heights != 0) {
      const float share = static_cast<float>(sum) * average_[channel] / static_cast<float>(heights);
      // A run summing to 80000 with average 2048 and heights 3000 and 1000 gives f = 2.5, hence
      // areas 7500 and 2500.
      const double f = static_cast<double>(share) * (1.0 / 16384.0);
      for (int i = first; i < next; ++i) {
        const double value = tall[i] * f;
        // A pathological trace could exceed the range of the field.
        areas[i] = value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
      }
    }
    r0 = r1 + 1;
  }
}

void PeakAnalysis::ChooseSecondBases(const char* bases, int baseCount) {
  secondBase.assign(static_cast<size_t>(baseCount), 'N');
  secondPosition.assign(static_cast<size_t>(baseCount), 0);
  for (int i = 0; i < baseCount; ++i) {
    const int call = ChannelOfCall(bases[i]);
    // A call outside A, C, G and T keeps 'N' and position 0.
    if (call < 0) continue;
    int best = -1;
    for (int c = 0; c < 4; ++c) {
      if (c == call || height[c][i] <= 0) continue;
      // On equal heights the earlier channel in A, C, G, T order stays.
      if (best < 0 || height[c][i] > height[best][i]) best = c;
    }
    if (best >= 0) {
      secondBase[i] = kLetters[best];
      secondPosition[i] = position[best][i];
    }
  }
}

}  // namespace Chromaprep
