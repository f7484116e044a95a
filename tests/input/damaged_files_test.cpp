// A copy of the example project with a damaged input file: an ACE file cut
// short at one of many points, or an empty POLY file, is refused with a
// message naming the file and status 1, and the run leaves every file of the
// project as it was (a normal run with updating on and both navigation files
// asked for, and -clear).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/testkit.h"

namespace {

namespace fs = std::filesystem;

const std::string kDemo = std::string(TEST_SOURCE_DIR) + "/../examples/demo";
const std::string kAceName = "edit_dir/demo.ace.1";
const std::string kTerminating = "\n\nVARISIFT is terminating.\n\n";

// Every file below `root` with its contents, by its path relative to `root`.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    files[relative] = entry.is_regular_file() ? testkit::ReadFile(entry.path().string()) : "<not a file>";
  }
  return files;
}

struct DemoCopy {
  testkit::TempDir tmp;
  std::string root = tmp / "demo";

  DemoCopy() {
    fs::copy(kDemo, root, fs::copy_options::recursive);
    testkit::MakeDirs(tmp / "home");
  }

  std::string Path(const std::string& relative) const { return root + "/" + relative; }

  testkit::RunResult Run(const std::vector<std::string>& args) const {
    return testkit::Run(VARISIFT_BIN, args, root, {{"PWD", root}, {"HOME", tmp / "home"}, {"VARISIFT_PATH", ""}});
  }
};

// The text of the example's ACE file up to `delta` bytes after `anchor`.
std::string CutAt(const std::string& ace, const std::string& anchor, std::size_t delta) {
  const std::size_t at = ace.find(anchor);
  EXPECT_NE(at, std::string::npos) << anchor;
  return ace.substr(0, at + delta);
}

TEST(DamagedFiles, CutAceFileIsRefusedAndNothingIsWritten) {
  const std::string ace = testkit::ReadFile(kDemo + "/" + kAceName);
  ASSERT_FALSE(ace.empty());
  struct Case {
    const char* anchor;  // the file is cut `delta` bytes after its first occurrence
    std::size_t delta;
    long line;           // the last line read
    const char* message;
  } cases[] = {
      {"AS 3", 5, 1, "unexpected EOF after 0 of the 3 contigs of the AS line"},
      {"CO ampA", 60, 4, "unexpected EOF in contig `ampA' after 0 of its 10 reads"},
      {"AF ampA_ind3_1_F", 0, 36, "unexpected EOF in contig `ampA' after 0 of its 10 reads"},
      // Inside the first read's bases: at a line end and within a line.
      {"RD ampA_ind1_1_F", 25 + 51, 45, "unexpected EOF in read `ampA_ind1_1_F' after 50 of its 420 bases"},
      {"RD ampA_ind1_1_F", 25 + 51 + 24, 46, "unexpected EOF in read `ampA_ind1_1_F' after 74 of its 420 bases"},
      {"CO ampB", 0, 183, "unexpected EOF after 1 of the 3 contigs of the AS line"},
      {"RD ampB_ind1_2_F", 25 + 51 + 4, 238, "unexpected EOF in read `ampB_ind1_2_F' after 54 of its 380 bases"},
      {"RD ampC_ind2_1_F", 0, 401, "unexpected EOF in contig `ampC' after 2 of its 6 reads"},
      {"RD ampC_ind3_2_R", 0, 431, "unexpected EOF in contig `ampC' after 5 of its 6 reads"},
      {"RD ampC_ind3_2_R", 25 + 3 * 51 - 1, 435, "unexpected EOF in read `ampC_ind3_2_R' after 150 of its 241 bases"},
  };
  for (const Case& c : cases) {
    const std::string cut = CutAt(ace, c.anchor, c.delta);
    for (const bool clear : {false, true}) {
      DemoCopy demo;
      testkit::WriteFile(demo.Path(kAceName), cut);
      const std::map<std::string, std::string> before = Snapshot(demo.root);
      const testkit::RunResult run = clear ? demo.Run({"-clear"}) : demo.Run({"-nav", "-inav"});
      const std::string where = std::string(c.anchor) + " +" + std::to_string(c.delta) + (clear ? " -clear" : "");
      EXPECT_EQ(run.status, 1) << where << "\n" << run.err;
      const std::string path = demo.Path(kAceName);
      const std::string expected = std::string(clear ? "Clearing Varisift tags\n\n" : "Reading the ACE file " + path + "\n") +
                                   "Error while reading the ace file:in " + path + "line " + std::to_string(c.line) +
                                   ": " + c.message + "\n" + kTerminating;
      ASSERT_GE(run.err.size(), expected.size()) << where << "\n" << run.err;
      EXPECT_EQ(run.err.substr(run.err.size() - expected.size()), expected) << where;
      EXPECT_EQ(run.out, "") << where;
      EXPECT_EQ(Snapshot(demo.root), before) << where;
    }
  }
}

// The whole file passes, and so does a file cut after its last read (the
// last line without its line end): nothing that its AS, CO and RD lines
// count is missing.
TEST(DamagedFiles, WholeAceFileIsRead) {
  const std::string ace = testkit::ReadFile(kDemo + "/" + kAceName);
  for (const std::string& text : {ace, ace.substr(0, ace.size() - 1)}) {
    DemoCopy demo;
    testkit::WriteFile(demo.Path(kAceName), text);
    const testkit::RunResult run = demo.Run({"-update", "off"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("ampC"), std::string::npos);
  }
}

TEST(DamagedFiles, EmptyPolyFileIsRefusedAndNothingIsWritten) {
  for (const char* poly : {"", "\n\n"}) {
    DemoCopy demo;
    const std::string path = demo.Path("poly_dir/ampB_ind2_1_F.poly");
    testkit::WriteFile(path, poly);
    const std::map<std::string, std::string> before = Snapshot(demo.root);
    const testkit::RunResult run = demo.Run({});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string expected = "ERROR: invalid POLY file " + path + "ERROR: invalid poly file " + path + ", line " +
                                 std::to_string(std::string(poly).size()) + kTerminating;
    ASSERT_GE(run.err.size(), expected.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - expected.size()), expected);
    EXPECT_EQ(Snapshot(demo.root), before);
  }
}

}  // namespace
