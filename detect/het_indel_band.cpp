/*
 * Fills the band row by row, each cell taking the best of its left, upper and diagonal neighbours,
 * and records one maximum per row for the caller to pair with a split point. Prepare must come
 * first, since it sizes the strips and edge sums, and emission must be set before a run. The lane
 * code is built once per instruction set, and the processor is asked at run time which build may
 * be entered.
 */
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
  // Sized for the widest kernel, so one Prepare serves any of them. Old contents may stay, as
  // Shift writes a cell before reading it.
  rows.resize(2 * strip * kBandMaxLanes);
  prefix.resize(strip * kBandMaxLanes);
}

// The result stays inside the stored strip even where L + d - 1 would fall left of it. With n =
// 20, w = 4 and L = 10 the row spans columns 6 to 13 from lo - 1: d = 2 gives 9, d = -2 gives 7, d
// = -3 and d = -4 both give 6, and d = -5 gives 13.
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
    // The two strips start at different columns once the band slides, so each pointer is offset by
    // its own row's base.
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
    // Until hi reaches n it grows by one per row, so the next row reads this column as its upper
    // neighbour; unset, it would be stale.
    if (hi + 1 <= n) row[hi + 1] = kOutside;
    // With n = 20 and maxIns = 3, rows 2 to 16 are kept, for split points 18 down to 4.
    if (i >= 2 && i <= lastKept) best[i] = top[SplitTop(i, d)];
    std::swap(prev, cur);
    prevBase = base;
  }
}

// The lane kernels.  Portable and AVX2 look each emission up in memory;
// AVX-512 holds the emission row (16 doubles) in two registers and picks
// eight lanes' emissions out of them with one permutation.
static_assert(4 * 8 <= kBandMaxLanes, "a group of lanes fits the strips");
static_assert(kBandEmissionStride == 16, "an emission row fills two 8-double registers");

namespace lanes_portable {
typedef double Vec __attribute__((vector_size(2 * sizeof(double))));
constexpr int kWidth = 2;
inline const double* Emissions(const double* e) { return e; }
inline Vec Emitted(const double* e, const int* c) { return Vec{e[c[0]], e[c[1]]}; }
#include "detect/het_indel_band_lanes.inc"
}  // namespace lanes_portable

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VARISIFT_BAND_X86 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace lanes_avx2 {
typedef double Vec __attribute__((vector_size(4 * sizeof(double))));
constexpr int kWidth = 4;
inline const double* Emissions(const double* e) { return e; }
inline Vec Emitted(const double* e, const int* c) { return Vec{e[c[0]], e[c[1]], e[c[2]], e[c[3]]}; }
#include "detect/het_indel_band_lanes.inc"
}  // namespace lanes_avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace lanes_avx512 {
typedef double Vec __attribute__((vector_size(8 * sizeof(double))));
typedef long long Index __attribute__((vector_size(8 * sizeof(long long))));
typedef int Codes __attribute__((vector_size(8 * sizeof(int))));
constexpr int kWidth = 8;
struct Row {
  Vec low, high;  // codes 0..7 and 8..15
};
inline Row Emissions(const double* e) {
  Row row;
  std::memcpy(&row.low, e, sizeof row.low);
  std::memcpy(&row.high, e + 8, sizeof row.high);
  return row;
}
// The shuffle numbers both registers as one run of 16, so code 11 picks high[3]. Codes are widened
// first because the mask's elements must be as wide as the doubles.
inline Vec Emitted(const Row& row, const int* c) {
  Codes codes;
  std::memcpy(&codes, c, sizeof codes);
  return __builtin_shuffle(row.low, row.high, __builtin_convertvector(codes, Index));
}
#include "detect/het_indel_band_lanes.inc"
}  // namespace lanes_avx512
#pragma GCC pop_options
#endif

bool HetIndelBand::Runs(Kernel kernel) {
#ifdef VARISIFT_BAND_X86
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (kernel == kAvx2) return avx2;
  if (kernel == kAvx512) return avx512;
#endif
  return kernel == kPortable;
}

HetIndelBand::Kernel HetIndelBand::Fastest() {
  if (Runs(kAvx512)) return kAvx512;
  if (Runs(kAvx2)) return kAvx2;
  return kPortable;
}

// Falls back to the portable count exactly where Shifts falls back to the portable kernel;
// otherwise the caller's lane stride would not match the kernel's.
int HetIndelBand::Lanes(Kernel kernel) {
#ifdef VARISIFT_BAND_X86
  if (kernel == kAvx512 && Runs(kAvx512)) return lanes_avx512::kLanes;
  if (kernel == kAvx2 && Runs(kAvx2)) return lanes_avx2::kLanes;
#endif
  (void)kernel;
  return lanes_portable::kLanes;
}

void HetIndelBand::Shifts(Kernel kernel, const long* shifts, const int* codes, double* best) {
#ifdef VARISIFT_BAND_X86
  if (kernel == kAvx512 && Runs(kAvx512)) return lanes_avx512::RunShifts(*this, shifts, codes, best);
  if (kernel == kAvx2 && Runs(kAvx2)) return lanes_avx2::RunShifts(*this, shifts, codes, best);
#endif
  (void)kernel;
  lanes_portable::RunShifts(*this, shifts, codes, best);
}

}  // namespace Varisift
