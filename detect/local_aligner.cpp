#include "detect/local_aligner.h"

#include <cstdlib>

namespace Varisift {

namespace {

// How many read bases an alignment uses beyond the alternatives' length.
const long kReadExtra = 10;

}  // namespace

LocalAligner::LocalAligner()
    : matrix(new int[201 * 81]()),
      cells(matrix + 81 + 1),
      firstPath(new int[80]()),
      secondPath(new int[80]()),
      shiftCounts(new int[280]()),
      maxRows(200),
      maxColumns(80),
      rowStride(81),
      histogramSize(280),
      divergence(0) {}

LocalAligner::~LocalAligner() {
  delete[] matrix;
  delete[] firstPath;
  delete[] secondPath;
  delete[] shiftCounts;
}

namespace {

// The matrix of one call: M(r, c) is row r, column c.
struct Scores {
  int* matrix;
  long stride;
  int& operator()(long r, long c) const { return matrix[r * stride + c]; }
};

// Fills rows 1..rows and columns 1..columns: a local alignment with +3 for a
// fitting base, -1 for another, and a gap of k positions costing
// gapBase + gapSlope * k.  fits(i, j) says whether read position i fits
// column j.  Returns the end row (read position) whose last-column cell is
// largest, the first on ties, 0 when none is positive; best gets its score.
template <class Fits>
long FillAndFindEnd(const Scores& M, long rows, long columns, int gapBase, int gapSlope, Fits fits,
                    int& best) {
  for (long i = 0; i < rows; ++i) {
    for (long j = 0; j < columns; ++j) {
      int v = M(i, j) + (fits(i, j) ? 3 : -1);
      if (v < 0) v = 0;
      for (long k = 1; k <= j; ++k) {
        const int g = M(i + 1, j + 1 - k) - (gapBase + gapSlope * static_cast<int>(k));
        if (g > v) v = g;
      }
      for (long k = 1; k <= i; ++k) {
        const int g = M(i + 1 - k, j + 1) - (gapBase + gapSlope * static_cast<int>(k));
        if (g > v) v = g;
      }
      M(i + 1, j + 1) = v;
    }
  }
  best = 0;
  long end = 0;
  for (long r = 0; r < rows; ++r) {
    if (M(r + 1, columns) > best) {
      best = M(r + 1, columns);
      end = r;
    }
  }
  return end;
}

// Traces an alignment back from read position `row` at the last column into
// path (path[column] = read position).  Each step goes diagonally back and
// then to the largest (strictly) of that cell, the cells of the same column
// at earlier read positions down to 1 and those of the same read position at
// earlier columns down to 1.  The trace ends when the diagonal step would
// leave the read or the columns, so it never leaves the matrix.  visit(row,
// column) is called for the end cell and for every cell moved to.
template <class Visit>
void TraceBack(const Scores& M, long row, long column, int* path, Visit visit) {
  path[column] = static_cast<int>(row);
  visit(row, column);
  while (row >= 1 && column >= 1) {
    long bestRow = row - 1, bestColumn = column - 1;
    int best = M(bestRow + 1, bestColumn + 1);
    for (long r = row - 2; r >= 1; --r) {
      if (M(r + 1, column) > best) {
        best = M(r + 1, column);
        bestRow = r;
        bestColumn = column - 1;
      }
    }
    for (long c = column - 2; c >= 1; --c) {
      if (M(row, c + 1) > best) {
        best = M(row, c + 1);
        bestRow = row - 1;
        bestColumn = c;
      }
    }
    row = bestRow;
    column = bestColumn;
    path[column] = static_cast<int>(row);
    visit(row, column);
  }
}

}  // namespace

int LocalAligner::Align(const Str& read, const Str& alt1, const Str& alt2) {
  const long n = alt1.length;
  if (alt2.length != n || n < 1 || n > maxColumns || n + kReadExtra > maxRows ||
      read.length < n + kReadExtra)
    return 0;
  const long rows = n + kReadExtra;
  const Scores M{matrix, rowStride};
  const char* x = read.data;
  const char* a = alt1.data;
  const char* b = alt2.data;

  divergence = 0;
  for (long k = 0; k < n; ++k) firstPath[k] = secondPath[k] = 0;

  // First alignment: a read base fits a column holding it in either alternative.
  int firstScore = 0;
  const long r1 = FillAndFindEnd(M, rows, n, 2, 2,
                                 [&](long i, long j) { return x[i] == a[j] || x[i] == b[j]; },
                                 firstScore);
  if (r1 + kReadExtra < n) return 0;

  // Along it, the swapped sequence: the alternative the read does not show.
  swappedSequence.Clear();
  int mismatches = 0;
  TraceBack(M, r1, n - 1, firstPath, [&](long r, long c) {
    if (x[r] == a[c]) {
      swappedSequence.Append(b[c]);
    } else if (x[r] == b[c]) {
      swappedSequence.Append(a[c]);
    } else {
      ++mismatches;
      swappedSequence.Append(a[c] == b[c] ? a[c] : '?');
    }
  });
  if (mismatches > 3) return 0;
  swappedSequence.Reverse();
  const long m = swappedSequence.length;
  if (m < 1) return 0;

  // Second alignment, against the swapped sequence; gaps cost less per position.
  const char* s = swappedSequence.data;
  int secondScore = 0;
  const long r2 = FillAndFindEnd(M, rows, m, 3, 1, [&](long i, long j) { return x[i] == s[j]; },
                                 secondScore);
  if (secondScore <= 2 * m) return 0;
  TraceBack(M, r2, m - 1, secondPath, [](long, long) {});

  long k = 0;
  while (k < m && firstPath[k] == secondPath[k]) ++k;
  if (k == m) return 0;
  divergence = k;

  for (long h = 0; h < histogramSize; ++h) shiftCounts[h] = 0;
  for (long c = divergence + 1; c < m; ++c) {
    if (firstPath[c] == 0 || secondPath[c] == 0) continue;
    const long h = secondPath[c] - firstPath[c] + maxColumns;
    if (h >= 0 && h < histogramSize) ++shiftCounts[h];
  }
  long top = 0;
  for (long h = 1; h < histogramSize; ++h)
    if (shiftCounts[h] > shiftCounts[top]) top = h;
  return static_cast<int>(std::labs(maxColumns - top));
}

}  // namespace Varisift
