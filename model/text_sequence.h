// TextSequence: one padded DNA sequence aligned to a contig (the consensus or
// the reference read) and the converter between the program's two coordinate
// systems:
//   padded column      0-based index along the contig's padded consensus; a
//                      sequence starting at column `offset` with P padded
//                      characters covers offset .. offset + P - 1;
//   unpadded position  1-based count of bases, pads not counted; 0 = none.
// A pad is '*' in padded text and is never stored among the bases; bases are
// stored upper case, anything but A, C, G, T as 'N'.  A complemented sequence
// reports forward position p as L - p + 1 where an operation says so.
#pragma once

#include <string>
#include <vector>

#include "lib/str.h"

namespace Varisift {

class TextSequence {
 public:
  std::string name;                    // contig name (consensus) or read name (reference)
  std::vector<char> bases;             // L + 2 entries: [0] unused, [1..L] bases, [L+1] NUL
  std::vector<long> paddedToUnpadded;  // P entries by padded index: base = its position
                                       // 1..L, pad = -(bases before it)
  long unpaddedLength = 0;             // L
  long paddedLength = 0;               // P
  long offset = 0;                     // contig column of padded index 0
  bool complemented = false;           // complemented in the contig
  long cursor = 0;                     // map value of the column last tested by IsBase/IsValidBase

  TextSequence();

  void SetName(const std::string& name, long offset, bool complemented);
  // Builds bases and map from padded text; each call replaces the last.
  void SetSequence(const std::string& padded);  // upper-cases a copy
  void SetSequence(Str& padded);                // upper-cases the caller's text in place
  void SetSequence(const char* padded, long n); // used as is: lower case becomes 'N'

  // Column queries (contig columns).
  bool Covers(long column) const { return column >= offset && column - offset < paddedLength; }
  // Inline: the detection stages ask them for every read base of every column.
  bool IsBase(long column) {      // false outside (cursor kept); cursor = map value; true for a base
    if (!Covers(column)) return false;
    cursor = MapAt(column);
    return cursor > 0;
  }
  bool IsValidBase(long column) {  // as IsBase, and false for 'N'
    return IsBase(column) && bases[static_cast<std::size_t>(cursor)] != 'N';
  }
  long GetCursorPosition() const; // cursor as an unpadded position, complement-aware
  long GetUnpaddedPosition(long column) const;  // complement-aware; pad -> base before it
                                                // in reading direction; 0 outside
  // Column of forward unpadded position (below 1 counts as 1); throws
  // std::out_of_range beyond L.
  long GetAlignedPosition(long position) const;

  // Text extraction.
  const char* GetBases() const;  // bases 1..L as a C string
  char* CopyBases() const;       // new[] copy of the L bases, NUL-terminated
  // The n bases before a site and the n after it, '-' where none.
  void GetFlanks(Str& left, Str& right, long startColumn, long endColumn, long n) const;
  // Bases from the start column's position to the end column's, both included.
  void GetSubsequence(Str& out, long startColumn, long endColumn) const;
  // 200 bases from a column (forward, or leftwards reversed); false when they
  // do not fit or the column is outside (out unchanged).
  bool GetWindow(Str& out, long column, bool reverse) const;

 private:
  long MapAt(long column) const { return paddedToUnpadded[static_cast<std::size_t>(column - offset)]; }
  void Build(const char* padded, long n, bool upperCase);
};

}  // namespace Varisift
