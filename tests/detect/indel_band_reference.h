// The banded alignment of the heterozygous-indel test computed the plain way
// for the tests: the whole (n+1) x (n+1) matrix, cell by cell, and the
// split-point maximum of a row by its column rules.  emit(i, j) is the
// log-probability of the diagonal step into cell (i, j).
#pragma once

#include <algorithm>
#include <vector>

namespace detect_test {

struct WholeIndelMatrix {
  long n, w;
  std::vector<std::vector<double>> M;

  long Lo(long i) const { return i < w ? 1 : i - w + 1; }
  long Hi(long i) const { return i < n - w + 1 ? i + w - 1 : n; }

  template <class Emit>
  WholeIndelMatrix(long n_, long w_, double g, Emit emit)
      : n(n_), w(w_),
        M(static_cast<std::size_t>(n_ + 1), std::vector<double>(static_cast<std::size_t>(n_ + 1), -1e20)) {
    M[0][0] = 0;
    for (long i = 1; i <= w; ++i) {
      M[0][i] = M[0][i - 1] + g;
      M[i][0] = M[i - 1][0] + g;
    }
    for (long i = 1; i <= n; ++i)
      for (long j = Lo(i); j <= Hi(i); ++j)
        M[i][j] = std::max({M[i][j - 1] + g, M[i - 1][j] + g, M[i - 1][j - 1] + emit(i, j)});
  }

  // The largest M[L][j] that a split point with L downstream observations
  // may use under shift d.
  double SplitMax(long L, long d) const {
    const long lo = Lo(L);
    long top = d > 0 ? L - 1 : L + d - 1;
    if (d < 0 && L + d == lo - 1) top = lo - 1;
    if (d < 0 && L + d < lo - 1) top = Hi(L);
    double m = M[L][lo - 1];
    for (long j = lo; j <= top; ++j) m = std::max(m, M[L][j]);
    return m;
  }
};

}  // namespace detect_test
