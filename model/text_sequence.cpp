/*
 * Turns padded text into a base array and a signed column map, then answers coordinate and text
 * queries from the two. A sequence must be set before column queries can succeed, since an empty
 * map covers no column. Most queries look a column up in the map and then decide which
 * neighbouring base a pad stands for, a choice that differs between methods.
 */
#include "model/text_sequence.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace Varisift {

namespace {

char BaseOf(char c) {
  return (c == 'A' || c == 'C' || c == 'G' || c == 'T') ? c : 'N';
}

}  // namespace

// Two NULs keep GetBases valid before any text is set: it points at the second, an empty C string.
TextSequence::TextSequence() : bases(2, '\0') {}

void TextSequence::SetName(const std::string& newName, long newOffset, bool isComplemented) {
  name = newName;
  offset = newOffset;
  complemented = isComplemented;
}

// Fills local vectors and swaps them in at the end, so a failed allocation leaves the old sequence
// intact. "A*CG" gives the map 1, -1, 2, 3; a pad before the first base gets 0, which is why
// callers test for v <= 0.
void TextSequence::Build(const char* padded, long n, bool upperCase) {
  std::vector<long> map(static_cast<std::size_t>(n));
  std::vector<char> newBases;
  newBases.reserve(static_cast<std::size_t>(n) + 2);
  newBases.push_back('\0');
  long k = 0;
  for (long i = 0; i < n; ++i) {
    char c = padded[i];
    if (c == '*') {
      map[static_cast<std::size_t>(i)] = -k;
      continue;
    }
    ++k;
    map[static_cast<std::size_t>(i)] = k;
    if (upperCase) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    newBases.push_back(BaseOf(c));
  }
  newBases.push_back('\0');
  paddedToUnpadded.swap(map);
  bases.swap(newBases);
  unpaddedLength = k;
  paddedLength = n;
}

void TextSequence::SetSequence(const std::string& padded) {
  Build(padded.data(), static_cast<long>(padded.size()), true);
}

void TextSequence::SetSequence(Str& padded) {
  padded.ToUpper();
  Build(padded.data, padded.length, false);
}

void TextSequence::SetSequence(const char* padded, long n) { Build(padded, n, false); }

// Meaningful only after IsBase returned true; on a pad the cursor holds a negated count, not a
// position.
long TextSequence::GetCursorPosition() const {
  return complemented ? unpaddedLength - cursor + 1 : cursor;
}

long TextSequence::GetUnpaddedPosition(long column) const {
  if (!Covers(column)) return 0;
  const long v = MapAt(column);
  if (!complemented) return v > 0 ? v : -v;
  if (v > 0) return unpaddedLength - v + 1;
  // With L = 5 and a pad after two contig bases, v = -2 gives 3, the forward position of contig
  // base 3.
  return unpaddedLength + v;
}

long TextSequence::GetAlignedPosition(long position) const {
  const long p = position < 1 ? 1 : position;
  if (p > unpaddedLength)
    throw std::out_of_range("Position out of range in TextSequence::GetAlignedPosition()");
  // Base p has at least p - 1 characters before it, so the scan can start there; p <= L guarantees
  // a match.
  long i = p - 1;
  while (i < paddedLength && paddedToUnpadded[static_cast<std::size_t>(i)] != p) ++i;
  return offset + i;
}

const char* TextSequence::GetBases() const { return bases.data() + 1; }

// The caller owns the array and must release it with delete[].
char* TextSequence::CopyBases() const {
  char* copy = new char[static_cast<std::size_t>(unpaddedLength) + 1];
  std::memcpy(copy, bases.data() + 1, static_cast<std::size_t>(unpaddedLength));
  copy[unpaddedLength] = '\0';
  return copy;
}

void TextSequence::GetFlanks(Str& left, Str& right, long startColumn, long endColumn,
                             long n) const {
  if (n <= 0) {
    left.Clear();
    right.Clear();
    return;
  }
  left.Fill('-', static_cast<int>(n));
  right.Fill('-', static_cast<int>(n));
  if (!Covers(startColumn) || !Covers(endColumn)) return;
  // A pad counts as the base after it.
  long s = MapAt(startColumn);
  if (s <= 0) s = 1 - s;
  // Left flank: bases s - n .. s - 1, right-aligned.
  for (long b = s - 1, at = n - 1; b >= 1 && at >= 0; --b, --at)
    left.SetAt(bases[static_cast<std::size_t>(b)], static_cast<int>(at));
  long e = MapAt(endColumn);
  if (e <= 0) e = 1 - e;
  for (long b = e + 1, at = 0; b <= unpaddedLength && at < n; ++b, ++at)
    right.SetAt(bases[static_cast<std::size_t>(b)], static_cast<int>(at));
}

void TextSequence::GetSubsequence(Str& out, long startColumn, long endColumn) const {
  out.Clear();
  if (!Covers(startColumn) || !Covers(endColumn)) return;
  long s = MapAt(startColumn);
  if (s <= 0) s = 1 - s;  // a pad: the base after it
  long e = MapAt(endColumn);
  if (e < 0) e = -e;      // a pad: the base before it
  if (s < 1) s = 1;
  if (e > unpaddedLength) e = unpaddedLength;
  // A range holding only pads ends here: its start moves right and its end left, so they cross and
  // out stays empty.
  if (e < s) return;
  out.SetBytes(bases.data() + s, static_cast<int>(e - s + 1));
}

bool TextSequence::GetWindow(Str& out, long column, bool reverse) const {
  if (!Covers(column)) return false;
  long v = MapAt(column);
  if (v <= 0) {
    if (!complemented) {
      // No base precedes a leading pad.
      if (v == 0) return false;
      v = -v;
    } else {
      v = 1 - v;
      if (v > unpaddedLength) return false;  // a pad after the last base
    }
  }
  if (!reverse) {
    if (v + 200 < unpaddedLength) {
      out.SetBytes(bases.data() + v, 200);
      return true;
    }
    return false;
  }
  if (v - 199 > 0) {
    out.SetBytes(bases.data() + v - 199, 200);
    out.Reverse();
    return true;
  }
  return false;
}

}  // namespace Varisift
