// A copy of the example project with a damaged input file: an ACE file cut
// short at one of many points, or a POLY file without a peak line, is
// refused with a message naming the file and status 1, and the run leaves
// every file of the project as it was (a normal run with updating on and both
// navigation files asked for, and -clear).  A POLY file cut after some of its
// peak lines is read with a warning.
#include <gtest/gtest.h>

#include <algorithm>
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

// The example with `ace` as its ACE file is refused by a normal run and by
// -clear alike: the message names the file and `line` (0: none), status 1,
// nothing written.
void ExpectRefused(const std::string& ace, long line, const std::string& message, const std::string& where) {
  for (const bool clear : {false, true}) {
    DemoCopy demo;
    testkit::WriteFile(demo.Path(kAceName), ace);
    const std::map<std::string, std::string> before = Snapshot(demo.root);
    const testkit::RunResult run = clear ? demo.Run({"-clear"}) : demo.Run({"-nav", "-inav"});
    const std::string when = where + (clear ? " -clear" : "");
    EXPECT_EQ(run.status, 1) << when << "\n" << run.err;
    const std::string path = demo.Path(kAceName);
    const std::string expected = std::string(clear ? "Clearing Varisift tags\n\n" : "Reading the ACE file " + path + "\n") +
                                 "Error while reading the ace file:in " + path +
                                 (line > 0 ? "line " + std::to_string(line) : std::string()) + ": " + message + "\n" +
                                 kTerminating;
    ASSERT_GE(run.err.size(), expected.size()) << when << "\n" << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - expected.size()), expected) << when;
    EXPECT_EQ(run.out, "") << when;
    EXPECT_EQ(Snapshot(demo.root), before) << when;
  }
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
      // Nothing, one byte, inside the AS line, after it.
      {"AS 3", 0, 0, "unexpected EOF"},
      {"AS 3", 1, 1, "expecting `AS' line"},
      {"AS 3", 2, 1, "unexpected EOF in the `AS' line"},
      {"AS 3", 5, 1, "unexpected EOF in the `AS' line"},
      {"AS 3", 8, 1, "unexpected EOF after 0 of the 3 contigs of the AS line"},
      {"CO ampA", 60, 4, "unexpected EOF in contig `ampA' after 0 of its 10 reads"},
      {"AF ampA_ind3_1_F", 0, 36, "unexpected EOF in contig `ampA' after 0 of its 10 reads"},
      // Inside the first read's RD line, before its counts.
      {"RD ampA_ind1_1_F", 8, 44, "unexpected EOF in the `RD' line of read `ampA_'"},
      {"RD ampA_ind1_1_F", 16, 44, "unexpected EOF in the `RD' line of read `ampA_ind1_1_F'"},
      // Inside the first read's bases: at a line end and within a line.
      {"RD ampA_ind1_1_F", 25 + 51, 45, "unexpected EOF in read `ampA_ind1_1_F' after 50 of its 420 bases"},
      {"RD ampA_ind1_1_F", 25 + 51 + 24, 46, "unexpected EOF in read `ampA_ind1_1_F' after 74 of its 420 bases"},
      {"CO ampB", 0, 183, "unexpected EOF after 1 of the 3 contigs of the AS line"},
      {"CO ampB", 1, 184, "unexpected EOF after 1 of the 3 contigs of the AS line"},
      {"CO ampC", 11, 351, "unexpected EOF in the `CO' line of contig `ampC'"},
      {"RD ampB_ind1_2_F", 25 + 51 + 4, 238, "unexpected EOF in read `ampB_ind1_2_F' after 54 of its 380 bases"},
      {"RD ampC_ind2_1_F", 0, 401, "unexpected EOF in contig `ampC' after 2 of its 6 reads"},
      {"RD ampC_ind3_2_R", 0, 431, "unexpected EOF in contig `ampC' after 5 of its 6 reads"},
      {"RD ampC_ind3_2_R", 25 + 3 * 51 - 1, 435, "unexpected EOF in read `ampC_ind3_2_R' after 150 of its 241 bases"},
      // Inside the last read's DS line, up to the word after its PHD file's
      // name: the name may be cut.
      {"DS CHROMAT_FILE: ampC_ind3_2_R", 2, 440, "unexpected EOF in the `DS' line of read `ampC_ind3_2_R'"},
      {"DS CHROMAT_FILE: ampC_ind3_2_R", 20, 440, "unexpected EOF in the `DS' line of read `ampC_ind3_2_R'"},
      {"DS CHROMAT_FILE: ampC_ind3_2_R", 45, 440, "unexpected EOF in the `DS' line of read `ampC_ind3_2_R'"},
      {"DS CHROMAT_FILE: ampC_ind3_2_R", 61, 440, "unexpected EOF in the `DS' line of read `ampC_ind3_2_R'"},
      // Inside the first word of the DS line.
      {"DS CHROMAT_FILE: ampC_ind3_2_R", 1, 440, "unexpected EOF in the `D' line"},
  };
  for (const Case& c : cases)
    ExpectRefused(CutAt(ace, c.anchor, c.delta), c.line, c.message,
                  std::string(c.anchor) + " +" + std::to_string(c.delta));
  // Whole files without an AS line, or with one that gives no numbers.
  ExpectRefused(ace.substr(ace.find("CO ampA")), 1, "expecting `AS' line", "no AS line");
  ExpectRefused("AS x y" + ace.substr(ace.find('\n')), 1, "invalid `AS' line", "AS x y");
}

// Tag blocks after the example's reads whose lines begin with "RD" and "CO":
// the whole file runs and -clear leaves it as it is; cut inside a block,
// after any of its lines or within one, also within its opening word, it is
// refused.
TEST(DamagedFiles, AceFileCutInsideATagBlockIsRefused) {
  const std::string ace = testkit::ReadFile(kDemo + "/" + kAceName);
  ASSERT_EQ(std::count(ace.begin(), ace.end(), '\n'), 441);
  const std::string tags =
      "CT{\n"                                      // line 442
      "ampA comment consed 10 12 261221:120000\n"
      "COMMENT{\n"
      "RD ampA_ind1_1_F 420 looks fine\n"          // 445
      "CO ampA 500 10 3 U was the old header\n"
      "C}\n"
      "}\n"                                        // 448
      "\n"
      "WA{\n"                                      // 450
      "notes consed 261221:120000\n"
      "RD ampA_ind1_1_F 420\n"
      "}\n";
  {
    DemoCopy demo;
    testkit::WriteFile(demo.Path(kAceName), ace + tags);
    const testkit::RunResult run = demo.Run({"-update", "off"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("ampC"), std::string::npos);
    const testkit::RunResult clear = demo.Run({"-clear"});
    EXPECT_EQ(clear.status, 0) << clear.err;
    EXPECT_EQ(testkit::ReadFile(demo.Path(kAceName)), ace + tags);
  }
  struct Case {
    std::size_t lines;  // of the tags kept, whole
    std::size_t bytes;  // of the next line kept
    const char* message;
  } cases[] = {
      {0, 2, "unexpected EOF in the `CT' line"},
      {1, 0, "unexpected EOF in the `CT{' block of line 442"},
      {2, 0, "unexpected EOF in the `CT{' block of line 442"},
      {3, 0, "unexpected EOF in the comment of the `CT{' block of line 442"},
      {3, 18, "unexpected EOF in the comment of the `CT{' block of line 442"},
      {5, 0, "unexpected EOF in the comment of the `CT{' block of line 442"},
      {6, 0, "unexpected EOF in the `CT{' block of line 442"},
      {8, 1, "unexpected EOF in the `W' line"},
      {9, 0, "unexpected EOF in the `WA{' block of line 450"},
      {11, 0, "unexpected EOF in the `WA{' block of line 450"},
  };
  for (const Case& c : cases) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < c.lines; ++i) end = tags.find('\n', end) + 1;
    ExpectRefused(ace + tags.substr(0, end + c.bytes), 441 + static_cast<long>(c.lines) + (c.bytes > 0 ? 1 : 0),
                  c.message, std::to_string(c.lines) + " tag lines +" + std::to_string(c.bytes));
  }
}

// The whole file passes, and so does a file cut after its last read (the
// last line without its line end) or inside its last DS line past the word
// after the PHD file's name: nothing that its AS, CO and RD lines count, and
// no part of a PHD file's name, is missing.
TEST(DamagedFiles, WholeAceFileIsRead) {
  const std::string ace = testkit::ReadFile(kDemo + "/" + kAceName);
  for (const std::string& text :
       {ace, ace.substr(0, ace.size() - 1), CutAt(ace, "DS CHROMAT_FILE: ampC_ind3_2_R", 64)}) {
    DemoCopy demo;
    testkit::WriteFile(demo.Path(kAceName), text);
    const testkit::RunResult run = demo.Run({"-update", "off"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Unable to open"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("ampC"), std::string::npos);
  }
}

// A POLY file without a peak line: empty, blank lines only, its header alone.
TEST(DamagedFiles, EmptyPolyFileIsRefusedAndNothingIsWritten) {
  const std::string header = testkit::ReadFile(kDemo + "/poly_dir/ampB_ind2_1_F.poly").substr(0, 24);
  ASSERT_EQ(header, "ampB_ind2_1_F 1 1 1 1 1\n");
  for (const std::string& poly : {std::string(), std::string("\n\n"), header, header + "\n"}) {
    DemoCopy demo;
    const std::string path = demo.Path("poly_dir/ampB_ind2_1_F.poly");
    testkit::WriteFile(path, poly);
    const std::map<std::string, std::string> before = Snapshot(demo.root);
    const testkit::RunResult run = demo.Run({});
    EXPECT_EQ(run.status, 1) << run.err;
    const long lines = static_cast<long>(std::count(poly.begin(), poly.end(), '\n'));
    const std::string expected = "ERROR: invalid POLY file " + path + "ERROR: invalid poly file " + path + ", line " +
                                 std::to_string(lines) + kTerminating;
    ASSERT_GE(run.err.size(), expected.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - expected.size()), expected);
    EXPECT_EQ(Snapshot(demo.root), before);
  }
}

// A POLY file whose lines end before its read's last base, cut at a line end
// or within a line (an unended last line is not read), is read with a
// warning that names it and the bases without a line; the run goes on.
TEST(DamagedFiles, PolyFileEndingBeforeTheLastBaseIsWarnedAbout) {
  const std::string poly = testkit::ReadFile(kDemo + "/poly_dir/ampA_ind1_1_F.poly");
  ASSERT_EQ(std::count(poly.begin(), poly.end(), '\n'), 421);  // the header and a line per base
  std::size_t end = 0;
  for (int i = 0; i < 1 + 140; ++i) end = poly.find('\n', end) + 1;
  for (const std::size_t cut : {end, end + 10}) {
    DemoCopy demo;
    const std::string path = demo.Path("poly_dir/ampA_ind1_1_F.poly");
    testkit::WriteFile(path, poly.substr(0, cut));
    const testkit::RunResult run = demo.Run({"-update", "off"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string warning =
        "Warning: POLY file " + path + " ends before the last base of its read: 280 bases have no line\n";
    const std::size_t at = run.err.find(warning);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Warning: POLY", at + 1), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("END_MESSAGE"), std::string::npos);
  }
  // The whole example gives no such warning.
  DemoCopy demo;
  EXPECT_EQ(demo.Run({"-update", "off"}).err.find("Warning: POLY"), std::string::npos);
}

}  // namespace
