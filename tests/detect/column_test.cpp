// The individuals' model and the column score on reads whose site scores are
// set directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "detect/column.h"
#include "detect_support.h"

using detect_test::MiniContig;
using Varisift::Column;
using Varisift::Sequence;
using Varisift::Source;

namespace {

// A read over "ACGT" with its cursor on column 1 (consensus C) and the
// given scores; `secondary` is its secondary call there.
Sequence* ScoredRead(MiniContig& m, const std::string& name, bool complemented, float het, float hom,
                     char primary = 'C', char secondary = 'T') {
  Sequence* read = m.AddRead(name, std::string("A") + primary + "GT", 0, complemented);
  read->secondaryCalls[2] = secondary;
  EXPECT_TRUE(read->IsCoveredBase(1));
  read->hetScore = het;
  read->homScore = hom;
  return read;
}

TEST(ColumnScore, SingleHeterozygousReadAndBothStrands) {
  MiniContig m("ACGT");
  Column& column = m.contig.column;
  column.SetParameters(m.settings);
  column.AddSequence(ScoredRead(m, "r1", false, 5.0f, -6.0f));
  ASSERT_EQ(column.size(), 1u);
  EXPECT_NEAR(column.front()->EstimateFrequency(), 0.4699, 1e-4);
  EXPECT_NEAR(column.Score(), 0.0705, 1e-4);
  EXPECT_EQ(column.front()->genotypeClass, 2);
  EXPECT_NEAR(column.front()->posterior, 0.9962, 1e-4);
  EXPECT_EQ(column.front()->allele, 'T');
  EXPECT_EQ(column.GetAllele('C'), 'T');
  Sequence* read = m.contig.front();
  char primary = 0, secondary = 0;
  read->GetBases(primary, secondary);
  EXPECT_EQ(primary, 'C');
  EXPECT_EQ(secondary, 'T');
  EXPECT_EQ(read->GetQualityPercent(), 99);

  // One individual with a read on each strand: the strands add up.
  MiniContig both("ACGT");
  both.settings.sourceIdLength = '_';
  both.settings.sourceIdStart = -1;
  Column& pair = both.contig.column;
  pair.SetParameters(both.settings);
  pair.AddSequence(ScoredRead(both, "s_a_F", false, 5.0f, -6.0f));
  pair.AddSequence(ScoredRead(both, "s_a_R", true, 5.0f, -6.0f));
  ASSERT_EQ(pair.size(), 1u);
  EXPECT_NEAR(pair.Score(), 0.918, 1e-3);
  EXPECT_FLOAT_EQ(pair.front()->hetLogOdds, 10.0f);
}

TEST(ColumnScore, StrandCombination) {
  // One individual's reads: per strand the largest positive value plus the
  // smallest negative one, in every order of the reads; the strands add up.
  struct Case {
    std::vector<float> values;
    std::vector<bool> reverse;
    float expected;
  } cases[] = {
      {{3.0f, 5.0f}, {false, false}, 5.0f},  // one strand: the strongest agreeing value
      {{3.0f, 5.0f}, {false, true}, 8.0f},   // two strands add up
      {{3.0f, -2.0f}, {false, false}, 1.0f}, // opposite signs add up
      {{-3.0f, -5.0f}, {false, false}, -5.0f},
      {{3.0f, -2.0f, 5.0f}, {false, false, false}, 3.0f},
      {{4.0f, -1.0f, -3.0f, 2.0f}, {false, false, false, false}, 1.0f},
      {{3.0f, -2.0f, 5.0f, 0.0f}, {false, false, true, true}, 6.0f},
  };
  for (const Case& c : cases) {
    std::vector<size_t> order(c.values.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    do {
      MiniContig m("ACGT");
      m.settings.sourceIdLength = '_';
      m.settings.sourceIdStart = -1;
      Column& column = m.contig.column;
      column.SetParameters(m.settings);
      std::string shown;
      for (size_t k : order) {
        column.AddSequence(
            ScoredRead(m, "s_x_" + std::to_string(k), c.reverse[k], -6.0f, c.values[k], 'G', 'N'));
        shown += std::to_string(c.values[k]) + (c.reverse[k] ? "R " : "F ");
      }
      ASSERT_EQ(column.size(), 1u);
      column.front()->EstimateFrequency();
      EXPECT_FLOAT_EQ(column.front()->homLogOdds, c.expected) << shown;
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(ColumnScore, GroupingBySourceId) {
  MiniContig m("ACGT");
  Column& column = m.contig.column;
  // Without source IDs every read is an individual of its own.
  column.SetParameters(m.settings);
  column.AddSequence(ScoredRead(m, "s_a_1", false, -4.86f, -6.0f));
  column.AddSequence(ScoredRead(m, "s_a_2", true, -4.86f, -6.0f));
  EXPECT_EQ(column.size(), 2u);
  // Delimiter mode: reads of the same specimen share one Source.
  m.settings.sourceIdLength = '_';
  m.settings.sourceIdStart = -1;
  column.DeleteAll();
  column.SetParameters(m.settings);
  for (Sequence* read : m.contig) column.AddSequence(read);
  column.AddSequence(ScoredRead(m, "s_b_1", false, -4.86f, -6.0f));
  ASSERT_EQ(column.size(), 2u);
  EXPECT_EQ(std::string(column.front()->id.data), "_a_");
  EXPECT_EQ(column.front()->size(), 2u);
  // A read whose name yields no ID stays alone and takes no other read.
  column.AddSequence(ScoredRead(m, "plain", false, -4.86f, -6.0f));
  column.AddSequence(ScoredRead(m, "plain", false, -4.86f, -6.0f));
  EXPECT_EQ(column.size(), 4u);

  // A name may carry the IDs of two individuals: the earlier Source in the
  // list takes the read.
  column.DeleteAll();
  column.AddSequence(ScoredRead(m, "t_b_1", false, -4.86f, -6.0f));
  column.AddSequence(ScoredRead(m, "u_a_1", false, -4.86f, -6.0f));
  column.AddSequence(ScoredRead(m, "s_a_b_2", false, -4.86f, -6.0f));
  ASSERT_EQ(column.size(), 2u);
  EXPECT_EQ(column.front()->size(), 2u);
  EXPECT_EQ(column.front()->back()->name, "s_a_b_2");

  // Position form: one character from the start; a name too short for the
  // ID makes a Source of its own.
  m.settings.sourceIdLength = 2;
  m.settings.sourceIdStart = 1;
  column.DeleteAll();
  column.SetParameters(m.settings);
  for (const char* name : {"xab1", "yab2", "zcd1", "q"}) column.AddSequence(ScoredRead(m, name, false, -4.86f, -6.0f));
  ASSERT_EQ(column.size(), 3u);
  EXPECT_EQ(std::string(column.front()->id.data), "ab");
  EXPECT_EQ(column.front()->size(), 2u);
  EXPECT_EQ(column.back()->id.length, 0);
}

TEST(ColumnScore, SnpModeMask) {
  // A homozygous variant individual beside three reference ones.
  struct Case {
    char mode;
    bool scored;
  } cases[] = {{3, true}, {1, true}, {2, false}, {0, false}};
  for (const Case& c : cases) {
    MiniContig m("ACGT");
    m.settings.snpMode = c.mode;
    Column& column = m.contig.column;
    column.SetParameters(m.settings);
    column.AddSequence(ScoredRead(m, "v", false, 2.48f, 12.0f, 'G', 'N'));
    for (const char* name : {"r1", "r2", "r3"}) column.AddSequence(ScoredRead(m, name, false, -4.86f, -6.0f));
    const float score = column.Score();
    if (c.scored) {
      EXPECT_GT(score, 0.9f) << int(c.mode);
    } else {
      EXPECT_EQ(score, 0.0f) << int(c.mode);
    }
    // Every individual is genotyped whatever the mask, and the call is
    // written into the reads.
    EXPECT_EQ(column.front()->genotypeClass, 1);
    EXPECT_EQ(column.GetAllele('C'), 'G');
    EXPECT_EQ(m.contig.front()->genotypes[2], Sequence::HomozygousSecond);
  }
}

// The column score, the genotype and the posterior of the first individual
// for a few sets of individuals (one read each), under each -snp mask.
// Expected values are worked out from the Hardy-Weinberg model by hand.
TEST(ColumnScore, FrequencyFloorMasksAndCap) {
  struct Individual {
    float het, hom;
    int copies;
  };
  struct Case {
    const char* what;
    char mode;
    Individual first, others;
    double score;
    int genotype;       // of the first individual
    double posterior;   // of the first individual
    double otherPosterior;  // of the last, when there are others
  } cases[] = {
      {"heterozygous, -snp on", 3, {5.0f, -6.0f, 1}, {0, 0, 0}, 0.0705289, 2, 0.9962068, 0},
      {"heterozygous, -snp het", 2, {5.0f, -6.0f, 1}, {0, 0, 0}, 0.0705289, 2, 0.9962068, 0},
      {"heterozygous, -snp hom", 1, {5.0f, -6.0f, 1}, {0, 0, 0}, 0.0, 2, 0.9962068, 0},
      {"homozygous among three, -snp on", 3, {2.48f, 12.0f, 1}, {-4.86f, -6.0f, 3}, 0.9686810, 1, 0.9995030,
       0.9946048},
      {"homozygous among three, -snp hom", 1, {2.48f, 12.0f, 1}, {-4.86f, -6.0f, 3}, 0.9686810, 1, 0.9995030,
       0.9946048},
      {"homozygous among three, -snp het", 2, {2.48f, 12.0f, 1}, {-4.86f, -6.0f, 3}, 0.0, 1, 0.9995030, 0.9946048},
      // The mean frequency (0.026) is raised to 0.05; with 0.026 this
      // individual would be called reference and the column score 0.
      {"frequency floor", 3, {2.48f, 6.0f, 1}, {-4.86f, -6.0f, 19}, 0.0764185, 2, 0.3724916, 0.9991780},
      // -snp het holds the homozygous evidence at 4.6.
      {"-snp het caps the homozygous evidence", 2, {10.0f, 9.5f, 1}, {0, 0, 0}, 0.9183834, 2, 0.7617895, 0},
      {"-snp on does not", 3, {10.0f, 9.5f, 1}, {0, 0, 0}, 0.9323037, 2, 0.7617895, 0},
  };
  for (const Case& c : cases) {
    MiniContig m("ACGT");
    m.settings.snpMode = c.mode;
    Column& column = m.contig.column;
    column.SetParameters(m.settings);
    int n = 0;
    for (const Individual& who : {c.first, c.others}) {
      for (int k = 0; k < who.copies; ++k) {
        const std::string name = "r" + std::to_string(n++);
        column.AddSequence(ScoredRead(m, name, false, who.het, who.hom, who.hom > who.het ? 'G' : 'C',
                                      who.hom > who.het ? 'N' : 'T'));
      }
    }
    EXPECT_NEAR(column.Score(), c.score, 1e-6) << c.what;
    EXPECT_EQ(column.front()->genotypeClass, c.genotype) << c.what;
    EXPECT_NEAR(column.front()->posterior, c.posterior, 1e-6) << c.what;
    if (c.others.copies > 0) {
      EXPECT_NEAR(column.back()->posterior, c.otherPosterior, 1e-6) << c.what;
    }
  }
}

TEST(ColumnScore, EmptyColumnAndHugeEvidence) {
  MiniContig m("ACGT");
  Column& column = m.contig.column;
  column.SetParameters(m.settings);
  EXPECT_EQ(column.Score(), 0.0f);
  EXPECT_EQ(column.GetAllele('C'), 'C');
  // Log-odds whose exponential overflows a float still give finite weights
  // and a finite posterior.
  column.AddSequence(ScoredRead(m, "v1", false, 2.48f, 95.0f, 'G', 'N'));
  column.AddSequence(ScoredRead(m, "v2", false, 2.48f, 95.0f, 'G', 'N'));
  const float score = column.Score();
  EXPECT_TRUE(std::isfinite(score));
  EXPECT_GT(score, 0.99f);
  for (Source* source : column) EXPECT_TRUE(std::isfinite(source->posterior));
}

}  // namespace
