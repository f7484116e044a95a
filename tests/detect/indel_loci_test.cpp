// The indel locus stage on in-memory contigs with per-read records filed
// directly: which calls make a read or an individual positive, the locus
// score against the limit, and what the contig keeps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "detect/indel_detector.h"
#include "detect_support.h"

namespace {

using Varisift::HetIndelResults;
using Varisift::IndelDetector;
using Varisift::Str;

// 200 bases without repeats that the locus stage would notice.
std::string Consensus() {
  std::string bases;
  unsigned state = 7;
  while (bases.size() < 200) {
    state = state * 1103515245u + 12345u;
    const char c = "ACGT"[(state >> 16) & 3];
    if (bases.size() >= 2 && bases[bases.size() - 1] == c && bases[bases.size() - 2] == c) continue;
    bases += c;
  }
  return bases;
}

struct LocusStage {
  detect_test::MiniContig mini{Consensus()};
  IndelDetector detector{false, std::vector<int>(8, 8)};

  Varisift::Sequence* Read(const std::string& name) {
    Varisift::Sequence* read = mini.AddRead(name, Consensus());
    mini.contig.readsByName[name] = read;
    return read;
  }
  // A credible call of the read at the position.
  void Call(const std::string& name, double llr, long position, long length) {
    HetIndelResults r;
    r.llr = llr;
    r.indelPosn = position;
    r.indelLen = length;
    detector.readResults.insert(std::make_pair(Str(name.c_str()), r));
  }
  const Varisift::indelGtResults& Genotype(long posn, const std::string& name) {
    return mini.contig.indelGenotypes.at(posn).at(Str(name.c_str()));
  }
};

TEST(IndelLoci, ReadsArePositiveFromACallOfMinusHalf) {
  LocusStage s;
  for (const char* name : {"r1", "r2", "r3", "r4"}) s.Read(name);
  s.Call("r1", 5.0, 100, 3);
  s.Call("r2", -0.5, 100, 3);  // x = 0: probability 0.5, positive
  s.Call("r3", -0.6, 100, 3);  // just below
  s.detector.AnalyzeLoci(s.mini.contig);

  // s = 5, f = 3 / 4 reads near 100: llr 1.634, score 83.
  const auto& loci = s.mini.contig.indelLoci;
  ASSERT_EQ(loci.size(), 1u);
  EXPECT_EQ(loci[0].posn, 100);
  EXPECT_EQ(loci[0].indelLen, 3);
  EXPECT_EQ(loci[0].score, 83);
  EXPECT_EQ(loci[0].paddedPosn, 99);
  EXPECT_NEAR(loci[0].llr, 1.6338, 1e-3);
  ASSERT_EQ(s.mini.contig.indelNavRecords.size(), 1u);
  EXPECT_EQ(std::string(s.mini.contig.indelNavRecords[0].readName.data), "r1");
  EXPECT_EQ(s.mini.contig.indelNavRecords[0].readScore, 99);
  EXPECT_EQ(s.mini.contig.indelNavRecords[0].locusScore, 83);

  EXPECT_EQ(s.Genotype(100, "r1").code, 'H');
  EXPECT_EQ(s.Genotype(100, "r1").score, 99);
  EXPECT_EQ(s.Genotype(100, "r2").code, 'H');
  EXPECT_EQ(s.Genotype(100, "r2").score, 50);
  EXPECT_EQ(s.Genotype(100, "r2").indelPosn, 100);
  EXPECT_EQ(s.Genotype(100, "r2").readPosn, 100);
  EXPECT_NE(s.Genotype(100, "r3").code, 'H');
  EXPECT_EQ(s.Genotype(100, "r3").score, 47);
  EXPECT_EQ(s.Genotype(100, "r3").indelPosn, 0);
  EXPECT_NE(s.Genotype(100, "r4").code, 'H');
  EXPECT_EQ(s.Genotype(100, "r4").score, 0);  // no probability
  EXPECT_TRUE(s.mini.contig.GetSequence("r2")->indelHet);
  EXPECT_FALSE(s.mini.contig.GetSequence("r3")->indelHet);
  EXPECT_TRUE(s.mini.contig.indelRepeats.sites.empty());
}

TEST(IndelLoci, ScoreLimitAndCallsOfMinusOne) {
  const struct {
    float limit;
    double strong, other;  // llr of the calls at 100 and 101
    size_t loci;
  } cases[] = {
      {83.0f, 5.0, -0.5, 1},  // score 83 at the limit 83
      {84.0f, 5.0, -0.5, 0},  // above it
      {0.0f, -1.0, -1.0, 0},  // -1.0 is no credible call: no locus at all
  };
  for (const auto& c : cases) {
    LocusStage s;
    for (const char* name : {"r1", "r2", "r3", "r4"}) s.Read(name);
    s.mini.contig.indelScoreLimit = c.limit;
    s.Call("r1", c.strong, 100, 3);
    s.Call("r2", -0.9, 100, 3);
    s.Call("r3", c.other, 101, 3);
    s.detector.AnalyzeLoci(s.mini.contig);
    EXPECT_EQ(s.mini.contig.indelLoci.size(), c.loci) << c.limit;
    EXPECT_EQ(s.mini.contig.indelNavRecords.size(), c.loci) << c.limit;
    EXPECT_EQ(s.mini.contig.indelGenotypes.size(), c.loci) << c.limit;
  }
}

TEST(IndelLoci, APositiveIndividualWithoutARecordIsNotGenotypedPositive) {
  // 1,100 individuals with a strong call at 100 raise the allele frequency
  // so far (p = 1100 / 1101) that the one individual whose read was never
  // searched reaches a posterior of 0.5 on its call value -7: it has no record
  // to take an indel from, so it is not positive.
  LocusStage s;
  s.mini.contig.sourceIdLength = 5;
  s.mini.contig.sourceIdStart = 0;
  s.mini.contig.indelScoreLimit = 0.0f;
  char name[16];
  for (int k = 0; k < 1100; ++k) {
    std::snprintf(name, sizeof name, "i%04d_r", k);
    s.Read(name);
    s.Call(name, 40.0, 100, 4);
  }
  s.Read("i9999_r");
  s.detector.AnalyzeLoci(s.mini.contig);
  ASSERT_EQ(s.mini.contig.indelLoci.size(), 1u);
  const Varisift::indelGtResults& unsearched = s.Genotype(100, "i9999_r");
  EXPECT_NEAR(unsearched.probability, 0.5007, 1e-3);
  EXPECT_NE(unsearched.code, 'H');
  EXPECT_EQ(unsearched.indelLen, 0);
  EXPECT_FALSE(s.mini.contig.GetSequence("i9999_r")->indelHet);
  EXPECT_EQ(s.Genotype(100, "i0000_r").code, 'H');
  EXPECT_EQ(s.Genotype(100, "i0000_r").indelLen, 4);
}

TEST(IndelLoci, ReadsWithoutASourceIdAreIndividualsOfTheirOwn) {
  // Source IDs are the first 5 letters of a name: "sib1" and "sib2" are too
  // short to carry one, so each is an individual alone and the call of sib1
  // does not make sib2 positive.  The reads of i0001 share an individual:
  // the call of i0001_x makes i0001_y positive too.
  LocusStage s;
  s.mini.contig.sourceIdLength = 5;
  s.mini.contig.sourceIdStart = 0;
  for (const char* name : {"sib1", "sib2", "i0001_x", "i0001_y", "i0002_x"}) s.Read(name);
  s.Call("sib1", 8.0, 100, 3);
  s.Call("i0001_x", 8.0, 101, 3);
  s.detector.AnalyzeLoci(s.mini.contig);
  ASSERT_EQ(s.mini.contig.indelLoci.size(), 1u);
  const long posn = s.mini.contig.indelLoci[0].posn;
  EXPECT_EQ(s.Genotype(posn, "sib1").code, 'H');
  EXPECT_NE(s.Genotype(posn, "sib2").code, 'H');
  EXPECT_LT(s.Genotype(posn, "sib2").probability, 0.01);
  EXPECT_FALSE(s.mini.contig.GetSequence("sib2")->indelHet);
  EXPECT_EQ(s.Genotype(posn, "i0001_x").code, 'H');
  EXPECT_EQ(s.Genotype(posn, "i0001_y").code, 'H');
  EXPECT_EQ(s.Genotype(posn, "i0001_y").indelPosn, 101);
  EXPECT_NE(s.Genotype(posn, "i0002_x").code, 'H');
}

TEST(IndelLoci, ReadsOfAGroupedIndividualKeepAtMostTwoRepresentatives) {
  // The consensus has 3 pads at columns 100..102; individual q's three reads
  // carry bases there (3 inserted bases each, so the first genotyping model
  // decides), individual p has the strong call at 100.  q0001_a has the best
  // inserted bases, q0001_b the best quality across the window, q0001_c
  // neither: at most one 'l' and one 's' stand for q, the third read is 'w'.
  // p0001_g has no called base at the locus column: 'X', yet heterozygous.
  std::string consensus = Consensus();
  consensus.insert(100, "***");
  std::string inserted = consensus;
  inserted.replace(100, 3, "ACG");
  std::string uncalled = consensus;
  uncalled[99] = 'N';
  detect_test::MiniContig mini{consensus};
  IndelDetector detector{false, std::vector<int>(8, 8)};
  mini.contig.sourceIdLength = 5;
  mini.contig.sourceIdStart = 0;
  auto add = [&](const std::string& name, const std::string& bases) {
    Varisift::Sequence* read = mini.AddRead(name, bases);
    mini.contig.readsByName[name] = read;
    return read;
  };
  add("p0001_f", consensus);
  add("p0001_g", uncalled);
  Varisift::Sequence* a = add("q0001_a", inserted);
  Varisift::Sequence* b = add("q0001_b", inserted);
  add("q0001_c", inserted);
  for (long u = 101; u <= 103; ++u) a->qualities[static_cast<size_t>(u)] = 50;  // the inserted bases
  for (long u = 1; u <= b->unpaddedLength; ++u) {
    if (u < 101 || u > 103) b->qualities[static_cast<size_t>(u)] = 45;
  }
  HetIndelResults call;
  call.llr = 10.0;
  call.indelPosn = 100;
  call.indelLen = 3;
  detector.readResults.insert(std::make_pair(Str("p0001_f"), call));
  detector.AnalyzeLoci(mini.contig);

  ASSERT_EQ(mini.contig.indelLoci.size(), 1u);
  const auto& genotypes = mini.contig.indelGenotypes.at(100);
  auto code = [&](const char* name) { return genotypes.at(Str(name)).code; };
  EXPECT_EQ(code("p0001_f"), 'H');
  EXPECT_EQ(genotypes.at(Str("p0001_f")).indelLen, 3);
  EXPECT_EQ(genotypes.at(Str("p0001_f")).readPosn, 100);
  EXPECT_EQ(code("p0001_g"), 'X');
  EXPECT_EQ(genotypes.at(Str("p0001_g")).readPosn, 10);
  EXPECT_TRUE(mini.contig.GetSequence("p0001_g")->indelHet);
  // Both representatives have s1 above 0.2 (inserted bases of quality 40 or
  // more, as many as the locus's length): "++".
  EXPECT_EQ(code("q0001_a"), 'L');
  EXPECT_EQ(code("q0001_b"), 'L');
  EXPECT_EQ(genotypes.at(Str("q0001_b")).score, 0);
  EXPECT_EQ(code("q0001_c"), 'w');
  EXPECT_EQ(genotypes.at(Str("q0001_c")).score, -1);
  EXPECT_EQ(genotypes.at(Str("q0001_c")).probability, 0.0);
  EXPECT_FALSE(mini.contig.GetSequence("q0001_a")->indelHet);
}


}  // namespace
