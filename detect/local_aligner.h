// Varisift::LocalAligner: compares two local alignments of the start of a
// read.  The read is first aligned against a pair of alternative sequences of
// equal length (a read base fits a column when it equals either alternative
// there); along that alignment it builds the swapped sequence, which holds in
// each column the alternative the read does not match.  The read is then
// aligned against the swapped sequence.  The result is the most frequent
// difference between the read positions that the two alignments give the same
// column, counted behind the first column where they part; 0 = no result.
// A component of its own: nothing in the programs calls it.
//
// Positions: read positions and alternative columns count from 0; matrix row
// r belongs to read position r - 1 and column c to alternative column c - 1.
#pragma once

#include "lib/str.h"

namespace Varisift {

class LocalAligner {
 public:
  int* matrix;          // 201 x 81 scores, row-major; row 0 and column 0 stay 0
  int* cells;           // &matrix[row 1, column 1], the first computed cell
  int* firstPath;       // 80: read position of each alternative column, first alignment (0 = none)
  int* secondPath;      // 80: read position of each swapped-sequence column, second alignment
  int* shiftCounts;     // 280: histogram of position differences, offset by maxColumns
  long maxRows;         // 200: read positions the matrix holds
  long maxColumns;      // 80: alternative columns the matrix holds; also the histogram offset
  long rowStride;       // 81: ints per matrix row
  long histogramSize;   // 280: entries of shiftCounts
  long divergence;      // first column at which the two paths differ (set by Align)
  Str swappedSequence;  // the swapped sequence built along the first alignment

  LocalAligner();
  ~LocalAligner();
  LocalAligner(const LocalAligner&) = delete;
  LocalAligner& operator=(const LocalAligner&) = delete;

  // The displacement between the two alignments of the read's first n + 10
  // bases (n = the alternatives' length), 0 = no result.  A call whose
  // alternatives differ in length, whose length is outside 1..80, or whose
  // read has fewer than n + 10 characters also gives 0.
  int Align(const Str& read, const Str& alt1, const Str& alt2);
};

}  // namespace Varisift
