// The banded alignment at the heart of the heterozygous-indel test: for one
// signed shift, the best log-likelihood of the last L observations against
// the mixture codes of that shift, allowing small misalignments (gaps of
// probability g).  The shifts are independent problems of the same shape, so
// Shifts runs a group of them side by side, one lane each (the compiler turns
// the lanes into vector instructions, and independent lanes hide the latency
// of each cell's dependence on its left neighbour); Shift is the plain
// one-shift version it must equal bit for bit.
//
// Band of an n-observation problem with half-width w: row i (1..n) spans
// columns lo(i) = (i < w ? 1 : i - w + 1) .. hi(i) = (i < n - w + 1 ? i + w - 1 : n).
// Cells outside the band read as -1e20, except row 0 and column 0, which hold
// the running sums of g up to w.  Row i and column j count observations and
// mixture codes from the far end of the interval.  Only two rows of the band
// are stored (as strips of columns lo(i) - 1 .. hi(i) + 1), and the
// split-point maximum of each row is taken as the row is finished.
#pragma once

#include <vector>

namespace Varisift {

// Emission rows hold one value per mixture code, padded to this stride.
constexpr long kBandEmissionStride = 16;
// Shifts run side by side in groups of HetIndelBand::Lanes() lanes, at most
// this many.
constexpr int kBandMaxLanes = 32;

struct HetIndelBand {
  long n = 0;                   // observations
  long w = 0;                   // band half-width
  long maxIns = 0;              // split points run from maxIns + 1: rows 2 .. n - maxIns - 1 are kept
  double g = 0.0;               // ln(gap probability)
  const double* emission = nullptr;  // n x kBandEmissionStride: ln P(obs k | mixture code), by k
  std::vector<double> edge;     // w + 1 entries: edge[i] = M[i][0] = M[0][i] (running sums of g)
  std::vector<double> rows;     // two row strips per lane
  std::vector<double> prefix;   // one strip per lane: running maximum of the row from lo - 1

  long Lo(long i) const { return i < w ? 1 : i - w + 1; }
  long Hi(long i) const { return i < n - w + 1 ? i + w - 1 : n; }
  // The last column of row L that the split point of shift d may use (the
  // first is lo(L) - 1).
  long SplitTop(long L, long d) const;
  // Sets n, w, maxIns, g and the edge sums; emission is set by the caller.
  void Prepare(long observations, long halfWidth, long insertions, double gap);

  // One shift d, mixture code index per observation in codes (n entries):
  // best[L] for L = 2 .. n - maxIns - 1 becomes the split-point maximum of
  // row L (the largest M[L][j] for j = lo(L) - 1 .. SplitTop(L, d)).
  void Shift(long d, const int* codes, double* best);
  // The lane kernels, each four vector registers of lanes wide: portable
  // (SSE2 or the compiler's plain code, 8 lanes), AVX2 (16 lanes) and
  // AVX-512 (32 lanes, the emissions looked up inside registers).  All do the
  // same IEEE operations lane by lane, so they give the same numbers.
  enum Kernel { kPortable, kAvx2, kAvx512 };
  static bool Runs(Kernel kernel);  // the processor has what the kernel needs
  static Kernel Fastest();          // the widest kernel that runs here
  static int Lanes(Kernel kernel);

  // Lanes() shifts at once: shifts[s] for lane s, codes[k * Lanes() + s]
  // the code of observation k in lane s, best[L * Lanes() + s] as above.
  void Shifts(const long* shifts, const int* codes, double* best) {
    Shifts(Fastest(), shifts, codes, best);
  }
  static int Lanes() { return Lanes(Fastest()); }
  // The same with a kernel that Runs.
  void Shifts(Kernel kernel, const long* shifts, const int* codes, double* best);
};

}  // namespace Varisift
