// The read model on in-memory reads: padded map, clip range from the ACE clip
// values, the PHD and POLY setters, coordinate conversions, base queries, the
// genotype store and text extraction.
#include <cmath>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/str.h"
#include "input/parameters.h"
#include "model/contig.h"
#include "model/sequence.h"

namespace {

using Varisift::PhdRecord;
using Varisift::PolyRecord;
using Varisift::Sequence;
using Varisift::Str;

std::unique_ptr<Sequence> MakeRead(const std::string& padded, long start = 0,
                                   bool complemented = false, const std::string& name = "r1") {
  std::unique_ptr<Sequence> s(new Sequence(nullptr));
  s->SetName(Str(name), start, complemented, nullptr);
  s->SetPaddedSequence(Str(padded));
  s->AllocateBaseArrays();
  return s;
}

TEST(Sequence, NewRead) {
  Sequence s(nullptr);
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.clipStart, 1);
  EXPECT_EQ(s.clipEnd, 0);
  EXPECT_EQ(s.primaryCalls.Lo(), 0);
  EXPECT_EQ(s.primaryCalls.Hi(), 0);
  EXPECT_FALSE(s.IsCoveredBase(0));
}

TEST(Sequence, PaddedSequenceCalls) {
  auto s = MakeRead("ac*Xg*");
  EXPECT_EQ(s->paddedLength, 6);
  EXPECT_EQ(s->unpaddedLength, 4);
  EXPECT_EQ(s->paddedToUnpadded, (std::vector<long>{1, 2, -2, 3, 4, -4}));
  EXPECT_EQ(std::string(s->primaryCalls.storage.begin(), s->primaryCalls.storage.end()), "ACNG");
  EXPECT_EQ(s->clipStart, 0);
  EXPECT_EQ(s->clipEnd, 3);
  // Arrays are zero-filled with the peak sentinels in place.
  EXPECT_EQ(s->peakPositions.front(), 0);
  EXPECT_EQ(s->peakPositions.back(), 2147483647L);
  EXPECT_EQ(s->qualities.size(), 6u);
  EXPECT_EQ(s->qualities[4], 0);
}

TEST(Sequence, Clipping) {
  // Padded text: pad, A, C, pad, G, T, pad  (P = 7, L = 4)
  struct Case {
    long start, end;
    bool valid;
    long clipStart, clipEnd;
  } cases[] = {
      {-1, -1, true, 1, 3},   // no good region: the last base stays out
      {0, 5, false, -1, 0},   // start 0
      {-1, 3, false, -1, 0},  // start below 0 with end >= 0
      {8, 7, false, -1, 0},   // start beyond P
      {1, 0, false, -1, 0},   // end below 1
      {1, 8, false, -1, 0},   // end beyond P
      {2, 6, true, 1, 4},
      {1, 4, true, 1, 3},     // start on a leading pad: 1; end on a pad: the base after it
      {4, 7, true, 2, 4},     // start on a pad: the base before it; end on the last pad: L
      {1, 1, true, 1, 0},     // end on the leading pad: 0
  };
  for (const Case& c : cases) {
    auto s = MakeRead("*AC*GT*");
    s->SetClipping(c.start, c.end);
    EXPECT_EQ(s->valid, c.valid) << c.start << "," << c.end;
    if (c.clipStart >= 0) {
      EXPECT_EQ(s->clipStart, c.clipStart) << c.start << "," << c.end;
    }
    EXPECT_EQ(s->clipEnd, c.clipEnd) << c.start << "," << c.end;
  }
}

TEST(Sequence, PhdQualityCapAndOrder) {
  auto s = MakeRead("ACGT", 0, true);
  const long qualities[] = {59, 60, 90, 91};
  for (long i = 1; i <= 4; ++i) {
    PhdRecord r;
    r.quality = qualities[i - 1];
    r.peakPosition = 10 * i;
    s->SetPhdBase(i, r);
  }
  // Complemented: read index i lands at contig index L - i + 1.
  EXPECT_EQ(s->qualities[4], 59);
  EXPECT_EQ(s->qualities[3], 59);
  EXPECT_EQ(s->qualities[2], 59);
  EXPECT_EQ(s->qualities[1], 0);
  EXPECT_EQ(s->peakPositions[1], 10);
  EXPECT_EQ(s->GetPeakPosition(4), 10);
  PhdRecord beyond;
  s->SetPhdBase(5, beyond);  // ignored: no such base
  EXPECT_EQ(s->peakPositions[5], 2147483647L);
}

TEST(Sequence, PolyPeakSecondaryTest) {
  // Peaks at 100, 200, 300 (forward read ACG).
  auto makeRead = [] {
    auto s = MakeRead("ACG");
    for (long i = 1; i <= 3; ++i) {
      PhdRecord r;
      r.peakPosition = 100 * i;
      r.quality = 30;
      s->SetPhdBase(i, r);
    }
    return s;
  };
  struct Case {
    long u;
    char secondary;
    long position;
    char expected;
  } cases[] = {
      {1, 'A', 100, 'N'},  // equals the call
      {1, 'G', 100, 'G'},
      {1, 'G', 149, 'G'},  // 2*149-100 = 198 < 200
      {1, 'G', 150, 'N'},  // 200 is not below the right neighbour
      {1, 'G', 51, 'G'},   // 2*51-100 = 2 > 0 (left sentinel)
      {1, 'G', 50, 'N'},   // 0 is not above the sentinel
      {3, 'T', 1000, 'T'}, // right sentinel
      {2, 'N', 0, 'N'},
  };
  for (const Case& c : cases) {
    auto s = makeRead();
    PolyRecord r;
    r.secondaryBase = c.secondary;
    r.secondaryPosition = c.position;
    r.primaryArea = 200;
    r.secondaryArea = 50;
    r.amplitudeA = 1;
    r.amplitudeC = 2;
    r.amplitudeG = 3;
    r.amplitudeT = 4;
    s->SetPolyPeak(c.u, r);
    EXPECT_EQ(s->secondaryCalls[c.u], c.expected) << c.u << c.secondary << c.position;
    EXPECT_EQ(s->polySecondaryCalls[c.u], c.expected);
    if (c.expected == 'N') {
      EXPECT_EQ(s->areaRatio[c.u], 0.0f);
      EXPECT_EQ(s->secondaryAmplitude[c.u], 0);
    } else {
      EXPECT_FLOAT_EQ(s->areaRatio[c.u], 0.25f);
      EXPECT_EQ(s->secondaryAmplitude[c.u], c.expected == 'G' ? 3 : 4);
    }
    EXPECT_EQ(s->primaryAmplitude[c.u], c.u);  // A = 1, C = 2, G = 3
  }
  // A call other than A, C, G, T has no amplitudes.
  auto n = MakeRead("ANG");
  PolyRecord r;
  r.amplitudeA = 7;
  r.secondaryBase = 'A';
  r.secondaryPosition = 0;
  n->SetPolyPeak(2, r);
  EXPECT_EQ(n->primaryAmplitude[2], 0);
  EXPECT_EQ(n->secondaryAmplitude[2], 0);
}

TEST(Sequence, Coordinates) {
  for (bool complemented : {false, true}) {
    auto s = MakeRead("A*C", 10, complemented);
    EXPECT_EQ(s->GetUnpaddedIndex(10), 1);
    EXPECT_EQ(s->GetUnpaddedIndex(11), 2);
    EXPECT_EQ(s->GetUnpaddedIndex(12), 2);
    EXPECT_EQ(s->GetUnpaddedIndex(13), -1);
    EXPECT_EQ(s->GetUnpaddedIndex(9), -1);
    const long expected[2][3] = {{1, 1, 2}, {2, 1, 1}};
    for (long c = 0; c < 3; ++c) EXPECT_EQ(s->GetReadPosition(10 + c), expected[complemented][c]);
    EXPECT_EQ(s->GetPaddedColumn(1), 10);
    EXPECT_EQ(s->GetPaddedColumn(2), 12);
  }
  auto lead = MakeRead("*AC", 0, true);
  EXPECT_EQ(lead->GetReadPosition(0), 2);  // L
  auto trail = MakeRead("AC*", 0, true);
  EXPECT_EQ(trail->GetReadPosition(2), 0);
}

TEST(Sequence, ClipInReadOrder) {
  auto s = MakeRead("ACGTA", 0, true);
  s->clipStart = 1;
  s->clipEnd = 0;
  EXPECT_EQ(s->GetClipStart(), 1);
  EXPECT_EQ(s->GetClipEnd(), 5);
  s->complemented = false;
  EXPECT_EQ(s->GetClipStart(), 1);
  EXPECT_EQ(s->GetClipEnd(), 0);
  s->complemented = true;
  s->clipStart = 2;
  s->clipEnd = 4;
  EXPECT_EQ(s->GetClipStart(), 2);
  EXPECT_EQ(s->GetClipEnd(), 4);
}

TEST(Sequence, BaseQueries) {
  auto s = MakeRead("*AN*C", 5);
  s->clipStart = 1;
  s->clipEnd = 2;
  EXPECT_FALSE(s->HasBaseAt(5));  // leading pad: no base before it
  EXPECT_TRUE(s->HasBaseAt(6));
  EXPECT_FALSE(s->HasBaseAt(7));  // 'N'
  EXPECT_FALSE(s->HasBaseAt(8));  // pad after the N: the base before it is N
  EXPECT_TRUE(s->HasBaseAt(9));
  EXPECT_EQ(s->cursorColumn, 9);
  EXPECT_FALSE(s->IsCalledBase(8));
  EXPECT_TRUE(s->IsCalledBase(9));

  EXPECT_TRUE(s->IsCoveredBase(6));
  EXPECT_EQ(s->cursorIndex, 1);
  EXPECT_FALSE(s->IsCoveredBase(9));  // outside the clip range, cursor still moves
  EXPECT_EQ(s->cursorIndex, 3);
  EXPECT_FALSE(s->IsCoveredBase(8));  // pad: cursor on the base before it
  EXPECT_EQ(s->cursorIndex, 2);
  EXPECT_FALSE(s->IsCoveredBase(20));  // outside: cursor unchanged
  EXPECT_EQ(s->cursorIndex, 2);
  EXPECT_FALSE(s->IsNearSite(6));
}

TEST(Sequence, GenotypeStore) {
  struct Case {
    char first, second;
    Sequence::Genotype_t genotypeClass;
    int state;
    char call, secondaryCall;
    int stored;
    char primaryAfter, secondaryAfter;
  } cases[] = {
      {'T', 'C', Sequence::Heterozygous, 0, 'T', 'N', 2, 'C', 'T'},
      {'A', 'G', Sequence::HomozygousFirst, 6, 'A', 'G', 4, 'A', 'A'},
      {'A', 'G', Sequence::HomozygousFirst, 1, 'A', 'N', 0, 'A', 'A'},
      {'A', 'G', Sequence::HomozygousFirst, 0, 'A', 'N', 0, 'A', 'A'},
      {'A', 'G', Sequence::HomozygousSecond, 8, 'G', 'N', 1, 'G', 'G'},
      {'A', 'G', Sequence::HomozygousSecond, 8, 'T', 'N', 5, 'G', 'G'},
      {'A', 'G', Sequence::HomozygousSecond, 6, 'A', 'G', 1, 'G', 'G'},
      {'A', 'G', Sequence::HomozygousSecond, 6, 'A', 'T', 5, 'G', 'G'},
  };
  for (const Case& c : cases) {
    auto s = MakeRead("A");
    s->primaryCalls[1] = c.call;
    s->secondaryCalls[1] = c.secondaryCall;
    s->traceStates[1] = static_cast<Sequence::State_t>(c.state);
    s->clipStart = 1;
    s->clipEnd = 1;
    ASSERT_TRUE(s->IsCoveredBase(0));
    s->SetGenotype(c.first, c.second, c.genotypeClass, 0.5f);
    EXPECT_EQ(static_cast<int>(s->genotypes[1]), c.stored) << c.genotypeClass << " " << c.state;
    EXPECT_EQ(s->primaryCalls[1], c.primaryAfter);
    EXPECT_EQ(s->secondaryCalls[1], c.secondaryAfter);
    EXPECT_EQ(s->GetQualityPercent(), 50);
  }
  auto s = MakeRead("A");
  s->IsCoveredBase(0);
  const struct {
    float posterior;
    long percent;
  } percents[] = {{0.9995f, 99}, {0.5f, 50}, {0.998f, 99}, {0.25f, 25}, {1.0f, 99},
                  {std::nanf(""), 0}, {-0.5f, 0}};
  for (const auto& p : percents) {
    s->genotypePosterior[1] = p.posterior;
    EXPECT_EQ(s->GetQualityPercent(), p.percent) << p.posterior;
  }
}

TEST(Sequence, AlleleBaseUpperCasesSecondary) {
  Varisift::Contig contig(nullptr);
  contig.SetConsensus("ACG");
  auto s = MakeRead("ACG");
  s->contig = &contig;
  s->secondaryCalls[2] = 'g';
  s->clipStart = 1;
  s->clipEnd = 3;
  ASSERT_TRUE(s->IsCoveredBase(1));
  EXPECT_EQ(s->GetAlleleBase(), 'G');
  EXPECT_EQ(s->secondaryCalls[2], 'G');
  s->primaryCalls[2] = 'T';
  EXPECT_EQ(s->GetAlleleBase(), 'T');
}

TEST(Sequence, TextExtraction) {
  auto s = MakeRead("AC*GT", 0, false);
  Str out("x");
  EXPECT_TRUE(s->GetSequence(out, 1, 2, false));
  EXPECT_STREQ(out.data, "xCG");
  out = "";
  EXPECT_TRUE(s->GetSequence(out, 2, 2, true));  // pad: the base after it (G), leftwards
  EXPECT_STREQ(out.data, "GC");
  out = "";
  EXPECT_FALSE(s->GetSequence(out, 4, 1, false));  // T + 1 exceeds L
  EXPECT_FALSE(s->GetSequence(out, 0, 2, true));
  EXPECT_STREQ(out.data, "");
  auto t = MakeRead("AC*", 0, false);
  EXPECT_FALSE(t->GetSequence(out, 2, 1, true));  // pad after the last base

  auto p = MakeRead("ACG");
  p->secondaryCalls[1] = 'T';
  p->areaRatio[1] = 0.2f;
  p->secondaryCalls[2] = 'A';
  p->areaRatio[2] = 0.3f;
  p->secondaryCalls[3] = 'N';
  p->areaRatio[3] = 0.9f;
  Str a, b;
  EXPECT_TRUE(p->GetSequencePair(a, b, 0, 2));
  EXPECT_STREQ(a.data, "AC");
  EXPECT_STREQ(b.data, "AA");
  auto c = MakeRead("ACG", 0, true);
  a = "";
  b = "";
  EXPECT_TRUE(c->GetSequencePair(a, b, 2, 3));
  EXPECT_STREQ(a.data, "GCA");
}

TEST(Sequence, SourceIdAndNames) {
  Sequence s(nullptr);
  struct Case {
    const char* name;
    char c;
    long start;
    const char* id;
  } cases[] = {
      {"ab", 3, 0, ""},
      {"abc", 3, 0, "abc"},
      {"abcdef", 2, 3, "de"},
      {"x_id7_y_z", '_', -1, "_id7_"},
      {"x_y", '_', -1, ""},
  };
  for (const Case& c : cases) {
    s.SetName(Str(c.name), 0, false, nullptr);
    EXPECT_EQ(s.GetSourceIdString(c.c, c.start), c.id) << c.name;
    EXPECT_STREQ(s.GetSourceId(c.c, c.start).data, c.id);
  }
  s.SetName(Str("read.REF"), 0, false, nullptr);
  EXPECT_TRUE(s.NameMatches(Str(".REF"), -1));
  EXPECT_FALSE(s.NameMatches(Str(""), -1));
  EXPECT_TRUE(s.NameMatches(Str(".R"), 4));
  EXPECT_FALSE(s.NameMatches(Str(".R"), 3));
  EXPECT_FALSE(s.NameMatches(Str("F"), 8));

  Sequence a(nullptr), b(nullptr);
  a.SetName(Str("r10"), 3, false, nullptr);
  b.SetName(Str("r9"), 1, false, nullptr);
  EXPECT_TRUE(Varisift::SequenceNameLess(&a, &b));
  EXPECT_TRUE(Varisift::SequenceStartLess(&b, &a));
}

}  // namespace

// A released read keeps per-base data only where the PHD rewrite at the end
// of the contig reads it (-update and -indel both on); otherwise it keeps
// none, covers no column and answers the queries with their empty results.
TEST(Sequence, ReleaseKeepsOnlyWhatTheIndelStageAndTheLastRewriteRead) {
  // With -indel the locus stage at the end of the contig reads a released
  // read's pad map, calls, qualities and peaks; with -update too, the PHD
  // rewrite after it also reads the genotypes.
  const struct {
    bool update, indel, loci, genotypes;
  } cases[] = {{false, false, false, false}, {true, false, false, false}, {false, true, true, false},
               {true, true, true, true}};
  for (const auto& c : cases) {
    Varisift::Parameters parameters;
    parameters.updateFiles = c.update;
    parameters.indelSearch = c.indel;
    std::unique_ptr<Sequence> s(new Sequence(&parameters));
    s->SetName(Str("r1"), 3, false, nullptr);
    s->SetPaddedSequence(Str("AC*GT"));
    s->AllocateBaseArrays();
    s->clipStart = 1;
    s->clipEnd = 4;
    ASSERT_TRUE(s->IsCoveredBase(6));
    s->SetGenotype('G', 'A', Sequence::Heterozygous, 0.5f);
    s->Release();
    const std::string label = std::string(c.update ? "update" : "-") + (c.indel ? " indel" : " -");
    for (size_t size : {s->amplitudeA.storage.size(), s->primarySignal.storage.size(),
                        s->primaryScale.storage.size(), s->traceStates.storage.size()})
      EXPECT_EQ(size, 1u) << label;
    EXPECT_TRUE(s->polySecondaryCalls.empty()) << label;
    EXPECT_EQ(s->paddedLength, 5) << label;  // the placement stays for the window's bookkeeping
    EXPECT_EQ(s->IsCoveredBase(6), c.loci) << label;
    EXPECT_EQ(s->qualities.empty(), !c.loci) << label;
    EXPECT_EQ(s->peakPositions.empty(), !c.loci) << label;
    EXPECT_EQ(s->paddedToUnpadded.empty(), !c.loci) << label;
    EXPECT_EQ(s->primaryCalls.storage.size(), c.loci ? 4u : 1u) << label;
    if (c.genotypes) {
      EXPECT_EQ(s->genotypes[s->cursorIndex], Sequence::Heterozygous) << label;
      EXPECT_EQ(s->GetQualityPercent(), 50) << label;
    } else {
      EXPECT_EQ(s->genotypes.storage.size(), 1u) << label;
      EXPECT_EQ(s->GetQualityPercent(), 0) << label;
    }
  }
}
