#include "detect/het_indel_band.h"

#include <algorithm>
#include <cstring>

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
  for (long i = 1; i <= w; ++i)
    edge[static_cast<std::size_t>(i)] = edge[static_cast<std::size_t>(i - 1)] + g;
  // A strip holds columns lo(i) - 1 .. hi(i) + 1, at most 2w + 1 of them;
  // row 0 holds columns 0 .. hi(1) + 1 <= w + 1.
  const std::size_t strip = 2 * static_cast<std::size_t>(w) + 2;
  rows.resize(2 * strip * kBandMaxLanes);
  prefix.resize(strip * kBandMaxLanes);
}

long HetIndelBand::SplitTop(long L, long d) const {
  if (d > 0) return L - 1;
  const long lo = Lo(L);
  if (L + d == lo - 1) return lo - 1;
  if (L + d < lo - 1) return Hi(L);
  return L + d - 1;
}

void HetIndelBand::Shift(long d, const int* codes, double* best) {
  const std::size_t strip = 2 * static_cast<std::size_t>(w) + 2;
  double* prev = rows.data();
  double* cur = prev + strip;
  long prevBase = 0;
  const long first = std::min(Hi(1) + 1, n);
  for (long j = 0; j <= first; ++j) prev[j] = j <= w ? edge[static_cast<std::size_t>(j)] : kOutside;
  const long lastKept = n - maxIns - 1;
  for (long i = 1; i <= n; ++i) {
    const long lo = Lo(i), hi = Hi(i), base = lo - 1;
    const double* e = emission + (n - i) * kBandEmissionStride;
    const double* up = prev - prevBase;  // up[j] = M[i-1][j]
    double* row = cur - base;            // row[j] = M[i][j]
    double* top = prefix.data() - base;  // top[j] = max of row[lo - 1 .. j]
    row[base] = lo == 1 && i <= w ? edge[static_cast<std::size_t>(i)] : kOutside;
    top[base] = row[base];
    for (long j = lo; j <= hi; ++j) {
      const double diagonal = up[j - 1] + e[codes[n - j]];
      const double left = row[j - 1] + g;
      const double above = up[j] + g;
      row[j] = std::max(left, std::max(above, diagonal));
      top[j] = std::max(top[j - 1], row[j]);
    }
    if (hi + 1 <= n) row[hi + 1] = kOutside;
    if (i >= 2 && i <= lastKept) best[i] = top[SplitTop(i, d)];
    std::swap(prev, cur);
    prevBase = base;
  }
}

// The side-by-side kernel for two instruction sets: SSE2 (every x86-64
// processor, and the compiler's split of it elsewhere) and, on x86-64
// processors that have it, AVX2.  Both do the same IEEE operations lane by
// lane (no fused multiply-add), so they give the same numbers.
static_assert(4 * 4 <= kBandMaxLanes, "a group of lanes fits the strips");

namespace lanes_sse2 {
typedef double Vec __attribute__((vector_size(2 * sizeof(double))));
constexpr int kWidth = 2;
#include "detect/het_indel_band_lanes.inc"
}  // namespace lanes_sse2

#if defined(__x86_64__) && defined(__GNUC__)
#define VARISIFT_BAND_AVX2 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace lanes_avx2 {
typedef double Vec __attribute__((vector_size(4 * sizeof(double))));
constexpr int kWidth = 4;
#include "detect/het_indel_band_lanes.inc"
}  // namespace lanes_avx2
#pragma GCC pop_options
#endif

bool HetIndelBand::WideLanes() {
#ifdef VARISIFT_BAND_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

int HetIndelBand::Lanes(bool wide) {
#ifdef VARISIFT_BAND_AVX2
  if (wide && WideLanes()) return lanes_avx2::kLanes;
#endif
  (void)wide;
  return lanes_sse2::kLanes;
}

void HetIndelBand::Shifts(bool wide, const long* shifts, const int* codes, double* best) {
#ifdef VARISIFT_BAND_AVX2
  if (wide && WideLanes()) {
    lanes_avx2::RunShifts(*this, shifts, codes, best);
    return;
  }
#endif
  (void)wide;
  lanes_sse2::RunShifts(*this, shifts, codes, best);
}

}  // namespace Varisift
