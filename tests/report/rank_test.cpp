// The rank rule and the percent score of a site.
#include <gtest/gtest.h>

#include "input/files.h"
#include "report/out_file.h"

namespace {

using Varisift::Files;
using Varisift::PercentScore;

// Each threshold is an inclusive lower bound, so the cases sit on both sides of every step: 95
// still ranks 2 while 94 falls to 3. Scores below the last threshold, even -1, rank 6.
TEST(RankRule, DefaultThresholds) {
  Files files;
  files.rankLimit = 4;
  const struct {
    long score;
    long rank;
  } cases[] = {{99, 1}, {100, 1}, {98, 2}, {95, 2}, {94, 3}, {90, 3}, {89, 4},
               {70, 4}, {69, 5}, {50, 5}, {49, 6}, {0, 6},  {-1, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(files.Rank(c.score, false), c.rank) << "score " << c.score;
    EXPECT_EQ(files.Rank(c.score, true), c.rank) << "score " << c.score;
  }
}

TEST(RankRule, RanksOffShowTheScoreUnlessForced) {
  Files files;
  // A limit of 0 passes the score through unchanged; the true argument forces a rank, and 73 lies
  // in 70..89, so 4.
  files.rankLimit = 0;
  EXPECT_EQ(files.Rank(73, false), 73);
  EXPECT_EQ(files.Rank(0, false), 0);
  EXPECT_EQ(files.Rank(73, true), 4);
}

TEST(RankRule, ThresholdsFromTheRunControlFile) {
  Files files;
  files.rankLimit = 1;
  const int thresholds[5] = {90, 80, 60, 40, 20};
  for (int i = 0; i < 5; ++i) files.rankThresholds[i] = thresholds[i];
  EXPECT_EQ(files.Rank(95, false), 1);
  EXPECT_EQ(files.Rank(85, false), 2);
  EXPECT_EQ(files.Rank(60, false), 3);
  // 39 misses 40 but reaches 20, hence rank 5, although rankLimit is 1: the limit does not cap the
  // rank.
  EXPECT_EQ(files.Rank(39, false), 5);
  EXPECT_EQ(files.Rank(19, false), 6);
}

TEST(PercentScore, DoubleProductCappedAndTruncated) {
  const struct {
    float score;
    // 0.57f is slightly below 0.57, so its double product 56.999999 truncates to 56; a float
    // product would round to 57.
    long percent;
  } cases[] = {{1.0f, 99},  {0.9999f, 99}, {0.999f, 99}, {0.998f, 99}, {0.85f, 85},
               {0.705f, 70}, {0.57f, 56},  {0.5f, 50},   {0.0f, 0},    {0.0099f, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(PercentScore(c.score), c.percent) << "score " << c.score;
  }
}

}  // namespace
