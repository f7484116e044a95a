// Clustering of indel positions into loci: grouping by gaps, the median and
// k-medians steps, and the loci of FindLoci.  A wide group is split at
// random, so the tests check only what every split must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "detect/indel_detector.h"

namespace {

using Varisift::IndelDetector;
using Varisift::IndelLocusResults;

std::vector<std::pair<long, long> > Bounds(std::vector<long> positions, long gap = 50, long span = 50) {
  std::vector<std::pair<long, long> > out;
  const auto loci = IndelDetector::FindLoci(positions, gap, span);
  for (const IndelLocusResults& locus : *loci) out.push_back(std::make_pair(locus.start, locus.end));
  return out;
}

TEST(IndelClustering, MedianOfOddAndEvenCounts) {
  EXPECT_EQ(IndelDetector::Median({9, 3}), 6.0);
  EXPECT_EQ(IndelDetector::Median({5, 4}), 4.5);
  EXPECT_EQ(IndelDetector::Median({7, 1, 4}), 4.0);
}

TEST(IndelClustering, GroupsCloseAtTheGapAndApartBeyondIt) {
  const struct {
    std::vector<long> positions;
    std::vector<std::pair<long, long> > loci;
  } cases[] = {
      {{100}, {{100, 100}}},                                 // one position: start = end
      {{150, 100}, {{100, 150}}},                            // span 50 is not above 50
      {{100, 151}, {{100, 100}, {151, 151}}},                // gap 51 > 50
      {{300, 100, 120, 300, 110}, {{100, 120}, {300, 300}}}, // order of input does not matter
  };
  for (const auto& c : cases) EXPECT_EQ(Bounds(c.positions), c.loci) << c.positions.size();
}

TEST(IndelClustering, GroupByGapSortsAppendsTheSentinelAndDropsItsGroup) {
  std::vector<long> positions = {40, 10, 200};
  auto groups = IndelDetector::GroupByGap(positions, 50);
  EXPECT_EQ(positions, (std::vector<long>{10, 40, 200, 1200}));
  ASSERT_EQ(groups->size(), 2u);
  EXPECT_EQ((*groups)[0], (std::vector<long>{10, 40}));
  EXPECT_EQ((*groups)[1], (std::vector<long>{200}));
}

TEST(IndelClustering, KMediansStopsAtOnceOnAnEmptyCluster) {
  // Equal start centres: every position goes to the first, the second stays
  // empty, and the centres are left as they were.
  std::vector<long> centres = {120, 120};
  long total = -1;
  const std::vector<int> clustering = IndelDetector::KMedians({100, 120, 140, 160}, 2, centres, total);
  EXPECT_EQ(clustering, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(total, 20 + 0 + 20 + 40);
  EXPECT_EQ(centres, (std::vector<long>{120, 120}));
}

TEST(IndelClustering, KMediansMovesCentresToTruncatedMedians) {
  std::vector<long> centres = {100, 400};
  long total = 0;
  const std::vector<int> clustering = IndelDetector::KMedians({100, 105, 400, 409}, 2, centres, total);
  EXPECT_EQ(clustering, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(centres, (std::vector<long>{102, 404}));  // medians 102.5 and 404.5
  EXPECT_EQ(total, 2 + 3 + 4 + 5);
}

TEST(IndelClustering, RandomSampleTakesDistinctIndices) {
  const std::vector<long> values = {1, 2, 3, 4, 5, 6, 7};
  for (int round = 0; round < 20; ++round) {
    std::vector<long> sample = *IndelDetector::RandomSample(values, 4);
    ASSERT_EQ(sample.size(), 4u);
    std::sort(sample.begin(), sample.end());
    EXPECT_EQ(std::unique(sample.begin(), sample.end()), sample.end());
  }
}

TEST(IndelClustering, AWideGroupSplitsIntoOrderedLociThatCoverEveryPosition) {
  // Span 60 > 50: k-medians with k = 2.  However it splits, the loci run in
  // order, do not overlap, begin and end at positions of the group, and
  // every position lies in one of them.
  const std::vector<long> positions = {100, 120, 140, 160, 100, 160, 130};
  for (int run = 0; run < 10; ++run) {
    const auto loci = Bounds(positions);
    ASSERT_GE(loci.size(), 1u);
    ASSERT_LE(loci.size(), positions.size());
    EXPECT_EQ(loci.front().first, 100);
    EXPECT_EQ(loci.back().second, 160);
    for (size_t i = 0; i < loci.size(); ++i) {
      EXPECT_LE(loci[i].first, loci[i].second);
      if (i > 0) {
        EXPECT_LT(loci[i - 1].second, loci[i].first);
      }
    }
    for (long p : positions) {
      int inside = 0;
      for (const auto& locus : loci) inside += locus.first <= p && p <= locus.second;
      EXPECT_EQ(inside, 1) << p;
    }
  }
}

}  // namespace
