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
  rows.resize(2 * strip * kBandLanes);
  prefix.resize(strip * kBandLanes);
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

namespace {

// Two lanes in one vector register (SSE2, which every x86-64 processor has;
// elsewhere the compiler splits it).  A group of lanes is kPairs of them.
typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
constexpr int kPairs = kBandLanes / 2;

inline Pair Load(const double* p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(double* p, Pair v) { std::memcpy(p, &v, sizeof v); }
// Lane by lane what std::max(a, b) gives: b when a < b, else a.
inline Pair Max(Pair a, Pair b) { return a < b ? b : a; }

}  // namespace

void HetIndelBand::Shifts(const long* shifts, const int* codes, double* best) {
  constexpr int K = kBandLanes;
  const std::size_t strip = (2 * static_cast<std::size_t>(w) + 2) * K;
  double* prev = rows.data();
  double* cur = prev + strip;
  long prevBase = 0;
  const long first = std::min(Hi(1) + 1, n);
  for (long j = 0; j <= first; ++j)
    for (int s = 0; s < K; ++s) prev[j * K + s] = j <= w ? edge[static_cast<std::size_t>(j)] : kOutside;
  const long lastKept = n - maxIns - 1;
  const Pair gap = {g, g};
  for (long i = 1; i <= n; ++i) {
    const long lo = Lo(i), hi = Hi(i), base = lo - 1;
    const double* e = emission + (n - i) * kBandEmissionStride;
    const double* up = prev - prevBase * K;
    double* row = cur - base * K;
    double* top = prefix.data() - base * K;
    const double start = lo == 1 && i <= w ? edge[static_cast<std::size_t>(i)] : kOutside;
    Pair left[kPairs], running[kPairs];
    for (int q = 0; q < kPairs; ++q) {
      left[q] = running[q] = Pair{start, start};
      Store(row + base * K + 2 * q, left[q]);
      Store(top + base * K + 2 * q, running[q]);
    }
    for (long j = lo; j <= hi; ++j) {
      const int* c = codes + (n - j) * K;
      const double* u0 = up + (j - 1) * K;
      const double* u1 = up + j * K;
      for (int q = 0; q < kPairs; ++q) {
        const Pair emitted = {e[c[2 * q]], e[c[2 * q + 1]]};
        const Pair diagonal = Load(u0 + 2 * q) + emitted;
        const Pair above = Load(u1 + 2 * q) + gap;
        left[q] = Max(left[q] + gap, Max(above, diagonal));
        running[q] = Max(running[q], left[q]);
        Store(row + j * K + 2 * q, left[q]);
        Store(top + j * K + 2 * q, running[q]);
      }
    }
    if (hi + 1 <= n)
      for (int s = 0; s < K; ++s) row[(hi + 1) * K + s] = kOutside;
    if (i >= 2 && i <= lastKept)
      for (int s = 0; s < K; ++s) best[i * K + s] = top[SplitTop(i, shifts[s]) * K + s];
    std::swap(prev, cur);
    prevBase = base;
  }
}

}  // namespace Varisift
