// The per-read site score and the trace analysis on reads built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "detect/core.h"
#include "detect_support.h"

using detect_test::MiniContig;
using Varisift::DetectionCore;
using Varisift::PolyRecord;
using Varisift::Sequence;

namespace {

// Gives base u of the read its POLY record: the call's channel `height`, the
// secondary channel `secondaryHeight`, every other channel `background`.
void Peak(Sequence* read, long u, long height, char secondary = 'N', long secondaryHeight = 0,
          long background = 100, float areaRatio = 0.0f) {
  PolyRecord record;
  long* channel[4] = {&record.amplitudeA, &record.amplitudeC, &record.amplitudeG, &record.amplitudeT};
  for (long* c : channel) *c = background;
  const char call = read->primaryCalls[u];
  const std::string letters = "ACGT";
  if (letters.find(call) != std::string::npos) *channel[letters.find(call)] = height;
  if (secondary != 'N') {
    *channel[letters.find(secondary)] = secondaryHeight;
    record.secondaryBase = secondary;
    record.secondaryPosition = read->peakPositions[static_cast<size_t>(u)];
    record.primaryArea = 1000.0f;
    record.secondaryArea = 1000.0f * areaRatio;
  }
  read->SetPolyPeak(u, record);
}

TEST(SiteScore, RulesWithoutTraceFeatures) {
  MiniContig m("ACGTACGTAC");
  DetectionCore core(m.contig, m.settings);
  Sequence* agree = m.AddRead("agree", "ACGTACGTAC");
  Sequence* differ = m.AddRead("differ", "ACGTAGGTAC");
  for (Sequence* read : {agree, differ}) read->primaryMeans = &m.contig.traceStats[8];
  m.contig.traceStats[8].assign(10, 0.25);
  m.contig.traceStats[4].assign(10, 2.0);  // clean reads of the strand per column

  agree->ScoreSite(5);
  EXPECT_EQ(agree->hetScore, -4.86f);
  EXPECT_EQ(agree->homScore, -6.0f);

  differ->ScoreSite(5);
  EXPECT_EQ(differ->hetScore, 2.4816334f);
  EXPECT_NEAR(differ->homScore, 9.6829, 1e-4);  // q = 40, N = 40

  // At the read's first base only bases 3, 4 and 5 count, still over 6.
  Sequence* first = m.AddRead("first", "GCGTACGTAC");
  first->primaryMeans = &m.contig.traceStats[8];
  first->ScoreSite(0);
  EXPECT_NEAR(first->homScore, 6.7596865, 1e-5);  // q = 40, N = 20

  // A column mean of exactly 0 over clean reads (noise-free traces give it)
  // is evidence like any other.
  m.contig.traceStats[8][5] = 0.0;
  differ->ScoreSite(5);
  EXPECT_EQ(differ->hetScore, 2.4816334f);

  // Nor is a column where no read of the strand is clean (where every read
  // of it carries the variant): the read is scored on its own signals.
  m.contig.traceStats[4][5] = 0.0;
  differ->ScoreSite(5);
  EXPECT_EQ(differ->hetScore, 2.4816334f);
  EXPECT_NEAR(differ->homScore, 9.6829, 1e-4);

  // A read that is not valid keeps the scores of its previous column.
  differ->hetScore = 1.5f;
  differ->valid = false;
  differ->ScoreSite(4);
  EXPECT_EQ(differ->hetScore, 1.5f);
}

// Every branch of the site score on one read whose analysis results are set
// directly: qualities 13, 16, ..., 40 along the read, so that q and N differ
// from base to base, and the strand's column mean present everywhere.  The
// expected scores are worked out from the model's polynomials for each row.
TEST(SiteScore, BranchesAndFeatures) {
  struct Case {
    const char* what;
    long base;          // unpadded index = column + 1
    char primary;       // call after the trace analysis (consensus ACGTACGTAC)
    char secondary;     // 'N' = none, lower case = rejected as background
    int state;          // trace state bits
    float a, b, c, d;   // primary, primary cross, secondary, secondary cross signals
    float primaryScale, secondaryScale;
    double het, hom;
  } cases[] = {
      {"agrees, no secondary", 6, 'C', 'N', 1, 0.1f, -0.5f, 0.3f, -1.2f, 0.05f, 0.2f, -4.86, -6.0},
      // Still disagreeing after the analysis: quality polynomials only.
      {"disagrees, no secondary", 6, 'G', 'N', 8, 0, 0, 0, 0, 0, 0, 2.4816334, 7.8051457},
      {"disagrees at the first base", 1, 'C', 'N', 8, 0, 0, 0, 0, 0, 0, 2.4816334, 2.6953280},
      {"disagrees, secondary", 6, 'G', 'T', 2, 0, 0, 0, 0, 0, 0, 3.9242997, 8.3460865},
      {"disagrees at the last base, secondary", 10, 'G', 'A', 2, 0, 0, 0, 0, 0, 0, -1.7439002, 7.2584863},
      // Agreeing with a secondary peak: the trace features decide.
      {"secondary, own call agreed", 6, 'C', 'T', 3, 0.1f, -0.5f, 0.3f, -1.2f, 0.05f, 0.2f, -2.0227358, -6.0},
      {"secondary rejected as background", 6, 'C', 't', 16, 0.1f, -0.5f, 0.3f, -1.2f, 0.05f, 0.2f, -2.0227358,
       -6.0},
      {"swapped to the consensus", 6, 'C', 'T', 6, 0.1f, -0.5f, 0.3f, -1.2f, 0.05f, 0.2f, 0.8598352, -1.1881285},
      {"weak consensus only", 6, 'C', 'T', 8, 0.1f, -0.5f, 0.3f, -1.2f, 0.05f, 0.2f, 0.8598352, -1.1881285},
      // Features beyond +-50 are dropped: here x1 = -94.1 and x2 = -14.6.
      {"x1 far below -50", 6, 'C', 'T', 0, 0.0f, -0.5f, 0.3f, -1.2f, 0.0f, 0.2f, -3.9999001, -6.0},
      {"x1 far below -50, swapped", 6, 'C', 'T', 6, 0.0f, -0.5f, 0.3f, -1.2f, 0.0f, 0.2f, 11.3834352, 8.4654961},
      // x1 = 49.9 counts, x1 = 50.1 does not.
      {"x1 just inside 50", 6, 'C', 'T', 0, -0.6931472f, -0.5f, 0.3f, -1.2f, 5.14874614e-08f, 0.2f, -43.808823,
       -6.0},
      {"x1 just beyond 50", 6, 'C', 'T', 0, -0.6931472f, -0.5f, 0.3f, -1.2f, 4.86277985e-08f, 0.2f, -52.541027,
       -6.0},
  };
  for (const Case& c : cases) {
    MiniContig m("ACGTACGTAC");
    Sequence* read = m.AddRead("r", "ACGTACGTAC");
    for (long u = 1; u <= 10; ++u) read->qualities[static_cast<size_t>(u)] = static_cast<char>(10 + 3 * u);
    m.contig.traceStats[8].assign(10, 0.25);
    m.contig.traceStats[4].assign(10, 2.0);
    read->primaryMeans = &m.contig.traceStats[8];
    const long i = c.base;
    read->primaryCalls[i] = c.primary;
    read->secondaryCalls[i] = c.secondary;
    read->traceStates[i] = static_cast<Sequence::State_t>(c.state);
    read->primarySignal[i] = c.a;
    read->primaryCrossSignal[i] = c.b;
    read->secondarySignal[i] = c.c;
    read->secondaryCrossSignal[i] = c.d;
    read->primaryScale[i] = c.primaryScale;
    read->secondaryScale[i] = c.secondaryScale;
    read->ScoreSite(i - 1);
    EXPECT_NEAR(read->hetScore, c.het, 1e-6 * std::max(1.0, std::fabs(c.het))) << c.what;
    EXPECT_NEAR(read->homScore, c.hom, 1e-6 * std::max(1.0, std::fabs(c.hom))) << c.what;
  }
}

TEST(TraceAnalysis, SecondaryPeakThresholdsAndSwap) {
  // Base 3 of each read is the one under test; its neighbours' T channels
  // are the background of a T secondary peak there.
  struct Case {
    const char* text;       // the read's calls (consensus ACGCA)
    char secondary;         // planted secondary call at base 3
    long secondaryHeight;
    long background;        // T channel of bases 2 and 4 (the smaller counts)
    long consensusChannel;  // height of the consensus channel (G) at base 3, 0 = background
    int state;              // expected trace state bits at base 3 (without bit 1)
    char primaryAfter, secondaryAfter;
  } cases[] = {
      {"ACGCA", 'T', 299, 100, 0, 0, 'G', 'N'},      // 299 is no peak
      {"ACGCA", 'T', 300, 100, 0, 2, 'G', 'T'},      // 300 is
      {"ACGCA", 'T', 1599, 800, 0, 16, 'G', 't'},    // below twice the background
      {"ACGCA", 'T', 1600, 800, 0, 2, 'G', 'T'},     // exactly twice survives
      {"ACTCA", 'N', 0, 100, 299, 8, 'T', 'N'},      // weak consensus channel
      {"ACTCA", 'N', 0, 100, 300, 6, 'G', 'T'},      // swapped to the consensus base
  };
  for (const Case& c : cases) {
    MiniContig m("ACGCA");
    DetectionCore core(m.contig, m.settings);
    Sequence* read = m.AddRead("r", c.text);
    for (long u = 1; u <= 5; ++u) {
      if (u != 3) Peak(read, u, 20000);
    }
    Peak(read, 3, 20000, c.secondary, c.secondaryHeight, 100);
    if (c.consensusChannel) read->amplitudeG[3] = c.consensusChannel;
    read->amplitudeT[2] = c.background + 200;
    read->amplitudeT[4] = c.background;
    read->AnalyzeTrace();
    EXPECT_EQ(read->traceStates[3] & ~Sequence::CleanPrimary, c.state) << c.text << " " << c.secondaryHeight;
    EXPECT_EQ(read->primaryCalls[3], c.primaryAfter) << c.text << " " << c.secondaryHeight;
    EXPECT_EQ(read->secondaryCalls[3], c.secondaryAfter) << c.text << " " << c.secondaryHeight;
    if (c.state == 6) {
      EXPECT_EQ(read->areaRatio[3], 1000000.0f);
    }
  }
}

TEST(TraceAnalysis, CleanPrimaryMark) {
  // Base 3 (G) with a T secondary peak over a background of 100: the primary
  // peak is clean when it is more than twice the secondary and the area
  // ratio is below 0.5.
  struct Case {
    long primary, secondary;
    float areaRatio;
    bool clean;
  } cases[] = {
      {1000, 499, 0.1f, true},   {1000, 500, 0.1f, false},   // twice is not more than twice
      {20000, 300, 0.49f, true}, {20000, 300, 0.5f, false},  // a ratio of 0.5 is not below it
      {20000, 0, 0.0f, true},
  };
  for (const Case& c : cases) {
    MiniContig m("ACGCA");
    DetectionCore core(m.contig, m.settings);
    Sequence* read = m.AddRead("r", "ACGCA");
    for (long u = 1; u <= 5; ++u) {
      if (u != 3) Peak(read, u, 20000);
    }
    Peak(read, 3, c.primary, c.secondary ? 'T' : 'N', c.secondary, 100, c.areaRatio);
    read->AnalyzeTrace();
    EXPECT_EQ((read->traceStates[3] & Sequence::CleanPrimary) != 0, c.clean)
        << c.primary << " " << c.secondary << " " << c.areaRatio;
    EXPECT_EQ(read->traceStates[3] & Sequence::HasSecondary, c.secondary ? Sequence::HasSecondary : 0);
  }
}

// Normalize on a read of 20 bases whose signals are set directly, worked out
// by hand: clip range 3..18; clean primaries at 1, 2, 4, 5, 16, 17, 19, 20
// (so that the scans of the bases between run into their limit of 12 bases,
// and base 20, never scanned, is clean); secondary peaks at bases 4k and
// 4k + 1, rejected ones at 7 and 14; secondary amplitudes at even bases; the
// column's primary mean 0.1 except 0 at column 8, its secondary mean 0.2;
// two clean reads of the strand at every column but column 4, which has
// none, and column 12, which has one.
// Then V1 = 0.3375 (bases 4, 5, 16, 17) and V2 = 0.33666667 (12, 14, 16:
// base 8 has a primary signal below ln 0.75).
TEST(TraceAnalysis, NormalizedSignalsAndLocalScales) {
  const std::string bases = "ACGTACGTACGTACGTACGT";
  MiniContig m(bases);
  Sequence* read = m.AddRead("r", bases);
  read->clipStart = 3;
  read->clipEnd = 18;
  for (long i = 1; i <= 20; ++i) {
    read->primarySignal[i] = static_cast<float>(0.1 * i - 1.0);
    read->secondarySignal[i] = static_cast<float>(0.05 * i);
    read->secondaryCrossSignal[i] = -0.5f;
    read->secondaryAmplitude[i] = i % 2 == 0 ? 400 : 0;
    int state = 0;
    if (i % 3 != 0 && (i < 6 || i > 15)) state |= Sequence::CleanPrimary;
    if (i % 4 == 0 || i % 4 == 1) state |= Sequence::HasSecondary;
    if (i == 7 || i == 14) state |= Sequence::RejectedSecondary;
    read->traceStates[i] = static_cast<Sequence::State_t>(state);
  }
  m.contig.traceStats[8].assign(20, 0.1);
  m.contig.traceStats[8][8] = 0.0;
  m.contig.traceStats[9].assign(20, 0.2);
  m.contig.traceStats[4].assign(20, 2.0);
  m.contig.traceStats[4][4] = 0.0;
  m.contig.traceStats[4][12] = 1.0;
  read->Normalize();

  const float primaryScale[20] = {0.36576924f, 0.37884617f, 0.39750001f, 0.38035715f, 0.39500001f,
                                  0.38593751f, 0.41088235f, 0.41088235f, 0.41088235f, 0.41088235f,
                                  0.41088235f, 0.41088235f, 0.41088235f, 0.38593751f, 0.36899999f,
                                  0.3775f,     0.36038461f, 0.36884615f, 0.33208334f, 0.36884615f};
  const float secondaryScale[20] = {0.31472224f, 0.32820514f, 0.32820514f, 0.33047619f, 0.33047619f,
                                    0.36244446f, 0.36244446f, 0.36244446f, 0.36244446f, 0.37047619f,
                                    0.36244446f, 0.37690476f, 0.36244446f, 0.35333335f, 0.36244446f,
                                    0.36261904f, 0.36244446f, 0.33047619f, 0.36244446f, 0.36244446f};
  for (long i = 1; i <= 20; ++i) {
    EXPECT_FLOAT_EQ(read->primaryScale[i], primaryScale[i - 1]) << "base " << i;
    EXPECT_FLOAT_EQ(read->secondaryScale[i], secondaryScale[i - 1]) << "base " << i;
  }
  // The column means come off the bases where the strand had two clean
  // reads or more, also where the primary mean is 0; the secondary signals
  // only at bases with a secondary peak.
  struct Signals {
    long base;
    float primary, secondary, secondaryCross;
  } signals[] = {
      {3, -0.8f, 0.15f, -0.5f},  // no secondary peak
      {4, -0.7f, 0.0f, -0.6f},
      {5, -0.5f, 0.25f, -0.5f},  // column 4: no clean read, left alone
      {6, -0.5f, 0.3f, -0.5f},
      {9, -0.1f, 0.25f, -0.5f},  // column 8: mean 0, normalised
      {13, 0.3f, 0.65f, -0.5f},  // column 12: one clean read, left alone
      {18, 0.7f, 0.9f, -0.5f},
      {20, 1.0f, 1.0f, -0.5f},   // outside the clip range
  };
  for (const Signals& x : signals) {
    EXPECT_NEAR(read->primarySignal[x.base], x.primary, 1e-6) << "base " << x.base;
    EXPECT_NEAR(read->secondarySignal[x.base], x.secondary, 1e-6) << "base " << x.base;
    EXPECT_NEAR(read->secondaryCrossSignal[x.base], x.secondaryCross, 1e-6) << "base " << x.base;
  }
  EXPECT_EQ(read->primaryMeans, &m.contig.traceStats[8]);
  EXPECT_EQ(read->secondaryMeans, &m.contig.traceStats[9]);
}

// AnalyzeTrace on a read of 14 bases, worked out by hand.  Every call has a
// peak of 1000 + 100 i in its channel over a background of 100; planted
// secondary peaks repeat the next call (bases 2, 5, 8), the previous one (4,
// 7, 10), both (3) or neither (12, with an area ratio of 0.6); base 11 reads
// G against the consensus A with 900 in the A channel (a swap); the secondary
// G of base 13 lies below twice its background of 200.  A has enough bases
// for the window of five, the other letters take the read-wide mean.
TEST(TraceAnalysis, SignalsStatesAndColumnSums) {
  MiniContig m("AACAAGAACAAAAT");
  DetectionCore core(m.contig, m.settings);
  Sequence* read = m.AddRead("r", "AACAAGAACAGAAT");
  struct Planted {
    long base;
    char call;
    long height;
    float areaRatio;
  } planted[] = {{2, 'C', 450, 0.0f}, {3, 'A', 600, 0.0f}, {4, 'C', 320, 0.0f}, {5, 'G', 500, 0.0f},
                 {7, 'G', 800, 0.0f}, {8, 'C', 700, 0.0f}, {10, 'C', 400, 0.0f}, {12, 'C', 350, 0.6f},
                 {13, 'G', 350, 0.0f}};
  for (long u = 1; u <= 14; ++u) Peak(read, u, 1000 + 100 * u);
  for (const Planted& p : planted) Peak(read, p.base, 1000 + 100 * p.base, p.call, p.height, 100, p.areaRatio);
  read->amplitudeA[11] = 900;
  read->amplitudeG[12] = 200;
  read->amplitudeG[14] = 200;
  read->AnalyzeTrace();

  std::string primary, secondary;
  for (long u = 1; u <= 14; ++u) {
    primary += read->primaryCalls[u];
    secondary += read->secondaryCalls[u];
  }
  EXPECT_EQ(primary, "AACAAGAACAAAAT");
  EXPECT_EQ(secondary, "NCACGNGCNCGCgN");
  const int states[14] = {1, 3, 3, 3, 3, 1, 3, 3, 1, 3, 6, 2, 17, 1};
  const float a[14] = {-0.31298733f, -0.25896883f, 5.0439129f,  -0.0048794746f, 0.01682806f,
                       5.5552616f,   0.10647345f,  0.16994667f, 5.4231596f,     0.24814224f,
                       -0.70121813f, 0.29750681f,  0.33377028f, 6.0907412f};
  const float b[14] = {2.9153028f, 3.0022388f, 3.3742652f, 3.1562705f, 3.2252154f, 4.9376974f, 3.3503003f,
                       3.4074264f, 3.7535119f, 3.5127311f, 2.7148342f, 3.607996f,  3.6524277f, 5.8659582f};
  const float c[14] = {0.0f,         -0.63403893f, 0.0f, -0.83095908f, 0.82703686f,  0.0f, 1.4393981f,
                       -0.19299841f, 0.0f,         -0.60843873f, 1.5726597f, -1.5726597f, 0.0f, 0.0f};
  const float d[14] = {0.0f,       3.9844916f, -0.91428852f, 3.6444652f, 4.3934841f, 0.0f, 4.8627391f,
                       4.4255323f, 0.0f,       3.8669856f,   5.8270469f, 3.7338107f, 0.0f, 0.0f};
  for (long u = 1; u <= 14; ++u) {
    EXPECT_EQ(read->traceStates[u], states[u - 1]) << "base " << u;
    EXPECT_NEAR(read->primarySignal[u], a[u - 1], 2e-6) << "base " << u;
    EXPECT_NEAR(read->primaryCrossSignal[u], b[u - 1], 2e-6) << "base " << u;
    EXPECT_NEAR(read->secondarySignal[u], c[u - 1], 2e-6) << "base " << u;
    EXPECT_NEAR(read->secondaryCrossSignal[u], d[u - 1], 2e-6) << "base " << u;
  }
  // Column sums of the forward strand: clean, consensus-agreeing bases only
  // (not the swapped base 11 nor base 12 with its area ratio), secondary
  // sums where a secondary peak is left.
  const std::vector<double>* stats = m.contig.traceStats;
  for (long u = 1; u <= 14; ++u) {
    const size_t column = static_cast<size_t>(u - 1);
    const bool counted = u != 11 && u != 12;
    EXPECT_EQ(stats[4][column], counted ? 1.0 : 0.0) << "base " << u;
    if (counted) {
      EXPECT_NEAR(stats[0][column], a[u - 1], 2e-6) << "base " << u;
    }
    const bool secondaryCounted = counted && (states[u - 1] & Sequence::HasSecondary);
    EXPECT_EQ(stats[5][column], secondaryCounted ? 1.0 : 0.0) << "base " << u;
    EXPECT_EQ(stats[1][column], secondaryCounted ? static_cast<double>(c[u - 1]) : 0.0) << "base " << u;
  }
  for (int k : {2, 3, 6, 7}) {
    for (double v : stats[k]) EXPECT_EQ(v, 0.0) << "reverse-strand vector " << k;
  }
}

TEST(TraceAnalysis, SameBaseWindowAverage) {
  MiniContig m("ACACACACACAC");
  Sequence* read = m.AddRead("r", "ACACACACACAC");
  OffsetVec<float> in(1, 12), out(1, 12);
  for (long i = 1; i <= 12; ++i) in[i] = static_cast<float>(i);
  read->SameBaseWindowAverage(out, in, read->primaryCalls, 'A', 2);
  EXPECT_FLOAT_EQ(out[6], 6.0f);   // 3, 5 before; 7, 9 after
  EXPECT_FLOAT_EQ(out[5], 5.0f);   // the base itself never counts
  EXPECT_FLOAT_EQ(out[1], 4.0f);   // 3 and 5 after, none before
  EXPECT_FLOAT_EQ(out[12], 10.0f); // 9 and 11 before, none after
  // Fewer than n bases of the letter among bases 2..L: the read-wide mean.
  read->SameBaseWindowAverage(out, in, read->primaryCalls, 'G', 2);
  for (long i = 1; i <= 12; ++i) EXPECT_FLOAT_EQ(out[i], 6.5f);
}

// The running-sum pass base by base, as it was before it filled the gaps
// between letter bases at once: the means must stay the same bit for bit.
static void BaseByBaseWindowAverage(long length, OffsetVec<float>& out, const OffsetVec<float>& in,
                                    const OffsetVec<char>& calls, char letter, int n) {
  std::vector<long> at;
  for (long i = 1; i <= length; ++i) {
    if (calls[i] == letter) at.push_back(i);
  }
  const size_t m = at.size(), window = static_cast<size_t>(n);
  size_t k = 0, lo = 0, a0 = 0, a1 = 0;
  double before = 0.0, after = 0.0;
  for (long i = 1; i <= length; ++i) {
    while (k < m && at[k] < i) {
      before += in[at[k]];
      ++k;
      while (k - lo > window) before -= in[at[lo++]];
    }
    const size_t start = (k < m && at[k] == i) ? k + 1 : k;
    while (a0 < start) {
      if (a0 < a1) after -= in[at[a0]];
      ++a0;
      if (a1 < a0) a1 = a0;
    }
    while (a1 < m && a1 - a0 < window) after += in[at[a1++]];
    out[i] = static_cast<float>((before + after) / static_cast<double>((k - lo) + (a1 - a0)));
  }
}

TEST(TraceAnalysis, SameBaseWindowAverageAsBaseByBase) {
  std::mt19937 random(6);
  for (int trial = 0; trial < 300; ++trial) {
    const long length = 20 + static_cast<long>(random() % 200);
    std::string bases;
    for (long i = 0; i < length; ++i) bases += "ACGTN"[random() % (trial % 2 ? 5 : 2)];
    MiniContig m(bases);
    Sequence* read = m.AddRead("r", bases);
    OffsetVec<float> in(1, length), out(1, length), expected(1, length);
    for (long i = 1; i <= length; ++i) in[i] = static_cast<float>(random() % 100000) / 997.0f - 40.0f;
    for (char letter : {'A', 'C', 'G', 'T'}) {
      for (int n : {5, 7}) {
        const long letters = std::count(bases.begin() + 1, bases.end(), letter);
        if (letters < n) continue;  // the read-wide mean, not the running sums
        read->SameBaseWindowAverage(out, in, read->primaryCalls, letter, n);
        BaseByBaseWindowAverage(length, expected, in, read->primaryCalls, letter, n);
        for (long i = 1; i <= length; ++i) {
          ASSERT_EQ(std::memcmp(&out[i], &expected[i], sizeof(float)), 0) << bases << " " << letter << " " << i;
        }
      }
    }
  }
}

TEST(TraceAnalysis, NegativeAmplitudesGiveFiniteSignals) {
  MiniContig m("ACGTACGTACGT");
  DetectionCore core(m.contig, m.settings);
  Sequence* read = m.AddRead("r", "ACGTACGTACGT");
  for (long u = 1; u <= 12; ++u) Peak(read, u, u == 6 ? -40 : 20000, 'N', 0, -3);
  read->AnalyzeTrace();
  read->Normalize();
  for (long u = 1; u <= 12; ++u) {
    EXPECT_TRUE(std::isfinite(read->primarySignal[u])) << u;
    EXPECT_TRUE(std::isfinite(read->primaryScale[u])) << u;
  }
}

}  // namespace
