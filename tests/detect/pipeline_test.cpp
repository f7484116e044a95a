// Black-box runs of varisift on projects written by the fixture generator:
// the sites of the text report (POLY, GENOTYPE and COLUMNGENOTYPE blocks),
// both pipelines, the options that change the result and the fault cases.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "black_box.h"
#include "fauxtrace/faux_project.h"
#include "support/demo_contig.h"
#include "support/testkit.h"

namespace {

using namespace detect_black_box;

// Four individuals, one read per strand each, over a 118-base contig:
// individual a is homozygous G at 60 (consensus A), b heterozygous G at 80
// (consensus T); c and d agree with the consensus everywhere.
const std::string kBase = democontig::kHead + democontig::kVariants + "individual c\nindividual d\n";

// "position:allele1allele2" for every POLY line (no reference column).
std::string PolySites(const std::string& report, const std::string& contig = "ctg1") {
  std::string out;
  for (const std::string& line : Block(report, contig, "POLY")) {
    const std::vector<std::string> w = Words(line);
    if (w.size() < 6) return "malformed: " + line;
    out += w[0] + ":" + w[2] + w[3] + " ";
  }
  return out;
}

// "read=b1b2" for every GENOTYPE (or COLUMNGENOTYPE) line at a position.
std::string Genotypes(const std::string& report, const std::string& position, const std::string& block = "GENOTYPE",
                      const std::string& contig = "ctg1") {
  std::string out;
  for (const std::string& line : Block(report, contig, block)) {
    const std::vector<std::string> w = Words(line);
    if (w.size() >= 5 && w[0] == position) out += w[2] + "=" + w[3] + w[4] + " ";
  }
  return out;
}

TEST(Pipeline, HomozygousAndHeterozygousSitesWithGenotypes) {
  testkit::TempDir dir;
  MakeProject(dir, kBase);
  const testkit::RunResult run = Varisift(dir, {"-source", "/_", "-update", "off"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PolySites(run.out), "60:AG 80:GT ");
  EXPECT_EQ(Genotypes(run.out, "60"),
            "ctg1_a_1_F=GG ctg1_a_2_R=GG ctg1_b_1_F=AA ctg1_b_2_R=AA ctg1_c_1_F=AA ctg1_c_2_R=AA ctg1_d_1_F=AA "
            "ctg1_d_2_R=AA ");
  EXPECT_EQ(Genotypes(run.out, "80"),
            "ctg1_a_1_F=TT ctg1_a_2_R=TT ctg1_b_1_F=GT ctg1_b_2_R=GT ctg1_c_1_F=TT ctg1_c_2_R=TT ctg1_d_1_F=TT "
            "ctg1_d_2_R=TT ");
  EXPECT_NE(run.err.find("Processing the contig ctg1\n"), std::string::npos);
  EXPECT_NE(run.err.find("Not updating the PHD files.\n"), std::string::npos);
}

TEST(Pipeline, OptionsChangeTheSites) {
  testkit::TempDir dir;
  MakeProject(dir, kBase);
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      // Without source IDs every read is an individual: one read's
      // heterozygous evidence is too weak, a homozygous read is enough.
      {{}, "60:AG "},
      {{"-source", "/_", "-snp", "het"}, "80:GT "},
      {{"-source", "/_", "-snp", "hom"}, "60:AG "},
      {{"-source", "/_", "-snp", "off"}, ""},
      {{"-source", "/_", "-score", "99"}, "60:AG "},
      {{"-source", "/_", "-score", "10"}, "60:AG 80:GT "},
      {{"-source", "5", "7"}, "60:AG 80:GT "},  // position form: characters 5 to 7, "_a_"
  };
  for (Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("-update");
    args.push_back("off");
    const testkit::RunResult run = Varisift(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(PolySites(run.out), c.expected) << joined;
  }
}

TEST(Pipeline, StreamingAndInMemoryFindTheSameSites) {
  // 60 individuals over a 2400-base contig, reads of 200 bases starting
  // every 36 columns, so that the streaming window loads, scores and
  // releases in several passes; pads in the consensus; a homozygous variant
  // in every seventh individual, a heterozygous one shared by two
  // individuals here and there.
  std::string consensus;
  unsigned state = 12345;
  for (int i = 0; i < 2400; ++i) {
    state = state * 1103515245u + 12345u;
    consensus += "ACGT"[(state >> 16) & 3];
  }
  consensus[700] = consensus[1500] = '*';
  std::ostringstream d;
  d << "seed 9\nproject big\ncontig big\nconsensus " << consensus << "\n";
  size_t reads = 0;
  for (int k = 0; k < 60; ++k) {
    const int start = 1 + 36 * k;
    reads += 2;
    d << "individual i" << k << "\n span " << start << " " << start + 200 << "\n";
    if (k % 7 == 0) {
      const int position = start + 100;
      const char base = consensus[position - 1];
      if (base != '*') d << " hom " << position << " " << (base == 'A' ? 'C' : 'A') << "\n";
    }
    if (k % 9 == 4) {
      const int position = start + 60;
      const char base = consensus[position - 1];
      if (base != '*') {
        d << " het " << position << " " << (base == 'G' ? 'T' : 'G') << "\n";
        reads += 2;
        d << "individual j" << k << "\n span " << start << " " << start + 200 << "\n het " << position << " "
          << (base == 'G' ? 'T' : 'G') << "\n";
      }
    }
  }
  testkit::TempDir dir;
  MakeProject(dir, d.str());
  const testkit::RunResult streaming = Varisift(dir, {"-source", "/_", "-update", "off", "-verbosity", "3"});
  const testkit::RunResult inMemory = Varisift(dir, {"-source", "/_", "-update", "off", "-lomem", "off"});
  ASSERT_EQ(streaming.status, 0) << streaming.err;
  ASSERT_EQ(inMemory.status, 0) << inMemory.err;
  const std::vector<std::string> poly = Block(streaming.out, "big", "POLY");
  EXPECT_GE(poly.size(), 10u);
  EXPECT_EQ(poly, Block(inMemory.out, "big", "POLY"));
  EXPECT_EQ(Block(streaming.out, "big", "GENOTYPE"), Block(inMemory.out, "big", "GENOTYPE"));
  EXPECT_EQ(Block(streaming.out, "big", "COVERAGE"), Block(inMemory.out, "big", "COVERAGE"));
  // The first pass loads 50 reads: the 51st in start order (individual
  // j22's forward read, column 792) bounds the first rebuild.
  EXPECT_NE(streaming.err.find("Building consensus for sites 0 - 792\n"), std::string::npos);
  size_t passes = 0;
  for (size_t at = streaming.err.find("Processing sites "); at != std::string::npos;
       at = streaming.err.find("Processing sites ", at + 1))
    ++passes;
  EXPECT_GE(passes, 3u);
  EXPECT_LT(streaming.err.find("Releasing sequence big_i0_1_F\n"), streaming.err.rfind("Building consensus for sites"));
  // Only the streaming pipeline keeps sample records.
  EXPECT_EQ(Block(streaming.out, "big", "SAMPLE").size(), reads);
  EXPECT_TRUE(Block(inMemory.out, "big", "SAMPLE").empty());
}

TEST(Pipeline, ReadsOverhangingTheConsensus) {
  // Reads that begin left of the consensus or run past its end, and one that
  // lies wholly outside it (low quality throughout, so it is clipped away).
  testkit::TempDir dir;
  MakeProject(dir, kBase,
              "individual e\n span -30 70\n hom 60 G\nindividual f\n span 50 160\n"
              "individual g\n span -80 -10\n");
  for (const char* lomem : {"on", "off"}) {
    const testkit::RunResult run = Varisift(dir, {"-source", "/_", "-update", "off", "-lomem", lomem});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PolySites(run.out), "60:AG 80:GT ") << lomem;
    EXPECT_NE(Genotypes(run.out, "60").find("ctg1_e_1_F=GG ctg1_e_2_R=GG ctg1_f_1_F=AA"), std::string::npos)
        << Genotypes(run.out, "60");
  }
}

TEST(Pipeline, UnreadableFilesLeaveTheReadOut) {
  testkit::TempDir dir;
  MakeProject(dir, kBase, "missing phd ctg1_c_1_F\nmissing poly ctg1_d_2_R\n");
  for (const char* lomem : {"on", "off"}) {
    const testkit::RunResult run = Varisift(dir, {"-source", "/_", "-update", "off", "-lomem", lomem});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("    Unable to open file " + dir.path() + "/project/phd_dir/ctg1_c_1_F.phd.1 - skipping.\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("    Unable to open file " + dir.path() + "/project/poly_dir/ctg1_d_2_R.poly - skipping.\n"),
              std::string::npos);
    EXPECT_EQ(PolySites(run.out), "60:AG 80:GT ") << lomem;
    // The two reads have no genotype at the sites.
    const std::string genotypes = Genotypes(run.out, "60");
    EXPECT_EQ(genotypes.find("ctg1_c_1_F"), std::string::npos);
    EXPECT_EQ(genotypes.find("ctg1_d_2_R"), std::string::npos);
    EXPECT_NE(genotypes.find("ctg1_c_2_R=AA"), std::string::npos);
  }
}

TEST(Pipeline, ReferenceCompareFlipsLowScores) {
  testkit::TempDir dir;
  MakeProject(dir, kBase, "reference\nrefbase 30 C\n");  // consensus T at 30
  const testkit::RunResult compare = Varisift(dir, {"-source", "/_", "-update", "off", "-refcomp"});
  ASSERT_EQ(compare.status, 0) << compare.err;
  // POLY lines carry the reference position after the consensus position.
  std::string sites;
  for (const std::string& line : Block(compare.out, "ctg1", "POLY")) {
    const std::vector<std::string> w = Words(line);
    ASSERT_GE(w.size(), 7u) << line;
    sites += w[0] + "/" + w[1] + ":" + w[3] + w[4] + " ";
  }
  EXPECT_EQ(sites, "30/30:TT 60/60:AG 80/80:GT ");
  // Without -refcomp the reference difference is no site.
  const testkit::RunResult show = Varisift(dir, {"-source", "/_", "-update", "off", "-ref"});
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_EQ(Block(show.out, "ctg1", "POLY").size(), 2u);
}

TEST(Pipeline, ManualColumnTagsForceSites) {
  testkit::TempDir dir;
  MakeProject(dir, kBase, "rc columntag manualSNP\ntag manualSNP 40 40 check this\ntag manualSNP 60 60\n");
  for (const char* lomem : {"on", "off"}) {
    const testkit::RunResult run = Varisift(dir, {"-source", "/_", "-update", "off", "-lomem", lomem});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PolySites(run.out), "40:TT 60:AG 80:GT ") << lomem;
    // The forced site is listed with every read's genotype, in the
    // column block only; the tagged site that scores is in both.
    EXPECT_EQ(Genotypes(run.out, "40"), "") << lomem;
    EXPECT_EQ(Words(Genotypes(run.out, "40", "COLUMNGENOTYPE")).size(), 8u) << lomem;
    EXPECT_EQ(Words(Genotypes(run.out, "60", "COLUMNGENOTYPE")).size(), 8u) << lomem;
    EXPECT_EQ(Words(Genotypes(run.out, "60")).size(), 8u) << lomem;
    EXPECT_EQ(Genotypes(run.out, "80", "COLUMNGENOTYPE"), "") << lomem;
  }
}

TEST(Pipeline, ManualIndelTagsForceSitesInTheStreamingPipeline) {
  testkit::TempDir dir;
  MakeProject(dir, kBase, "rc columnindeltag indelMark\ntag indelMark 45 46 gap here\n");
  const testkit::RunResult streaming = Varisift(dir, {"-source", "/_", "-update", "off"});
  ASSERT_EQ(streaming.status, 0) << streaming.err;
  EXPECT_EQ(PolySites(streaming.out), "45:CC 60:AG 80:GT ");
  const std::vector<std::string> indel = Block(streaming.out, "ctg1", "COLUMNINDEL");
  ASSERT_EQ(indel.size(), 8u);
  for (const std::string& line : indel) {
    const std::vector<std::string> w = Words(line);
    ASSERT_EQ(w.size(), 4u) << line;
    EXPECT_EQ(w[0], "45");
    EXPECT_EQ(w[3], "indelMark");
  }
  // The in-memory pipeline forces no site at manual indel tags.
  const testkit::RunResult inMemory = Varisift(dir, {"-source", "/_", "-update", "off", "-lomem", "off"});
  ASSERT_EQ(inMemory.status, 0) << inMemory.err;
  EXPECT_EQ(PolySites(inMemory.out), "60:AG 80:GT ");
  EXPECT_TRUE(Block(inMemory.out, "ctg1", "COLUMNINDEL").empty());
}

TEST(Pipeline, RepeatCapLowersScoresInsideMicrosatellites) {
  // A homozygous variant inside a run of twelve A's.
  const char description[] =
      "seed 3\nproject demo\ncontig ctg1\n"
      "consensus ACGTTGCAGGCTAGCTAGGATCCGATCGATCGGCTAAGCTTAGCCGATCGAAAAAAAAAAAACATGCAAGCTTGACCTAGGCATGCAATCGG"
      "ATCCTAGCTAGC\n"
      "individual a\n hom 56 G\nindividual b\nindividual c\nindividual d\n";
  testkit::TempDir dir;
  MakeProject(dir, description);
  // The cap lowers the score to the limit itself: the site stays, with a
  // lower rank, in both pipelines.
  std::map<std::string, std::string> ranks;
  for (const char* ms : {"on", "x"}) {
    for (const char* lomem : {"on", "off"}) {
      const testkit::RunResult run =
          Varisift(dir, {"-source", "/_", "-update", "off", "-ms", ms, "-lomem", lomem, "-verbosity", "3"});
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<std::string> poly = Block(run.out, "ctg1", "POLY");
      ASSERT_EQ(poly.size(), 1u) << ms << " " << lomem;
      EXPECT_EQ(Words(poly[0]).front(), "56");
      const std::string rank = Words(poly[0]).back();
      if (ranks.count(ms)) {
        EXPECT_EQ(ranks[ms], rank) << ms;
      }
      ranks[ms] = rank;
      EXPECT_EQ(Block(run.out, "ctg1", "MICROSATELLITE").size(), 1u);
      if (std::string(lomem) == "on" && std::string(ms) == "x") {
        EXPECT_NE(run.err.find("Phase4: posn 55 8 sequences. score 0.7\n"), std::string::npos);
      }
    }
  }
  EXPECT_EQ(ranks["on"], "99");
  EXPECT_NE(ranks["x"], "99");
  EXPECT_LE(std::stoi(ranks["x"]), 70);
}

TEST(Pipeline, VerbosityThreeTracesTheWindow) {
  testkit::TempDir dir;
  MakeProject(dir, kBase);
  const testkit::RunResult run = Varisift(dir, {"-source", "/_", "-update", "off", "-verbosity", "3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Building consensus for sites 0 - 118\n"), std::string::npos);
  EXPECT_NE(run.err.find("Processing sites 0 - 118\n"), std::string::npos);
  EXPECT_NE(run.err.find("Phase4: posn 59 8 sequences. score 1\n"), std::string::npos);
  EXPECT_NE(run.err.find("Releasing sequence ctg1_d_2_R\n"), std::string::npos);
  size_t phase4 = 0;
  for (size_t at = run.err.find("Phase4: posn "); at != std::string::npos; at = run.err.find("Phase4: posn ", at + 1))
    ++phase4;
  // Every column is scored once, but for the four at each end where every
  // read is clipped: the rebuilt consensus has no base there.
  EXPECT_EQ(phase4, 110u);
}

TEST(Pipeline, NoiseFreeReadsOfFauxtraceGiveTheirSite) {
  // Six fauxtrace reads of one sequence, three with A and three with G at
  // column 61.  Every base of such a read has one peak of one height, so the
  // clean reads' signals, and the column means, are exactly 0.
  std::string a = "CCTACTACTCTCACCCCTTGCAAGAAATGGTTCAGCTTCAAACAATCGAGATATTAAGACACGGTGTTAACAATACAATAGTCAGCAAAA"
                  "TAGTGTAAACTCGCCTTGAACAACTCGACG";
  std::string g = a;
  g[60] = 'G';
  const char* names[] = {"a1", "a2", "a3", "g1", "g2", "g3"};
  fauxexpect::Project p;
  const std::string edit = p / "edit_dir";
  std::string fasta;
  for (const char* n : names) fasta += std::string(">") + n + "\n" + (n[0] == 'a' ? a : g) + "\n";
  testkit::WriteFile(edit + "/reads.fa", fasta);
  ASSERT_EQ(p.Run({"reads.fa"}, edit).status, 0);
  // The assembly: the reads lie on the consensus (the A sequence) as they are.
  const std::string length = std::to_string(a.size());
  std::string ace = "AS 1 6\n\nCO ctg1 " + length + " 6 0 U\n" + a + "\n\nBQ\n\n";
  for (const char* n : names) ace += std::string("AF ") + n + " U 1\n";
  for (const char* n : names)
    ace += std::string("\nRD ") + n + " " + length + " 0 0\n" + (n[0] == 'a' ? a : g) + "\n\nQA 1 " + length + " 1 " +
           length + "\nDS CHROMAT_FILE: " + n + ".scf PHD_FILE: " + n + ".phd.1 TIME: Mon Dec 21 12:00:00 2026\n";
  testkit::WriteFile(edit + "/faux.ace", ace);
  for (const char* lomem : {"on", "off"}) {
    const testkit::RunResult run = testkit::Run(VARISIFT_BIN, {"-update", "off", "-lomem", lomem}, p.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> poly = Block(run.out, "ctg1", "POLY");
    ASSERT_EQ(poly.size(), 1u) << run.out;
    EXPECT_EQ(Words(poly[0])[0], "61") << lomem;
    EXPECT_GE(std::stoi(Words(poly[0]).back()), 90) << lomem;
    EXPECT_EQ(Genotypes(run.out, "61"), "a1=AA a2=AA a3=AA g1=GG g2=GG g3=GG ") << lomem;
  }
}

// Projects whose truth is known: one 300-column consensus, individuals with
// planted variants.
const std::string kProbeHead =
    "seed 11\nproject probe\ncontig ctgA\n"
    "consensus GCTAAAGACAATTACATAACATACACGTCAGCACGAAACTTGTTGGCCCAGTGTGAATCG\n"
    "consensus CTTAAGGGTTAAGTAAGTGTGATGCATACGCCTTTACTTGCTGTGTCCACCCCATCGGAC\n"
    "consensus TGGCATTTTTATTACACTCAGAAACAGAACTCGGGTAATTTTGACAGGTCACGCAGAGGC\n"
    "consensus GCGCCCTCCTGAAGTGCGTGGACACTCGCTATGAATCTCTGATTTACCCACTCTGCCAAA\n"
    "consensus CTCCAGCGCGGTCAGTTCCATCACCCTAAGTAACCGAATAATGCGTTCGCTCTATTGACT\n";
const std::string kProbeBase =
    "individual ind1\nhet 100 A\nreads 1 1\nindividual ind2\nhom 200 A\nreads 1 1\n"
    "individual ind3\nhet 150 G\nreads 1 1\nindividual ind4\nreads 1 1\nindividual ind5\nreads 1 1\n"
    "individual ind6\nreads 1 1\n";

// Runs varisift with -source /_ in both pipelines; the text reports, by -lomem.
std::map<std::string, std::string> ProbeReports(const testkit::TempDir& dir) {
  std::map<std::string, std::string> reports;
  for (const char* lomem : {"on", "off"}) {
    const testkit::RunResult run = Varisift(dir, {"-source", "/_", "-update", "off", "-lomem", lomem});
    EXPECT_EQ(run.status, 0) << run.err;
    reports[lomem] = run.out;
  }
  return reports;
}

TEST(Pipeline, SitesWhereAStrandHasNoCleanReadOrOne) {
  struct Case {
    const char* what;
    std::string individuals;
    std::string sites;
  } cases[] = {
      {"one het, one hom, one weak het: the yardstick", kProbeBase, "100:AG 150:CG 200:AG "},
      // Every read of a strand carries the variant: no read of it is clean.
      {"two individuals het at 100",
       "individual ind1\nreads 1 1\nhet 100 A\nindividual ind2\nreads 1 1\nhet 100 A\nhom 200 A\n",
       "100:AG 200:AG "},
      {"six individuals het at 100",
       "individual ind1\nhet 100 A\nindividual ind2\nhet 100 A\nindividual ind3\nhet 100 A\n"
       "individual ind4\nhet 100 A\nindividual ind5\nhet 100 A\nindividual ind6\nhet 100 A\n",
       "100:AG "},
      {"one individual, three reads a strand", "individual ind1\nreads 3 3\nhet 100 A\n", "100:AG "},
      {"the carrier owns the only reverse read",
       "individual ind1\nreads 1 1\nhet 100 A\nhom 200 A\nindividual ind2\nreads 1 0\nindividual ind3\nreads 1 0\n"
       "individual ind4\nreads 1 0\nindividual ind5\nreads 1 0\nindividual ind6\nreads 1 0\n",
       "100:AG 200:AG "},
      // One read a strand: the only clean read of a strand is no column average.
      {"one individual, one read a strand", "individual ind1\nreads 1 1\nhet 100 A 0.4\nhet 150 G 0.3\n",
       "100:AG 150:CG "},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir;
    MakeProject(dir, kProbeHead + c.individuals);
    for (const auto& report : ProbeReports(dir)) {
      EXPECT_EQ(PolySites(report.second, "ctgA"), c.sites) << c.what << ", -lomem " << report.first;
    }
  }
  // The genotypes of a carrier with three reads on each strand, and of one
  // whose only reverse read is the only one there.
  testkit::TempDir three;
  MakeProject(three, kProbeHead + "individual ind1\nreads 3 3\nhet 100 A\n");
  for (const auto& report : ProbeReports(three)) {
    EXPECT_EQ(Genotypes(report.second, "100", "GENOTYPE", "ctgA"),
              "ctgA_ind1_1_F=AG ctgA_ind1_2_F=AG ctgA_ind1_3_F=AG ctgA_ind1_4_R=AG ctgA_ind1_5_R=AG ctgA_ind1_6_R=AG ")
        << report.first;
  }
}

TEST(Pipeline, TheOrderOfTheReadsLeavesTheScore) {
  // Three forward reads of one individual with values of both signs at 100:
  // the third read's secondary peak there is made a clean G.
  testkit::TempDir dir;
  MakeProject(dir, kProbeHead +
                       "individual ind1\nreads 3 1\nhet 100 A\nindividual ind2\nindividual ind3\n"
                       "individual ind4\nindividual ind5\nindividual ind6\n");
  const std::string poly = dir / "project/poly_dir/ctgA_ind1_2_F.poly";
  std::vector<std::string> lines;
  {
    std::istringstream in(testkit::ReadFile(poly));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_GT(lines.size(), 100u);
  const std::vector<std::string> base100 = Words(lines[100]);  // the header line comes first
  ASSERT_EQ(base100.size(), 12u);
  lines[100] = "G " + base100[1] + " 197000 0 N 0 0 0 100 100 19700 100";
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  testkit::WriteFile(poly, text);
  const std::map<std::string, std::string> listed = ProbeReports(dir);

  // The same ACE file with the reads ctgA_ind1_2_F and ctgA_ind1_3_F (their
  // AF lines and RD blocks) in each other's place.
  const std::string acePath = dir / "project/edit_dir/probe.ace.1";
  std::string ace = testkit::ReadFile(acePath);
  auto swap = [&ace](const std::string& a, const std::string& b, const std::string& end) {
    const size_t atA = ace.find(a), atB = ace.find(b);
    ASSERT_NE(atA, std::string::npos);
    ASSERT_NE(atB, std::string::npos);
    ASSERT_LT(atA, atB);
    const size_t endA = ace.find(end, atA + 1), endB = ace.find(end, atB + 1);
    ASSERT_EQ(endA, atB);
    const std::string first = ace.substr(atA, endA - atA), second = ace.substr(atB, endB - atB);
    ace.replace(atA, endB - atA, second + first);
  };
  swap("AF ctgA_ind1_2_F ", "AF ctgA_ind1_3_F ", "AF ");
  swap("\nRD ctgA_ind1_2_F ", "\nRD ctgA_ind1_3_F ", "\nRD ");
  testkit::WriteFile(acePath, ace);
  const std::map<std::string, std::string> swapped = ProbeReports(dir);

  const std::vector<std::string> site = Block(listed.at("on"), "ctgA", "POLY");
  ASSERT_EQ(site.size(), 1u);
  EXPECT_EQ(Words(site[0])[0], "100");
  for (const std::map<std::string, std::string>* reports : {&listed, &swapped}) {
    for (const auto& report : *reports) {
      EXPECT_EQ(Block(report.second, "ctgA", "POLY"), site) << "-lomem " << report.first;
    }
  }
}

// Writes an assembler's ambiguity codes into the ACE consensus of a probe
// project, at 1-based columns (50 bases a line, no pads).
void WriteAmbiguityCodes(const testkit::TempDir& dir, const std::vector<std::pair<long, char> >& codes) {
  const std::string acePath = dir / "project/edit_dir/probe.ace.1";
  std::string ace = testkit::ReadFile(acePath);
  const size_t bases = ace.find('\n', ace.find("\nCO ctgA ") + 1) + 1;
  for (const auto& code : codes) {
    const long column = code.first - 1;
    ace[bases + static_cast<size_t>(column + column / 50)] = code.second;
  }
  testkit::WriteFile(acePath, ace);
}

TEST(Pipeline, AmbiguityCodesInTheConsensusAreScoredInBothPipelines) {
  testkit::TempDir dir;
  MakeProject(dir, kProbeHead + kProbeBase);
  const std::map<std::string, std::string> plain = ProbeReports(dir);
  EXPECT_EQ(PolySites(plain.at("on"), "ctgA"), "100:AG 150:CG 200:AG ");
  WriteAmbiguityCodes(dir, {{100, 'R'}, {120, 'Y'}, {150, 'S'}});
  for (const auto& report : ProbeReports(dir)) {
    for (const char* block : {"POLY", "GENOTYPE", "COVERAGE"}) {
      EXPECT_EQ(Block(report.second, "ctgA", block), Block(plain.at(report.first), "ctgA", block))
          << block << ", -lomem " << report.first;
    }
  }
}

TEST(Pipeline, AmbiguityCodesLeaveTheRepeatsAsTheAceFileHasThem) {
  // An AC repeat over columns 91 to 114 whose second base the assembler
  // wrote as M.  Both pipelines find the repeats of -ms and of the indel
  // search on the consensus with the code unresolved, where the repeat
  // begins one base later; the site at 100 is scored in both.
  std::string head = kProbeHead;
  const std::string line = "CTTAAGGGTTAAGTAAGTGTGATGCATACGCCTTTACTTGCTGTGTCCACCCCATCGGAC";
  head.replace(head.find(line), line.size(), "CTTAAGGGTTAAGTAAGTGTGATGCATACGACACACACACACACACACACACACTCGGAC");
  testkit::TempDir dir;
  MakeProject(dir, head + kProbeBase);
  WriteAmbiguityCodes(dir, {{92, 'M'}});
  for (const char* lomem : {"on", "off"}) {
    const testkit::RunResult run =
        Varisift(dir, {"-source", "/_", "-update", "off", "-ms", "on", "-indel", "-idat", "-lomem", lomem});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> repeats = Block(run.out, "ctgA", "MICROSATELLITE");
    ASSERT_EQ(repeats.size(), 1u) << lomem;
    EXPECT_EQ(Words(repeats[0]), (std::vector<std::string>{"93", "22", "2"})) << lomem;
    // The indel search's repeats (padded columns), listed by -idat before
    // its table of reads.
    const size_t from = run.out.find("END_COMMAND_LINE\n");
    ASSERT_NE(from, std::string::npos);
    const size_t to = run.out.find("seqName", from);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(Words(run.out.substr(from, to - from)),
              (std::vector<std::string>{"END_COMMAND_LINE", "92", "114", "2"}))
        << lomem;
    EXPECT_EQ(PolySites(run.out, "ctgA"), "100:AC 150:CG 200:AG ") << lomem;
  }
}

TEST(Pipeline, RealProjectShowsTheKnownHomozygousDifference) {
  const std::string shared = testkit::SharedData();
  if (shared.empty()) GTEST_SKIP() << "shared data folder not present";
  testkit::TempDir dir;
  ASSERT_EQ(testkit::Run("/bin/cp", {"-r", shared + "/projects/achlo", dir / "project"}, dir.path()).status, 0);
  // The assembler's consensus has an ambiguity code (R) at the column: both
  // pipelines rebuild it from the reads' calls and score it.
  for (const char* lomem : {"on", "off"}) {
    const testkit::RunResult run = Varisift(dir, {"-source", "/_", "-update", "off", "-lomem", lomem});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string sites;
    for (const std::string& line : Block(run.out, "achlo_c3", "POLY")) {
      const std::vector<std::string> w = Words(line);
      if (w.size() >= 4) sites += w[0] + ":" + w[2] + w[3] + " ";
    }
    std::string genotypes;
    for (const std::string& line : Block(run.out, "achlo_c3", "GENOTYPE")) {
      const std::vector<std::string> w = Words(line);
      if (w.size() >= 5) genotypes += w[2].substr(5, 11) + "=" + w[3] + w[4] + " ";
    }
    EXPECT_EQ(sites, "392:AG ") << lomem;
    EXPECT_EQ(genotypes, "RBNII396-13=GG RBNII396-13=GG RBNII397-13=AA RBNII397-13=AA ") << lomem;
  }
}

}  // namespace
