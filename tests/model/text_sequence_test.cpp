// The padded sequence: the map between padded columns and unpadded positions,
// complement-aware queries, flanks and windows.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "lib/str.h"
#include "model/text_sequence.h"

namespace {

using Varisift::Str;
using Varisift::TextSequence;

// The offset is the column of the first padded character, so queries by column on the result start
// there and not at 0.
TextSequence Make(const std::string& padded, long offset = 0, bool complemented = false) {
  TextSequence t;
  t.SetName("s", offset, complemented);
  t.SetSequence(padded);
  return t;
}

// A base's map entry is its position counted from 1; a pad after a base holds the negative of that
// base's position. Forward, a pad answers with the base to its left, and columns outside the
// sequence answer 0.
TEST(TextSequence, MapAndUnpaddedPositions) {
  TextSequence t = Make("A*C*");
  EXPECT_EQ(t.unpaddedLength, 2);
  EXPECT_EQ(t.paddedLength, 4);
  EXPECT_EQ(t.paddedToUnpadded, (std::vector<long>{1, -1, 2, -2}));
  EXPECT_STREQ(t.GetBases(), "AC");
  EXPECT_FALSE(t.IsBase(1));
  EXPECT_EQ(t.cursor, -1);
  const long forward[] = {1, 1, 2, 2};
  for (long c = 0; c < 4; ++c) EXPECT_EQ(t.GetUnpaddedPosition(c), forward[c]) << c;
  EXPECT_EQ(t.GetUnpaddedPosition(4), 0);
  EXPECT_EQ(t.GetUnpaddedPosition(-1), 0);

  TextSequence r = Make("A*C*", 0, true);
  // Complemented positions count from the right end, so a pad takes the base to its right: in A*C*
  // column 1 gives C's position 1, and the last pad, with no base after it, gives 0.
  const long reverse[] = {2, 1, 1, 0};
  for (long c = 0; c < 4; ++c) EXPECT_EQ(r.GetUnpaddedPosition(c), reverse[c]) << c;

  TextSequence lead = Make("*AC");
  EXPECT_EQ(lead.GetUnpaddedPosition(0), 0);
  TextSequence leadC = Make("*AC", 0, true);
  EXPECT_EQ(leadC.GetUnpaddedPosition(0), 2);
}

// The std::string and Str overloads convert to upper case before replacing other letters with N.
// The overload with a length does not, so there even a, c, g and t become N.
TEST(TextSequence, CaseAndOtherLettersByOverload) {
  TextSequence t = Make("acgtx");
  EXPECT_STREQ(t.GetBases(), "ACGTN");

  Str text("acgtx");
  TextSequence s;
  s.SetSequence(text);
  EXPECT_STREQ(s.GetBases(), "ACGTN");
  EXPECT_STREQ(text.data, "ACGTX");  // the caller's text is upper-cased

  TextSequence p;
  p.SetSequence("acgtx", 5);
  EXPECT_STREQ(p.GetBases(), "NNNNN");
}

TEST(TextSequence, AlignedPosition) {
  // The leading pad sits in column 5, so A is in column 6 and C in 7. Position 0 is accepted and
  // treated like 1; position 3 exceeds the two bases and throws.
  TextSequence t = Make("*AC", 5);
  EXPECT_EQ(t.GetAlignedPosition(1), 6);
  EXPECT_EQ(t.GetAlignedPosition(0), 6);
  EXPECT_EQ(t.GetAlignedPosition(2), 7);
  try {
    t.GetAlignedPosition(3);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Position out of range in TextSequence::GetAlignedPosition()");
  }
}

TEST(TextSequence, ValidBaseAndCursor) {
  // Columns 2 to 4 hold the bases. An N fails the test but still moves the cursor, whereas a
  // column outside, such as 10 or 1, leaves it alone.
  TextSequence t = Make("ANC", 2);
  EXPECT_TRUE(t.IsValidBase(2));
  EXPECT_EQ(t.cursor, 1);
  EXPECT_FALSE(t.IsValidBase(3));  // 'N'
  EXPECT_EQ(t.cursor, 2);
  EXPECT_FALSE(t.IsValidBase(10));  // outside: cursor kept
  EXPECT_EQ(t.cursor, 2);
  EXPECT_FALSE(t.IsBase(1));
  EXPECT_EQ(t.cursor, 2);
}

TEST(TextSequence, Flanks) {
  TextSequence t = Make("ACG*TA");
  Str left, right;
  struct Case {
    long start, end, n;
    const char* left;
    const char* right;
  } cases[] = {
      {0, 0, 3, "---", "CGT"},  // first base
      {1, 1, 3, "--A", "GTA"},  // second base
      {5, 5, 3, "CGT", "---"},  // last base
      {2, 3, 3, "-AC", "A--"},  // end on a pad: the base after it belongs to the site
      {0, 0, 0, "", ""},
      {0, 9, 2, "--", "--"},    // a column outside
  };
  // Both strings are reused across the cases, so each call has to replace the earlier text, even
  // with an empty one when n is 0. Flanks skip pads and fill missing bases with dashes on the side
  // away from the site.
  for (const Case& c : cases) {
    t.GetFlanks(left, right, c.start, c.end, c.n);
    EXPECT_STREQ(left.data, c.left) << c.start << "," << c.end;
    EXPECT_STREQ(right.data, c.right) << c.start << "," << c.end;
  }
}

TEST(TextSequence, WindowAndSubsequence) {
  // A window is 200 bases, so 250 leave room for one from column 0 but not from column 60.
  // Leftwards, column 199 is the first with enough bases, and the text comes out reversed, without
  // complementing. A failed call leaves the output untouched.
  std::string bases;
  for (int i = 0; i < 250; ++i) bases += "ACGT"[i % 4];
  TextSequence t = Make(bases);
  Str out("keep");
  EXPECT_TRUE(t.GetWindow(out, 0, false));
  EXPECT_EQ(out.length, 200);
  EXPECT_EQ(std::string(out.data), bases.substr(0, 200));
  out = "keep";
  EXPECT_FALSE(t.GetWindow(out, 60, false));  // runs past the end
  EXPECT_STREQ(out.data, "keep");
  EXPECT_FALSE(t.GetWindow(out, 100, true));
  EXPECT_TRUE(t.GetWindow(out, 199, true));
  std::string expected = bases.substr(0, 200);
  EXPECT_EQ(std::string(out.data), std::string(expected.rbegin(), expected.rend()));

  // Complemented, a pad after the last base has no base after it.
  TextSequence c = Make(bases + "*", 0, true);
  out = "keep";
  EXPECT_FALSE(c.GetWindow(out, 250, true));
  EXPECT_STREQ(out.data, "keep");
  EXPECT_TRUE(c.GetWindow(out, 249, true));

  TextSequence s = Make("AC*GT");
  // Both end columns are included and the pad between them is dropped.
  s.GetSubsequence(out, 1, 4);
  EXPECT_STREQ(out.data, "CGT");
  // The caller owns the returned array and must release it with delete[].
  char* copy = s.CopyBases();
  EXPECT_STREQ(copy, "ACGT");
  delete[] copy;
}

}  // namespace
