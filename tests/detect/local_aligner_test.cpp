// The local aligner: displacement between a read's alignment against two
// alternatives and its alignment against the swapped sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "detect/local_aligner.h"
#include "detect_support.h"

using namespace Varisift;
using detect_test::RandomBases;

namespace {

int Align(LocalAligner& aligner, const std::string& read, const std::string& a,
          const std::string& b) {
  return aligner.Align(Str(read.c_str()), Str(a.c_str()), Str(b.c_str()));
}

}  // namespace

TEST(LocalAlignerTest, ShiftedAlternativeGivesTheShift) {
  // alt1 is a sequence X, alt2 the same shifted by s; a read showing X (or
  // the shifted X) is displaced by s against the swapped sequence.
  LocalAligner aligner;
  const long n = 30;
  const std::string X = RandomBases(n + 30, 11);
  for (long s : {1L, 3L, 7L}) {
    const std::string alt1 = X.substr(0, n), alt2 = X.substr(s, n);
    EXPECT_EQ(Align(aligner, X.substr(0, n + 10), alt1, alt2), s) << "allele 1, shift " << s;
    EXPECT_EQ(aligner.swappedSequence.data, alt2);
    EXPECT_EQ(Align(aligner, X.substr(s, n + 10), alt1, alt2), s) << "allele 2, shift " << s;
  }
}

TEST(LocalAlignerTest, EdgeCasesGiveNoResult) {
  LocalAligner aligner;
  const std::string X = RandomBases(120, 5);
  // Two paths that never part: both alternatives equal the read.
  EXPECT_EQ(Align(aligner, X.substr(0, 40), X.substr(0, 30), X.substr(0, 30)), 0);
  // No fit at all: the first alignment ends before n - 10.
  EXPECT_EQ(Align(aligner, std::string(32, 'C'), std::string(22, 'A'), std::string(22, 'G')), 0);

  // Three read bases that fit neither alternative still give the shift,
  // four do not.
  const long n = 30, s = 3;
  const std::string alt1 = X.substr(0, n), alt2 = X.substr(s, n);
  // Each misfit lies where the alternatives differ, so it shows as '?'; with
  // four of them the second alignment would still score 3 (n - 4) - 4 > 2 n,
  // so the mismatch limit alone says no.
  std::vector<long> misfits;
  for (long i = 6; i < n - 2 && misfits.size() < 4; i += 5) {
    while (alt1[static_cast<std::size_t>(i)] == alt2[static_cast<std::size_t>(i)]) ++i;
    misfits.push_back(i);
  }
  ASSERT_EQ(misfits.size(), 4u);
  std::string read = X.substr(0, n + 10);
  for (int k = 0; k < 3; ++k) read[static_cast<std::size_t>(misfits[k])] = 'N';
  EXPECT_EQ(Align(aligner, read, alt1, alt2), s);
  const std::string swapped = aligner.swappedSequence.data;
  EXPECT_EQ(std::count(swapped.begin(), swapped.end(), '?'), 3);
  read[static_cast<std::size_t>(misfits[3])] = 'N';
  EXPECT_EQ(Align(aligner, read, alt1, alt2), 0);

  // The second alignment must score more than twice the swapped length: a
  // read of allele 2 matches n - s columns of it, 3 (n - s) > 2 n only for
  // s < n / 3.
  const long m = 12;
  EXPECT_EQ(Align(aligner, X.substr(3, m + 10), X.substr(0, m), X.substr(3, m)), 3);
  EXPECT_EQ(Align(aligner, X.substr(4, m + 10), X.substr(0, m), X.substr(4, m)), 0);
}

TEST(LocalAlignerTest, CallsOutsideTheMatrixGiveNoResult) {
  LocalAligner aligner;
  const std::string X = RandomBases(200, 9);
  struct Case {
    const char* what;
    std::string read, a, b;
  } cases[] = {
      {"alternatives of different lengths", X.substr(0, 40), X.substr(0, 30), X.substr(0, 29)},
      {"empty alternatives", X.substr(0, 40), "", ""},
      {"alternatives wider than the matrix", X.substr(0, 100), X.substr(0, 81), X.substr(0, 81)},
      {"read shorter than n + 10", X.substr(0, 39), X.substr(0, 30), X.substr(1, 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(Align(aligner, c.read, c.a, c.b), 0) << c.what;
  // The widest alternatives the matrix holds align, and the trace stays inside.
  EXPECT_EQ(Align(aligner, X.substr(0, 90), X.substr(0, 80), X.substr(2, 80)), 2);
}

TEST(LocalAlignerTest, NoCountedColumnBehindTheDivergenceGivesEighty) {
  // Reads whose two paths part, but with no column behind the divergence at
  // which both paths are set: every count is 0, index 0 wins the tie, and the
  // result is |80 - 0|.
  LocalAligner aligner;
  struct Case {
    const char *read, *a, *b;
  } cases[] = {
      // The first path skips column 2 (first path 2 3 0 4, second 2 3 4):
      // they part at the last of the three swapped columns.
      {"AAACCGGAGAAGAG", "ACCC", "ACCC"},
      // They part at the first of two swapped columns; the first path is 0 at the other.
      {"GCACGGCCGAAAA", "CCC", "CGC"},
      // They part at the last of five.
      {"AACAGCGCGGGAAAAC", "CAACCC", "GAAAGC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    const int result = Align(aligner, c.read, c.a, c.b);
    const long m = aligner.swappedSequence.length;
    ASSERT_LT(aligner.divergence, m);
    EXPECT_NE(aligner.firstPath[aligner.divergence], aligner.secondPath[aligner.divergence]);
    for (long k = aligner.divergence + 1; k < m; ++k)
      EXPECT_TRUE(aligner.firstPath[k] == 0 || aligner.secondPath[k] == 0) << "column " << k;
    EXPECT_EQ(result, 80);
  }
}
