// The navigation files: -nav regions compared with the text report of the
// same run, title lines, files that cannot be opened or written, and the
// indel regions of contigs built in memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "input/files.h"
#include "input/parameters.h"
#include "model/contig.h"
#include "report/report_runs.h"
#include "support/file_size_limit.h"
#include "support/testkit.h"

namespace {

// The project runs shared by the report tests.
using namespace reportruns;

const std::regex kTitle("TITLE: VARISIFT  [0-9]{2}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\n");

// Calls take(contig, block, line) for every line inside a block of a text
// report; block is the block's BEGIN_ line.
template <class Take>
void ForEachBlockLine(const std::string& report, Take take) {
  std::istringstream in(report);
  std::string line, contig, block;
  bool nameNext = false;
  while (std::getline(in, line)) {
    if (nameNext) {
      contig = line;
      nameNext = false;
    } else if (line == "BEGIN_CONTIG") {
      nameNext = true;
    } else if (line.compare(0, 6, "BEGIN_") == 0) {
      block = line;
    } else if (line.compare(0, 4, "END_") == 0) {
      block.clear();
    } else if (!block.empty()) {
      take(contig, block, line);
    }
  }
}

// The regions the navigation file must hold for a text report: one per
// line of every POLY block, with the line's consensus position and its last
// word (the rank, or the percent score without -rank).
std::string RegionsOfReport(const std::string& report) {
  std::ostringstream regions;
  ForEachBlockLine(report, [&regions](const std::string& contig, const std::string& block,
                                      const std::string& line) {
    if (block != "BEGIN_POLY") return;
    std::istringstream words(line);
    std::string position, word, last;
    words >> position;
    while (words >> word) last = word;
    regions << "\nBEGIN_REGION\nTYPE: CONSENSUS\nCONTIG: " << contig
            << "\nUNPADDED_CONS_POS: " << position << ' ' << position << "\nCOMMENT: " << last
            << "\nEND_REGION\n";
  });
  return regions.str();
}

// The title line checked and taken off.
std::string WithoutTitle(const std::string& file) {
  const size_t end = file.find('\n');
  if (end == std::string::npos) return "no title: " + file;
  EXPECT_TRUE(std::regex_match(file.substr(0, end + 1), kTitle)) << file.substr(0, end + 1);
  return file.substr(end + 1);
}

TEST(NavFiles, OneRegionPerSiteWithTheReportsPositionsAndRanks) {
  const struct {
    const char* fixture;
    std::vector<std::string> args;
  } cases[] = {
      // The third contig has no SNP site, so no region.
      {"/../../examples/demo.fixture", {"-source", "/_"}},
      {"/fixtures/tagged.fixture", {"-source", "/_", "-ms"}},
      {"/fixtures/tagged.fixture", {"-source", "/_", "-rank", "-ref", "-lomem", "off"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    testkit::TempDir dir;
    const std::string project = Generate(dir, kReportTests + c.fixture);
    std::vector<std::string> args = c.args;
    args.push_back("-nav");
    const testkit::RunResult run = RunVarisift(dir, project, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = RegionsOfReport(run.out);
    EXPECT_NE(expected, "");
    EXPECT_EQ(WithoutTitle(testkit::ReadFile(project + "/edit_dir/varisift.nav")), expected);
  }
}

// One indel region per INDELPOLY line of the text report, in its order:
// the contig, a read called heterozygous for the indel there, the locus
// position twice, and the indel length, the read score and the locus score
// (the fixture has no repeat, so nothing follows the last blank).
TEST(NavFiles, OneIndelRegionPerLocusOfTheReport) {
  testkit::TempDir dir;
  const std::string project = Generate(dir, kReportTests + "/fixtures/indel.fixture");
  const testkit::RunResult run = RunVarisift(dir, project, {"-source", "/_", "-indel", "-inav"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> loci;                 // "contig posn length score"
  std::map<std::string, std::string> carriers;  // "contig posn" -> reads with +-, blank-separated
  ForEachBlockLine(run.out, [&](const std::string& contig, const std::string& block,
                                const std::string& line) {
    if (block == "BEGIN_INDELPOLY") {
      std::istringstream words(line);
      std::string posn, start, end, length, score;
      words >> posn >> start >> end >> length >> score;
      loci.push_back(contig + ' ' + posn + ' ' + length + ' ' + score);
    } else if (block == "BEGIN_INDELGENOTYPE" && line.find(" +- ") != std::string::npos) {
      std::istringstream words(line);
      std::string posn, indelPosn, length, read;
      words >> posn >> indelPosn >> length >> read;
      carriers[contig + ' ' + posn] += read + ' ';
    }
  });
  ASSERT_EQ(loci.size(), 2u) << run.out;
  const std::regex region(
      "\nBEGIN_REGION\nTYPE: READ\nCONTIG: (\\S+)\nREAD: (\\S+)\nUNPADDED_CONS_POS: "
      "([0-9]+) \\3\nCOMMENT: ([0-9]+) [0-9]+ ([0-9]+) \nEND_REGION\n");
  const std::string nav = WithoutTitle(testkit::ReadFile(project + "/edit_dir/indel.nav"));
  auto at = std::sregex_iterator(nav.begin(), nav.end(), region);
  size_t matched = 0, length = 0;
  for (const std::string& locus : loci) {
    SCOPED_TRACE(locus);
    ASSERT_NE(at, std::sregex_iterator()) << nav;
    const std::smatch& m = *at;
    EXPECT_EQ(m.position(0), static_cast<long>(length)) << nav;  // nothing between regions
    length += m.length(0);
    EXPECT_EQ(m[1].str() + ' ' + m[3].str() + ' ' + m[4].str() + ' ' + m[5].str(), locus);
    EXPECT_NE(carriers[m[1].str() + ' ' + m[3].str()].find(m[2].str() + ' '), std::string::npos)
        << m[2].str() << " is no carrier";
    ++matched;
    ++at;
  }
  EXPECT_EQ(matched, loci.size());
  EXPECT_EQ(length, nav.size()) << nav;
}

// A project whose ACE file has no contig.
class NavFilesOfEmptyProject : public ::testing::Test {
 protected:
  NavFilesOfEmptyProject() {
    WriteEmptyProject(dir);
  }
  testkit::TempDir dir;
};

TEST_F(NavFilesOfEmptyProject, TitleLinesOnlyAndTheIndelFileAnnounced) {
  const testkit::RunResult run = RunVarisift(dir, dir.path(), {"-nav", "-inav", "runs"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(WithoutTitle(testkit::ReadFile(dir / "edit_dir/varisift.nav")), "");
  EXPECT_EQ(WithoutTitle(testkit::ReadFile(dir / "edit_dir/runs.nav")), "");
  // Announced at the end, once the file is in place.
  EXPECT_NE(run.err.find("\nNot updating the ACE file.\nIndel navigator file written to " + dir.path() +
                         "/edit_dir/runs.nav\n"),
            std::string::npos)
      << run.err;
  // Neither is written without its option, and then nothing is announced.
  // A name that is a directory gets ".nav" as any name that is not written
  // in place.
  testkit::MakeDirs(dir / "edit_dir/x");
  const testkit::RunResult plain = RunVarisift(dir, dir.path(), {"-nav", "x"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err.find("Indel navigator"), std::string::npos) << plain.err;
  EXPECT_TRUE(testkit::FileExists(dir / "edit_dir/x.nav"));
}

// Two outputs that name one file would overwrite each other's text (the
// indel regions over the SNP regions): the set-up refuses them, also when
// the paths are spelt differently, and no navigation file is made.
TEST_F(NavFilesOfEmptyProject, TwoOutputsInOneFileAreRefused) {
  const std::string edit = dir / "edit_dir/";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-nav", "same", "-inav", "same"},
       "ERROR: cannot write the indel navigation file to `" + edit +
           "same.nav': it is the navigation file\n"},
      {{"-nav", "./edit_dir/same", "-inav", "same.nav"},
       "ERROR: cannot write the indel navigation file to `" + edit +
           "same.nav': it is the navigation file\n"},
      {{"-output", "same.nav", "-nav", "same"},
       "ERROR: cannot write the navigation file to `" + edit + "same.nav': it is the report\n"},
      {{"-output", "same.nav", "-inav", "same"},
       "ERROR: cannot write the indel navigation file to `" + edit +
           "same.nav': it is the report\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const testkit::RunResult run = RunVarisift(dir, dir.path(), c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // -clear writes no navigation file.
  const testkit::RunResult clear =
      RunVarisift(dir, dir.path(), {"-clear", "-nav", "same", "-inav", "same"});
  EXPECT_EQ(clear.status, 0) << clear.err;
  // Apart, they are written side by side.
  const testkit::RunResult apart =
      RunVarisift(dir, dir.path(), {"-nav", "a", "-inav", "b", "-output", "c"});
  EXPECT_EQ(apart.status, 0) << apart.err;
  EXPECT_TRUE(testkit::FileExists(edit + "a.nav") && testkit::FileExists(edit + "b.nav"));
}

// A navigation file that cannot be opened or written ends the run with
// status 1 and a message naming it; the report keeps what came before, and
// a navigation file of an earlier run is left as it was.
TEST_F(NavFilesOfEmptyProject, FilesThatCannotBeOpenedOrWrittenEndTheRun) {
  testkit::MakeDirs(dir / "edit_dir/folder.nav");
  testkit::WriteFile(dir / "edit_dir/old.nav", "an earlier run's regions\n");
  const std::string edit = dir / "edit_dir/";
  const struct {
    std::vector<std::string> args;
    std::string message;
    rlim_t sizeLimit;  // 0: none; else too small for the title line
  } cases[] = {
      {{"-nav", "folder"},
       "varisift: unexpected error: Cannot open nav file " + edit + "folder.nav for writing\n", 0},
      {{"-inav", "folder"},
       "varisift: unexpected error: unable to open indel navigator file " + edit + "folder.nav\n", 0},
      {{"-nav", "old"}, "ERROR: cannot write the nav file " + edit + "old.nav\n", 10},
      {{"-inav", "old"}, "ERROR: cannot write the indel navigator file " + edit + "old.nav\n", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    testkit::RunResult run;
    if (c.sizeLimit != 0) {
      FileSizeLimit limit(c.sizeLimit);
      run = RunVarisift(dir, dir.path(), c.args);
    } else {
      run = RunVarisift(dir, dir.path(), c.args);
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Indel navigator file written"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.compare(0, 14, "BEGIN_MESSAGE\n"), 0) << run.out;
    EXPECT_EQ(run.out.find("END_MESSAGE"), std::string::npos) << run.out;
    EXPECT_EQ(testkit::ReadFile(dir / "edit_dir/old.nav"), "an earlier run's regions\n");
    EXPECT_EQ(testkit::ListDir(dir / "edit_dir"), (std::vector<std::string>{"empty.ace", "folder.nav", "old.nav"}));
  }
}

// Regions that no longer fit (here a file size limit) end the run after the
// contig whose regions failed, before the ACE file is touched, and leave no
// navigation file.
TEST(NavFiles, WriteFailureAfterAContigEndsTheRun) {
  testkit::TempDir dir;
  const std::string project = Generate(dir, kReportTests + "/../../examples/demo.fixture");
  testkit::RunResult run;
  {
    FileSizeLimit limit(100);  // the title line fits, the first contig's regions do not
    run = RunVarisift(dir, project, {"-source", "/_", "-nav"});
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ERROR: cannot write the nav file " + project +
                         "/edit_dir/varisift.nav\n\n\nVARISIFT is terminating."),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("ACE file."), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("\nBEGIN_CONTIG\nampA\n"), std::string::npos);
  EXPECT_EQ(run.out.find("\nBEGIN_CONTIG\nampB\n"), std::string::npos);
  // The regions written so far went with their temporary file.
  EXPECT_FALSE(testkit::FileExists(project + "/edit_dir/varisift.nav"));
  for (const std::string& name : testkit::ListDir(project + "/edit_dir")) {
    EXPECT_EQ(name.find("temp"), std::string::npos) << name;
  }
}

// Indel regions, from hand-made records of a contig built in memory.
TEST(NavFiles, IndelRegionsFromTheContigsRecords) {
  using namespace Varisift;
  testkit::TempDir dir;
  Parameters parameters;
  parameters.indelNavOutput = true;
  Files files;
  files.parameters = &parameters;
  files.indelNavFile.Set((dir / "indel.nav").c_str());
  Contig contig(&parameters);
  contig.consensus.SetName("ctg", 0, false);
  contig.SetConsensus("ACGTACGTAC");
  contig.readNames.Append("r1");
  contig.push_back(new Sequence(&parameters));
  indelNavData inRepeat;
  inRepeat.readName.Set("ctg_a_1_F");
  inRepeat.posn = 41;
  inRepeat.indelLen = 2;
  inRepeat.readScore = 97;
  inRepeat.locusScore = 88;
  inRepeat.msatPosn = 40;
  indelNavData plain = inRepeat;
  plain.readName.Set("ctg_b_2_R");
  plain.posn = 7;
  plain.indelLen = 3;
  plain.msatPosn = 0;
  contig.indelNavRecords = {inRepeat, plain};
  Contig noReads(&parameters);
  noReads.consensus.SetName("empty", 0, false);
  noReads.indelNavRecords = {plain};

  files.OpenIndelNavFile();
  files.WriteIndelRegions(contig);
  files.WriteIndelRegions(noReads);
  testing::internal::CaptureStderr();
  files.CloseIndelNavFile();
  // The file waits with the run's other files, and is announced once in place.
  EXPECT_FALSE(testkit::FileExists(dir / "indel.nav"));
  EXPECT_EQ(testkit::ListDir(dir.path()).size(), 1u);  // its temporary file
  files.CommitReplacements(Files::KeepBackupsIfAsked);
  files.AnnounceWrittenFiles();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Indel navigator file written to " + dir / "indel.nav" + "\n");
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"indel.nav"});
  EXPECT_EQ(WithoutTitle(testkit::ReadFile(dir / "indel.nav")),
            "\nBEGIN_REGION\nTYPE: READ\nCONTIG: ctg\nREAD: ctg_a_1_F\n"
            "UNPADDED_CONS_POS: 41 41\nCOMMENT: 2 97 88 MICROSATELLITE\nEND_REGION\n"
            "\nBEGIN_REGION\nTYPE: READ\nCONTIG: ctg\nREAD: ctg_b_2_R\n"
            "UNPADDED_CONS_POS: 7 7\nCOMMENT: 3 97 88 \nEND_REGION\n");
}

}  // namespace
