// varisift -indel on real projects (copies of ../shared/data/projects): a real
// heterozygous 10-base insertion beside its homozygous sibling, and a
// mitochondrial project without any indel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "black_box.h"
#include "support/testkit.h"

namespace {

using namespace detect_black_box;
namespace fs = std::filesystem;

// Copies the shared project into dir/project; false when the folder is absent.
bool CopyProject(const testkit::TempDir& dir, const std::string& name) {
  // An empty path from SharedData counts as absent just like a missing project folder, so callers
  // turn both into a skipped test instead of a failure.
  const std::string shared = testkit::SharedData();
  if (shared.empty() || !fs::is_directory(shared + "/projects/" + name)) return false;
  // The target does not exist yet, so the recursive copy creates it and puts the contents of the
  // named project directly inside; the tests can then use paths such as project/edit_dir.
  fs::copy(shared + "/projects/" + name, dir / "project", fs::copy_options::recursive);
  // The shared files may be read-only; the copy must take the tags.
  fs::permissions(dir / "project", fs::perms::owner_all, fs::perm_options::add);
  // The iterator does not yield the top folder itself, which is why that one is handled
  // beforehand. A subfolder receives its owner bits in the loop body, before the next increment
  // descends into it. Folders also need the execute bit to be entered; plain files get read and
  // write only.
  for (const auto& entry : fs::recursive_directory_iterator(dir / "project"))
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write |
                                      (entry.is_directory() ? fs::perms::owner_exec : fs::perms::none),
                    fs::perm_options::add);
  return true;
}

TEST(IndelRealData, HeterozygousInsertionFoundInBothPipelinesAndTagged) {
  // First index is the pipeline (0 streaming, 1 in memory), second the block (0 INDELPOLY, 1
  // INDELGENOTYPE). The blocks outlive the loop so that the two pipelines can be compared at the
  // end.
  std::vector<std::string> blocks[2][2];
  for (int inMemory = 0; inMemory < 2; ++inMemory) {
    // Each pipeline gets a fresh copy: these runs do not pass -update off, and tags written by the
    // first would otherwise satisfy the file checks of the second.
    testkit::TempDir dir;
    if (!CopyProject(dir, "hetindel")) GTEST_SKIP() << "shared data folder projects/hetindel is absent";
    std::vector<std::string> args = {"-indel"};
    if (inMemory) args.insert(args.end(), {"-lomem", "off"});
    const testkit::RunResult run = Varisift(dir, args);
    const char* label = inMemory ? "in memory" : "streaming";
    ASSERT_EQ(run.status, 0) << label << "\n" << run.err;
    const std::vector<Locus> loci = Loci(run.out, "hetindel_c1");
    // Must be an ASSERT, since loci[0] is read from here on.
    ASSERT_EQ(loci.size(), 1u) << label << "\n" << run.out;
    // Accepts positions 265 to 281; the length has no such tolerance.
    EXPECT_LE(std::labs(loci[0].posn - 273), 8) << label;
    EXPECT_EQ(loci[0].length, 10) << label;
    const auto calls = Calls(run.out, "hetindel_c1");
    // Both reads must be present before the at() calls below, which throw on a missing key.
    ASSERT_TRUE(calls.count("heterozygous.ab1") && calls.count("homozygous.scf")) << label << "\n" << run.out;
    EXPECT_EQ(calls.at("heterozygous.ab1"), "+-") << label;
    EXPECT_NE(calls.at("homozygous.scf"), "+-") << label;
    blocks[inMemory][0] = Block(run.out, "hetindel_c1", "INDELPOLY");
    blocks[inMemory][1] = Block(run.out, "hetindel_c1", "INDELGENOTYPE");

    const std::string ace = testkit::ReadFile(dir / "project/edit_dir/hetindel.ace");
    // Built from the reported position and score, so the tag in the ace file has to agree with the
    // text report and not merely exist. A locus at 274 needs a comment that starts with "274
    // Score: ".
    const std::string comment = std::to_string(loci[0].posn) + " Score: " + std::to_string(loci[0].score) +
                                " Length: 10";
    EXPECT_NE(ace.find("hetindel_c1 indelSite variSift "), std::string::npos) << label;
    EXPECT_NE(ace.find("COMMENT{\n" + comment + "\nC}"), std::string::npos) << label << ": " << comment;
    if (!inMemory) {
      // Only the streaming pipeline rewrites the PHD files.
      const std::string phd = testkit::ReadFile(dir / "project/phd_dir/heterozygous.ab1.phd.1");
      EXPECT_NE(phd.find("TYPE: heterozygoteIndel\n"), std::string::npos);
      EXPECT_NE(phd.find(std::to_string(loci[0].posn) + " +- Score: "), std::string::npos)
          << phd.substr(phd.find("END_DNA"));
      const std::string sibling = testkit::ReadFile(dir / "project/phd_dir/homozygous.scf.phd.1");
      // The homozygous read must stay without the tag even though it covers the same locus.
      EXPECT_EQ(sibling.find("TYPE: heterozygoteIndel\n"), std::string::npos);
    }
  }
  // Compares whole lines, so a difference in any reported field between the pipelines fails, not
  // only in position or length.
  EXPECT_EQ(blocks[0][0], blocks[1][0]);
  EXPECT_EQ(blocks[0][1], blocks[1][1]);
}

TEST(IndelRealData, ReadsWithoutASourceIdAreSeparateIndividuals) {
  // Neither read name holds a '_': with "-source /_" each read is an
  // individual alone, as without -source, and the homozygous sibling is not
  // called heterozygous beside its sibling.
  testkit::TempDir dir;
  if (!CopyProject(dir, "hetindel")) GTEST_SKIP() << "shared data folder projects/hetindel is absent";
  // One copy serves all four runs, two per memory setting, because each passes -update off.
  for (const char* memory : {"on", "off"}) {
    const std::vector<std::string> args = {"-indel", "30", "-update", "off", "-lomem", memory};
    // Differs from the plain run in -source alone, so any difference in the output comes from the
    // grouping.
    std::vector<std::string> grouped = args;
    grouped.insert(grouped.end(), {"-source", "/_"});
    const testkit::RunResult plain = Varisift(dir, args);
    const testkit::RunResult run = Varisift(dir, grouped);
    ASSERT_EQ(plain.status, 0) << memory << "\n" << plain.err;
    ASSERT_EQ(run.status, 0) << memory << "\n" << run.err;
    const std::vector<Locus> loci = Loci(run.out, "hetindel_c1");
    ASSERT_EQ(loci.size(), 1u) << memory << "\n" << run.out;
    EXPECT_EQ(loci[0].posn, 274) << memory;
    EXPECT_EQ(loci[0].length, 10) << memory;
    EXPECT_EQ(Block(run.out, "hetindel_c1", "INDELPOLY"), Block(plain.out, "hetindel_c1", "INDELPOLY")) << memory;
    const auto calls = Calls(run.out, "hetindel_c1");
    ASSERT_TRUE(calls.count("heterozygous.ab1") && calls.count("homozygous.scf")) << memory << "\n" << run.out;
    EXPECT_EQ(calls.at("heterozygous.ab1"), "+-") << memory;
    EXPECT_NE(calls.at("homozygous.scf"), "+-") << memory;
    // Compares the complete maps, which also catches a read that is called in one run and absent
    // from the other.
    EXPECT_EQ(calls, Calls(plain.out, "hetindel_c1")) << memory;
  }
}

TEST(IndelRealData, AReverseReadReachingPastTheConsensusStartIsTested) {
  // The reverse read's extent runs from 0 to 633: it is tested from
  // position 1 on; its llr stays -7.
  testkit::TempDir dir;
  if (!CopyProject(dir, "achlo")) GTEST_SKIP() << "shared data folder projects/achlo is absent";
  for (const char* memory : {"on", "off"}) {
    const testkit::RunResult run = Varisift(dir, {"-indel", "30", "-idat", "-update", "off", "-lomem", memory});
    ASSERT_EQ(run.status, 0) << memory << "\n" << run.err;
    const auto rows = DataRows(run.out, "Achl_RBNII395-13_2_R.ab1");
    ASSERT_EQ(rows.size(), 1u) << memory << "\n" << run.out;
    // A reference into rows, which must stay alive while w is used. The highest index read below
    // is 17, so the row needs at least 18 words.
    const std::vector<std::string>& w = rows.begin()->second;
    // start end llr pIndel indelPosn indelLen downstreamLen complement
    EXPECT_EQ(w[1] + " " + w[2] + " " + w[5] + " " + w[6] + " " + w[9] + " " + w[10] + " " + w[11] + " " + w[17],
              "0 633 -7 -165.719 34 9 10 1")
        << memory;
  }
}

TEST(IndelRealData, MitochondrialProjectHasNoIndelLocus) {
  testkit::TempDir dir;
  if (!CopyProject(dir, "achlo")) GTEST_SKIP() << "shared data folder projects/achlo is absent";
  for (const char* memory : {"on", "off"}) {
    const testkit::RunResult run = Varisift(dir, {"-indel", "-update", "off", "-lomem", memory});
    ASSERT_EQ(run.status, 0) << run.err;
    // No INDELPOLY line in any contig.
    std::istringstream in(run.out);
    // True between the BEGIN and END markers. The markers themselves are not counted, so an empty
    // block adds one to blocks and nothing to lines.
    bool inside = false;
    long lines = 0, blocks = 0;
    for (std::string line; std::getline(in, line);) {
      if (line == "BEGIN_INDELPOLY") {
        inside = true;
        ++blocks;
      } else if (line == "END_INDELPOLY") {
        inside = false;
      } else if (inside) {
        ++lines;
      }
    }
    // Guards the next check: a report without any INDELPOLY block would also give zero lines and
    // pass unnoticed.
    EXPECT_GT(blocks, 0) << memory;
    EXPECT_EQ(lines, 0) << memory << "\n" << run.out;
  }
}

}  // namespace
