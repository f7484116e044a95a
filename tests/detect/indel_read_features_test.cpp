// The read features of the indel search and genotyping: usable length,
// inserted bases and pads across a window, alignment discontinuities and
// peak spacing, and whether a read covers a range.
#include <gtest/gtest.h>

#include <string>

#include "detect/indel_read_stats.h"
#include "detect_support.h"

using namespace Varisift;
using detect_test::MiniContig;

namespace {

std::string Bases(long n) {
  std::string s;
  for (long i = 0; i < n; ++i) s += "ACGTTGCA"[i % 8];
  return s;
}

}  // namespace

TEST(IndelReadFeaturesTest, UsableLengthStopsAtEightNs) {
  struct Case {
    const char* what;
    long length;
    bool complemented;
    long index;
    long nFrom, nTo;  // contig indices of an N run (0 = none)
    long sharedPeak;  // a base sharing the peak of the base before it (0 = none)
    long expected;
  } cases[] = {
      {"forward, no N run", 100, false, 10, 0, 0, 0, 70},
      {"complemented, no N run", 100, true, 50, 0, 0, 0, 30},
      {"forward, run of 8", 100, false, 10, 40, 47, 0, 30},
      {"forward, run of 7", 100, false, 10, 40, 46, 0, 70},
      {"forward, shared peak inside the run", 100, false, 10, 40, 48, 44, 31},
      {"complemented, run of 8", 100, true, 80, 53, 60, 0, 20},
      {"forward, run beyond 900 positions", 1200, false, 10, 950, 957, 0, 1170},
  };
  for (const Case& c : cases) {
    MiniContig mini(Bases(c.length));
    Sequence* read = mini.AddRead("r", Bases(c.length), 0, c.complemented);
    for (long u = c.nFrom; c.nFrom > 0 && u <= c.nTo; ++u) read->primaryCalls[u] = 'N';
    if (c.sharedPeak > 0) {
      read->primaryCalls[c.sharedPeak] = 'C';  // a non-N call that is passed over
      read->peakPositions[static_cast<std::size_t>(c.sharedPeak)] =
          read->peakPositions[static_cast<std::size_t>(c.sharedPeak - 1)];
    }
    EXPECT_EQ(read->GetUsableLength(c.index), c.expected) << c.what;
  }
}

TEST(IndelReadFeaturesTest, InsertedBasesPadsAndDiscontinuities) {
  // Consensus with a pad at column 30 (the read has an extra base there) and
  // a read with pads at columns 40 and 41 (two consensus bases it lacks).
  std::string consensus = Bases(80), read = Bases(80);
  consensus[30] = '*';
  read[40] = read[41] = '*';
  MiniContig mini(consensus);
  Sequence* r = mini.AddRead("r", read);
  const TextSequence& cons = mini.contig.consensus;
  const IndelReadStats region = r->IndelRegionStats(20, 30, cons);
  EXPECT_TRUE(region.valid);
  EXPECT_EQ(region.gapCount, 0);  // one inserted base, two pads: never negative
  EXPECT_EQ(region.insertQuality, 0);
  EXPECT_EQ(region.meanQuality, 40);
  const IndelReadStats spacing = r->IndelPeakSpacingStats(20, 30, cons);
  EXPECT_TRUE(spacing.valid);
  EXPECT_EQ(spacing.gapCount, 3);  // one for the insertion, one per padded position
  EXPECT_EQ(spacing.gapQuality, 40);
  EXPECT_NEAR(spacing.spacingRatio, 12 / 12.0001, 1e-9);

  // The inserted base alone: gapCount 1 and its quality.
  MiniContig insertOnly(consensus);
  Sequence* i = insertOnly.AddRead("r", Bases(80));
  i->qualities[31] = 22;  // the extra base is contig index 31
  const IndelReadStats ins = i->IndelRegionStats(20, 20, insertOnly.contig.consensus);
  EXPECT_EQ(ins.gapCount, 1);
  EXPECT_EQ(ins.insertQuality, 22);

  // Peaks that all coincide give the ratio 99999 / 0.0001 at each discontinuity.
  for (auto& peak : r->peakPositions) peak = 500;
  EXPECT_NEAR(r->IndelPeakSpacingStats(20, 30, cons).spacingRatio, 99999 / 0.0001, 1e-3);
}

TEST(IndelReadFeaturesTest, WindowKeptInsideTheClipRange) {
  MiniContig mini(Bases(60));
  Sequence* r = mini.AddRead("r", Bases(60));
  for (long u = 1; u <= 60; ++u) r->qualities[static_cast<std::size_t>(u)] = static_cast<char>(u);
  const TextSequence& cons = mini.contig.consensus;
  struct Case {
    const char* what;
    long position, length;
    bool valid;
    long meanQuality;
  } cases[] = {
      {"inside", 5, 5, true, 7},             // 5..9
      {"moved to the clip start + 2", 1, 10, true, 6},  // 3..10
      {"shortened at the clip end", 50, 20, true, 53},  // 50..57
      {"three positions", 20, 3, true, 21},
      {"two positions", 20, 2, false, 0},
      {"past the consensus", 100, 20, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IndelReadStats region = r->IndelRegionStats(c.position, c.length, cons);
    const IndelReadStats spacing = r->IndelPeakSpacingStats(c.position, c.length, cons);
    EXPECT_EQ(region.valid, c.valid);
    EXPECT_EQ(spacing.valid, c.valid);
    EXPECT_EQ(region.meanQuality, c.meanQuality);
    EXPECT_EQ(region.insertQuality, c.valid ? 0 : -1);
    EXPECT_EQ(spacing.gapCount, 0);
  }
}

TEST(IndelReadFeaturesTest, HasBaseInRange) {
  MiniContig mini(Bases(60));
  mini.contig.compareSequence = &mini.contig.consensus;
  Sequence* r = mini.AddRead("r", Bases(20), 20);  // positions 21..40
  for (long u = 1; u <= 5; ++u) r->primaryCalls[u] = 'N';  // 21..25 uncalled
  EXPECT_FALSE(r->HasBaseInRange(30, 30));
  EXPECT_FALSE(r->HasBaseInRange(35, 30));
  EXPECT_TRUE(r->HasBaseInRange(40, 41));
  EXPECT_FALSE(r->HasBaseInRange(41, 50));
  EXPECT_FALSE(r->HasBaseInRange(21, 26));
  EXPECT_TRUE(r->HasBaseInRange(21, 27));
  EXPECT_FALSE(r->HasBaseInRange(55, 90));  // beyond the consensus: no base, no throw
}
