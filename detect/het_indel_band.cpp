#include "detect/het_indel_band.h"

#include <algorithm>

namespace Varisift {

namespace {
const double kOutside = -1e20;
}  // namespace

void HetIndelBand::Prepare(long observations, long halfWidth, long insertions, double gap) {
  n = observations;
  w = halfWidth;
  maxIns = insertions;
  g = gap;
  edge.resize(static_cast<std::size_t>(w) + 1);
  edge[0] = 0.0;
  for (long i = 1; i <= w; ++i) edge[static_cast<std::size_t>(i)] = edge[static_cast<std::size_t>(i - 1)] + g;
  // A strip holds columns lo(i) - 1 .. hi(i) + 1, at most 2w + 1 of them;
  // row 0 holds columns 0 .. hi(1) <= w.
  rows.resize(2 * (2 * static_cast<std::size_t>(w) + 2));
}

void HetIndelBand::Shift(long d, const int* codes, double* best) {
  const std::size_t stripSize = 2 * static_cast<std::size_t>(w) + 2;
  double* prev = rows.data();
  double* cur = prev + stripSize;
  // Row 0: base column 0.
  long prevBase = 0;
  const long prevLast = std::min(Hi(1) + 1, n);
  for (long j = 0; j <= prevLast; ++j) prev[j] = j <= w ? edge[static_cast<std::size_t>(j)] : kOutside;
  const long lastKept = n - maxIns - 1;
  for (long i = 1; i <= n; ++i) {
    const long lo = Lo(i), hi = Hi(i), base = lo - 1;
    cur[0] = lo == 1 && i <= w ? edge[static_cast<std::size_t>(i)] : kOutside;
    const double* e = emission + (n - i) * kBandEmissionStride;
    const double* up = prev - prevBase;  // up[j] = M[i-1][j]
    double* row = cur - base;            // row[j] = M[i][j]
    for (long j = lo; j <= hi; ++j) {
      const double diagonal = up[j - 1] + e[codes[n - j]];
      const double left = row[j - 1] + g;
      const double above = up[j] + g;
      row[j] = std::max(std::max(left, above), diagonal);
    }
    if (hi + 1 <= n) row[hi + 1] = kOutside;
    if (i >= 2 && i <= lastKept) {
      // Split-point maximum of row L = i.
      const long L = i;
      long top = L - 1;
      if (d < 0) {
        if (L + d == lo - 1)
          top = lo - 1;
        else if (L + d < lo - 1)
          top = hi;
        else
          top = L + d - 1;
      }
      double m = row[lo - 1];
      for (long j = lo; j <= top; ++j) m = std::max(m, row[j]);
      best[L] = m;
    }
    std::swap(prev, cur);
    prevBase = base;
  }
}

}  // namespace Varisift
