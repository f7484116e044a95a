// Chromaprep::PeakAnalysis: the per-base channel amplitudes of one trace, as
// the POLY file gives them.
//
// From the four traces and the stored base calls and peak positions it finds,
// for every base and channel, the strongest clean peak near the base (position
// and height), an area value per peak, and for calls A, C, G and T the
// strongest other channel as the second base.  Steps, in order:
//   1. scale all four traces so that the largest sample becomes 65280;
//   2. over samples 1500 to 2498 (where the run is usually clean) find the
//      maxima of the summed trace and credit each to its dominant channel;
//   3. a channel's average is the mean of its credited values; every channel is
//      scaled down to the smallest non-zero average (dye balance);
//   4. per base and channel, the highest sharp local maximum inside the base's
//      window (half-way to the neighbouring peaks);
//   5. per channel, every run of non-zero samples is shared among the peaks
//      lying in it, in proportion to their heights;
//   6. the second base.
// The analysis changes the traces in place.  One object serves a whole run: its
// buffer of summed samples is reused, the per-base results are replaced by each
// call.
#pragma once

#include <cstdint>
#include <vector>

namespace Chromaprep {

class PeakAnalysis {
 public:
  // Per channel (A, C, G, T) and base.
  std::vector<int> position[4];
  std::vector<int> height[4];
  std::vector<int> area[4];
  // Per base: the second-base letter (A, C, G, T or N) and its channel's peak
  // position (0 for N).
  std::vector<char> secondBase;
  std::vector<int> secondPosition;

  PeakAnalysis();

  // traces: A, C, G, T, `samples` values each (changed in place).  bases and
  // peaks: baseCount calls and baseCount + 1 positions, the last = samples,
  // every other one inside 0 .. samples - 1.
  void Run(std::uint16_t* traces[4], int samples, const char* bases, int baseCount,
           const long* peaks);

  // Index of an upper-case call A, C, G, T, or -1.
  static int ChannelOfCall(char call);

 private:
  std::vector<int> summed_;  // samples 1499 .. 2499 of the summed trace
  float average_[4] = {0, 0, 0, 0};

  void Scale(std::uint16_t* traces[4], int samples);
  void Balance(std::uint16_t* traces[4], int samples);
  void FindPeaks(std::uint16_t* const traces[4], int samples, const char* bases, int baseCount,
                 const long* peaks);
  void ShareAreas(const std::uint16_t* trace, int samples, int channel, int baseCount);
  void ChooseSecondBases(const char* bases, int baseCount);
};

}  // namespace Chromaprep
