// Black-box runs of varisift -indel on projects of the fixture generator with
// individuals heterozygous for a deletion or an insertion: the INDELPOLY and
// INDELGENOTYPE blocks of both pipelines, with and without individuals, the
// score limit, the -idat dump and the indel tags written into the project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "black_box.h"
#include "support/testkit.h"

namespace {

using namespace detect_black_box;

// 420 random bases without runs of three or repeated pairs, so that no
// tandem repeat cuts the reads' searched extents.
const char kConsensus[] =
    "TGGCTAGTGTCACTGCGCACAGTAACATTATCGCACATTAACGGTGAGCGGCATTAACTATCACCAGATGTGATGCGGTTCCTGCCAGGCCAACAGCAGG"
    "ACTTGGTCTGAGGTCGGAACGTCCTTAGATTATCGGTCACAATCTAGCGGTACTCATGGAGCAGGCTGCACTTCAGTCGACAGGCTGCCGCTTCTTACTT"
    "AAGGAGTGGCCTCCGTATGGTGTCCGATTGGTTCCGAGACGCAGAACCGCCGAAGTCTAACTTGTGAGACTGATTGACGACATAACAACTCTGTGCTAGA"
    "GCGATCGACCATTGTGGTTGCGACGTGCTGGTAATCGCGTGGTACTCGGCGGTAGAAGCTAGCTCGACCGACCTGTCTTGGCCTGGTGCAAGTGTCTGCG"
    "TTACATAGCCATTGACCTGG";

// Individual a carries the given indel statement; b, c and d are clean; one
// forward and one reverse read each over the whole contig.  As in real POLY
// files, only some clean bases show a secondary peak.  `consensus` replaces
// kConsensus.
std::string Project(const std::string& indel, const std::string& consensus = kConsensus) {
  return "seed 3\nproject indel\nsecondaries 0.2\ncontig ctg1\nconsensus " + consensus + "\nindividual a\n" +
         indel + "\nindividual b\nindividual c\nindividual d\n";
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

testkit::RunResult Succeeds(const testkit::TempDir& dir, const std::vector<std::string>& args) {
  const testkit::RunResult run = Varisift(dir, args);
  EXPECT_EQ(run.status, 0) << run.err;
  return run;
}

TEST(IndelDetection, DeletionsAndInsertionsGiveOneLocusAndTheCarriersGenotypes) {
  // A deletion's locus lies at its first mixed base; the model places the
  // split of an insertion of random bases up to some tens of positions before
  // the inserted bases (measured: 13 here), hence its wider window.
  const struct {
    std::string indel;
    long position, length, window;
  } cases[] = {
      {"hetindel del 200 10", 200, 10, 8},
      {"hetindel ins 150 5", 150, 5, 20},
      {"hetindel del 260 2", 260, 2, 8},
  };
  for (const auto& c : cases) {
    testkit::TempDir dir;
    MakeProject(dir, Project(c.indel));
    for (const std::vector<std::string>& grouping : {std::vector<std::string>{}, {"-source", "/_"}}) {
      const std::string label = c.indel + (grouping.empty() ? "" : " -source");
      const std::vector<std::string> args = With({"-indel", "-update", "off"}, grouping);
      const testkit::RunResult streaming = Succeeds(dir, args);
      const testkit::RunResult inMemory = Succeeds(dir, With(args, {"-lomem", "off"}));
      const std::vector<Locus> loci = Loci(streaming.out, "ctg1");
      ASSERT_EQ(loci.size(), 1u) << label << "\n" << streaming.out;
      EXPECT_LE(std::labs(loci[0].posn - c.position), c.window) << label << " at " << loci[0].posn;
      EXPECT_EQ(loci[0].length, c.length) << label;
      EXPECT_GE(loci[0].score, 80) << label;
      const std::map<std::string, std::string> calls = Calls(streaming.out, "ctg1");
      EXPECT_EQ(calls.size(), 8u) << label;
      for (const auto& call : calls) {
        const bool carrier = call.first.rfind("ctg1_a_", 0) == 0;
        EXPECT_EQ(call.second == "+-", carrier) << label << " " << call.first << " " << call.second;
      }
      EXPECT_EQ(Block(streaming.out, "ctg1", "INDELPOLY"), Block(inMemory.out, "ctg1", "INDELPOLY")) << label;
      EXPECT_EQ(Block(streaming.out, "ctg1", "INDELGENOTYPE"), Block(inMemory.out, "ctg1", "INDELGENOTYPE"))
          << label;
      EXPECT_NE(streaming.err.find("Analyzing 1 indel loci.\n"), std::string::npos) << label;
    }
  }
}

TEST(IndelDetection, ReadsWithoutASourceIdAreIndividualsOfTheirOwnAtALocus) {
  // With "-source 6 11" the reads of the long-named individuals carry IDs
  // (ctg1_bbbbbb_1_F: "bbbbbb"); the names of a and e are too short, so each
  // of their reads is an individual alone: e's reads are not positive beside
  // the carrier a, and a's reverse read keeps its own indel position (199).
  // With "-source /_" every read carries an ID: the genotypes of before.
  testkit::TempDir dir;
  MakeProject(dir, "seed 3\nproject indel\nsecondaries 0.2\ncontig ctg1\nconsensus " + std::string(kConsensus) +
                       "\nindividual a\nhetindel del 200 10\nindividual e\nindividual bbbbbb\n"
                       "individual cccccc\nindividual dddddd\n");
  const struct {
    std::vector<std::string> source, genotypes;
  } cases[] = {
      {{"-source", "6", "11"},
       {"196 196 10 ctg1_a_1_F 99 +-", "196 199 10 ctg1_a_2_R 99 +-", "196 196 0 ctg1_bbbbbb_1_F 0 ++",
        "196 196 0 ctg1_bbbbbb_2_R -1 NN", "196 196 0 ctg1_cccccc_1_F 0 ++", "196 196 0 ctg1_cccccc_2_R -1 NN",
        "196 196 0 ctg1_dddddd_1_F 0 ++", "196 196 0 ctg1_dddddd_2_R -1 NN", "196 196 0 ctg1_e_1_F 0 ++",
        "196 196 0 ctg1_e_2_R 0 ++"}},
      {{"-source", "/_"},
       {"196 196 10 ctg1_a_1_F 99 +-", "196 196 10 ctg1_a_2_R 99 +-", "196 196 0 ctg1_bbbbbb_1_F 0 ++",
        "196 196 0 ctg1_bbbbbb_2_R -1 NN", "196 196 0 ctg1_cccccc_1_F 0 ++", "196 196 0 ctg1_cccccc_2_R -1 NN",
        "196 196 0 ctg1_dddddd_1_F 0 ++", "196 196 0 ctg1_dddddd_2_R -1 NN", "196 196 0 ctg1_e_1_F 0 ++",
        "196 196 0 ctg1_e_2_R -1 NN"}},
  };
  for (const auto& c : cases) {
    for (const char* memory : {"on", "off"}) {
      const std::string label = c.source.back() + " -lomem " + memory;
      const testkit::RunResult run = Succeeds(dir, With({"-indel", "-update", "off", "-lomem", memory}, c.source));
      const std::vector<Locus> loci = Loci(run.out, "ctg1");
      ASSERT_EQ(loci.size(), 1u) << label << "\n" << run.out;
      EXPECT_EQ(loci[0].posn, 196) << label;
      EXPECT_EQ(loci[0].length, 10) << label;
      std::vector<std::string> genotypes;
      for (const std::string& line : Block(run.out, "ctg1", "INDELGENOTYPE")) {
        std::string joined;
        for (const std::string& word : Words(line)) joined += (joined.empty() ? "" : " ") + word;
        genotypes.push_back(joined);
      }
      EXPECT_EQ(genotypes, c.genotypes) << label;
    }
  }
}

TEST(IndelDetection, ALongContigStreamedThroughTheWindowGivesTheInMemoryLoci) {
  // 60 individuals over 2,400 columns, reads of 200 bases every 36 columns:
  // the streaming window releases reads long before the contig ends, and
  // keeps what the locus stage reads only for reads near a call.
  std::string consensus;
  unsigned state = 4242;
  while (consensus.size() < 2400) {
    state = state * 1103515245u + 12345u;
    const char c = "ACGT"[(state >> 16) & 3];
    const size_t n = consensus.size();
    if (n >= 2 && consensus[n - 1] == c && consensus[n - 2] == c) continue;
    consensus += c;
  }
  std::ostringstream d;
  d << "seed 11\nproject long\nsecondaries 0.2\ncontig ctg1\nconsensus " << consensus << "\n";
  for (int k = 0; k < 60; ++k) {
    const int start = 1 + 36 * k;
    d << "individual i" << k << "\n span " << start << " " << start + 200 << "\n";
    if (k % 12 == 5) d << " hetindel del " << start + 100 << " " << 3 + k % 7 << "\n";
  }
  testkit::TempDir dir;
  MakeProject(dir, d.str());
  for (const char* update : {"off", "on"}) {
    const testkit::RunResult streaming = Succeeds(dir, {"-indel", "-source", "/_", "-update", update});
    const testkit::RunResult inMemory =
        Succeeds(dir, {"-indel", "-source", "/_", "-update", update, "-lomem", "off"});
    EXPECT_GE(Loci(streaming.out, "ctg1").size(), 4u) << update << "\n" << streaming.out;
    EXPECT_EQ(Block(streaming.out, "ctg1", "INDELPOLY"), Block(inMemory.out, "ctg1", "INDELPOLY")) << update;
    EXPECT_EQ(Block(streaming.out, "ctg1", "INDELGENOTYPE"), Block(inMemory.out, "ctg1", "INDELGENOTYPE"))
        << update;
  }
}

TEST(IndelDetection, CleanReadsGiveNoLocusAndLeaveTheSnpResultsAlone) {
  // Individual e's reads reach 30 bases past both ends of the consensus: their
  // searched extents and the locus windows must stay inside it.
  testkit::TempDir dir;
  MakeProject(dir, Project("het 300 G"), "individual e\nspan -29 450\n");
  const testkit::RunResult plain = Succeeds(dir, {"-source", "/_", "-update", "off"});
  for (const char* memory : {"on", "off"}) {
    const testkit::RunResult indel = Succeeds(dir, {"-source", "/_", "-update", "off", "-indel", "-lomem", memory});
    EXPECT_TRUE(Loci(indel.out, "ctg1").empty()) << memory << "\n" << indel.out;
    EXPECT_TRUE(Calls(indel.out, "ctg1").empty()) << memory;
    EXPECT_EQ(indel.err.find("Analyzing"), std::string::npos) << memory;
    EXPECT_NE(indel.err.find("Searching for indel sites with insertion/deletion lengths up to 30/30\n"),
              std::string::npos)
        << memory;
    for (const char* block : {"POLY", "GENOTYPE"})
      EXPECT_EQ(Block(indel.out, "ctg1", block), Block(plain.out, "ctg1", block)) << memory << " " << block;
  }
}

TEST(IndelDetection, TheScoreLimitAcceptsALocusAtItsScoreAndNotAbove) {
  testkit::TempDir dir;
  MakeProject(dir, Project("hetindel del 200 10"));
  const std::vector<Locus> loci = Loci(Succeeds(dir, {"-indel", "-update", "off"}).out, "ctg1");
  ASSERT_EQ(loci.size(), 1u);
  const long score = loci[0].score;
  ASSERT_LT(score, 99) << "the fixture's locus scores too high to test the limit above it";
  for (const char* memory : {"on", "off"}) {
    const std::vector<std::string> args = {"-indel", "-update", "off", "-lomem", memory, "-iscore"};
    EXPECT_EQ(Loci(Succeeds(dir, With(args, {std::to_string(score)})).out, "ctg1").size(), 1u) << memory;
    const testkit::RunResult above = Succeeds(dir, With(args, {std::to_string(score + 1)}));
    EXPECT_TRUE(Loci(above.out, "ctg1").empty()) << memory;
    EXPECT_TRUE(Calls(above.out, "ctg1").empty()) << memory;
    // The locus is still analysed, and shown in the -idat locus table.
    EXPECT_NE(above.err.find("Analyzing 1 indel loci.\n"), std::string::npos) << memory;
  }
}

TEST(IndelDetection, DataDumpIsTheSameInBothPipelinesWithTheCoverageCounted) {
  testkit::TempDir dir;
  MakeProject(dir, Project("hetindel del 200 10"));
  const testkit::RunResult streaming = Succeeds(dir, {"-indel", "-idat", "-update", "off"});
  const testkit::RunResult inMemory = Succeeds(dir, {"-indel", "-idat", "-update", "off", "-lomem", "off"});
  const auto rows = DataRows(streaming.out, "ctg1_");
  ASSERT_EQ(rows.size(), 8u) << streaming.out;
  EXPECT_EQ(rows, DataRows(inMemory.out, "ctg1_"));
  // Column 15 is nAlnReads: the carriers' indel position lies inside every
  // read, so all eight count (the streaming pipeline has them all loaded by
  // the time it needs the count).
  for (const char* carrier : {"ctg1_a_1_F", "ctg1_a_2_R"}) {
    ASSERT_TRUE(rows.count(carrier)) << carrier;
    EXPECT_EQ(rows.at(carrier)[15], "8") << carrier;
    EXPECT_EQ(rows.at(carrier)[17], carrier[9] == 'R' ? "1" : "0") << carrier;  // complement
  }
  // The locus table follows the rows, with the locus's own values.
  for (const std::string& out : {streaming.out, inMemory.out}) {
    const size_t table = out.find("posn indelLen msatPosn start end cardinality dbmsatPosn llr seqllr fracNR\n");
    ASSERT_NE(table, std::string::npos);
    EXPECT_GT(table, out.find("seqName"));
  }
}

TEST(IndelDetection, DataDumpWithoutACredibleCallHasTheRowsButNoLocusTable) {
  testkit::TempDir dir;
  MakeProject(dir, Project("het 300 G"));
  for (const char* memory : {"on", "off"}) {
    const testkit::RunResult run = Succeeds(dir, {"-indel", "-idat", "-update", "off", "-lomem", memory});
    EXPECT_NE(run.out.find("seqName"), std::string::npos) << memory;
    EXPECT_EQ(DataRows(run.out, "ctg1_").size(), 8u) << memory << "\n" << run.out;
    EXPECT_EQ(run.out.find("posn indelLen msatPosn"), std::string::npos) << memory;
    EXPECT_EQ(run.err.find("Analyzing"), std::string::npos) << memory;
  }
}

TEST(IndelDetection, ARepeatCutsTheSearchAndVoidsForwardCallsWithin60OfIt) {
  // Ten A at 100..109: a run of one base always cuts.  A forward read's first
  // segment (up to 99) holds no call, so its whole extent is searched; the
  // call stands 140 positions behind the repeat and is voided 40 behind it.
  // A reverse read reads the segment behind the repeat first, and a call
  // there stands whatever the repeat's distance.
  std::string consensus = kConsensus;
  consensus.replace(99, 10, "AAAAAAAAAA");
  const struct {
    long position;
    bool forwardStands;
  } cases[] = {{250, true}, {150, false}};
  for (const auto& c : cases) {
    testkit::TempDir dir;
    MakeProject(dir, Project("hetindel del " + std::to_string(c.position) + " 10", consensus));
    const testkit::RunResult run = Succeeds(dir, {"-indel", "-idat", "-update", "off"});
    EXPECT_NE(run.out.find("99         109        1         \n"), std::string::npos) << run.out.substr(0, 2000);
    const auto rows = DataRows(run.out, "ctg1_");
    ASSERT_TRUE(rows.count("ctg1_a_1_F") && rows.count("ctg1_a_2_R")) << run.out;
    const std::vector<std::string>& forward = rows.at("ctg1_a_1_F");
    const std::vector<std::string>& reverse = rows.at("ctg1_a_2_R");
    // start, end, msatPosn; indelPosn at 9, msDist at 20.
    EXPECT_EQ(forward[1] + " " + forward[2] + " " + forward[3], "5 400 99") << c.position;
    EXPECT_EQ(std::atof(forward[5].c_str()) > -1.0, c.forwardStands) << c.position;
    EXPECT_EQ(std::atol(forward[20].c_str()) > 60, c.forwardStands) << c.position;
    if (!c.forwardStands) {
      EXPECT_EQ(forward[5], "-7") << c.position;
      EXPECT_EQ(forward[9], "0") << c.position;
    }
    EXPECT_EQ(reverse[1] + " " + reverse[3], "111 -1") << c.position;  // the segment behind the repeat
    EXPECT_GT(std::atof(reverse[5].c_str()), -1.0) << c.position;
    const std::vector<Locus> loci = Loci(run.out, "ctg1");
    ASSERT_EQ(loci.size(), 1u) << c.position;
    EXPECT_LE(std::labs(loci[0].posn - c.position), 8) << c.position;
  }
}

TEST(IndelDetection, TagsGoIntoTheAceFileAndTheCarriersPhdFiles) {
  testkit::TempDir dir;
  MakeProject(dir, Project("hetindel del 200 10"));
  const testkit::RunResult run = Succeeds(dir, {"-indel"});
  const std::vector<Locus> loci = Loci(run.out, "ctg1");
  ASSERT_EQ(loci.size(), 1u);
  const std::string ace = testkit::ReadFile(dir / "project/edit_dir/indel.ace.1");
  const std::string comment = std::to_string(loci[0].posn) + " Score: " + std::to_string(loci[0].score) +
                              " Length: " + std::to_string(loci[0].length);
  EXPECT_NE(ace.find(" indelSite variSift "), std::string::npos) << ace.substr(ace.rfind("CT{"));
  EXPECT_NE(ace.find(comment), std::string::npos) << comment;
  const std::string carrier = testkit::ReadFile(dir / "project/phd_dir/ctg1_a_1_F.phd.1");
  EXPECT_NE(carrier.find("TYPE: heterozygoteIndel\n"), std::string::npos) << carrier.substr(carrier.find("END_DNA"));
  EXPECT_NE(carrier.find(" +- Score: "), std::string::npos);
  const std::string clean = testkit::ReadFile(dir / "project/phd_dir/ctg1_b_1_F.phd.1");
  EXPECT_EQ(clean.find("heterozygoteIndel"), std::string::npos);
  EXPECT_NE(clean.find("TYPE: homozygoteIndel\n"), std::string::npos) << clean.substr(clean.find("END_DNA"));
}

}  // namespace
