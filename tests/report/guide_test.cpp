// The user guide (docs/guide.md) stays true to the program: its example
// .varisiftrc file works as the guide says, the lists it gives (block
// names, the options the command-line block and -help leave out) are the
// program's own, and the messages, file names, tag types, defaults and exit
// statuses it quotes are the ones the programs give.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_runs.h"
#include "support/testkit.h"

namespace {

std::string Guide() {
  return testkit::ReadFile(std::string(TEST_SOURCE_DIR) + "/../docs/guide.md");
}

// The indented lines after "An example:" in the guide.
std::string ExampleRcFile() {
  std::istringstream guide(Guide());
  std::string line, example;
  bool inExample = false;
  while (std::getline(guide, line)) {
    if (line == "An example:") {
      inExample = true;
    } else if (inExample && line.compare(0, 4, "    ") == 0) {
      example += line.substr(4) + '\n';
    } else if (inExample && !example.empty()) {
      break;
    }
  }
  return example;
}

// The guide's text with every run of blanks and line ends read as one blank.
std::string GuideText() {
  std::string text;
  for (const char c : Guide()) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || text.empty() || text.back() != ' ') text += blank ? ' ' : c;
  }
  return text;
}

// Fails the running test unless the guide holds `statement` (blanks and line
// ends read as in GuideText).
void ExpectGuideSays(const std::string& statement) {
  EXPECT_NE(GuideText().find(statement), std::string::npos) << "the guide lacks: " << statement;
}

// The words in backticks of the guide's text between `from` and the next
// `to` (line ends read as blanks); the test fails when either is missing.
std::vector<std::string> QuotedWords(const std::string& from, const std::string& to) {
  const std::string text = GuideText();
  const size_t start = text.find(from);
  const size_t end = start == std::string::npos ? start : text.find(to, start + from.size());
  EXPECT_NE(end, std::string::npos) << "the guide lacks \"" << from << "\" ... \"" << to << "\"";
  std::vector<std::string> words;
  if (end == std::string::npos) return words;
  for (size_t open = text.find('`', start); open < end; open = text.find('`', open + 1)) {
    const size_t close = text.find('`', open + 1);
    words.push_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return words;
}

// The names of the BEGIN_ lines inside the contig blocks of a text report.
std::multiset<std::string> ContigBlocks(const std::string& report) {
  std::multiset<std::string> names;
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 6, "BEGIN_") != 0) continue;
    const std::string name = line.substr(6);
    if (name != "MESSAGE" && name != "HEADER" && name != "COMMAND_LINE" && name != "CONTIG") {
      names.insert(name);
    }
  }
  return names;
}

// The command-line block of a text report.
std::string CommandLineBlock(const std::string& report) {
  const size_t start = report.find("BEGIN_COMMAND_LINE\n");
  const size_t end = report.find("END_COMMAND_LINE\n");
  if (start == std::string::npos || end == std::string::npos) return "";
  return report.substr(start, end - start);
}

TEST(Guide, ExampleRcFileGivesTheSettingsItDescribes) {
  const std::string rc = ExampleRcFile();
  ASSERT_NE(rc.find("flag -source /_"), std::string::npos) << rc;
  testkit::TempDir dir;
  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/../../examples/demo.fixture");
  testkit::WriteFile(project + "/.varisiftrc", rc);
  const testkit::RunResult run = reportruns::RunVarisift(dir, project, {});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Loading options from " + project + "/.varisiftrc\n"), std::string::npos)
      << run.err;
  // The report goes to edit_dir/report.txt with the -source and -ms settings.
  EXPECT_EQ(run.out, "");
  const std::string report = testkit::ReadFile(project + "/edit_dir/report.txt");
  EXPECT_NE(report.find("RC_FILE               " + project + "/.varisiftrc\n"), std::string::npos);
  EXPECT_NE(report.find("\n -source   /_\n -ms       on\nEND_COMMAND_LINE\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\nBEGIN_MICROSATELLITE\n"), std::string::npos);
}

// The block names the guide lists are every block of the report, taken in any
// case; INDEL stands for both indel blocks, which come only with -indel, as
// MICROSATELLITE comes only with -ms.
TEST(Guide, BlockNamesAreTheReportsBlocks) {
  const std::vector<std::string> names = QuotedWords("the names are", "in any case");
  ASSERT_FALSE(names.empty());
  std::multiset<std::string> expected;
  std::vector<std::string> off = {"-block"};
  for (const std::string& name : names) {
    if (name == "INDEL") {
      expected.insert({"INDELPOLY", "INDELGENOTYPE"});
    } else {
      expected.insert(name);
    }
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    off.push_back("-" + lower);
  }
  testkit::TempDir dir;
  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/fixtures/tagged.fixture");
  const std::vector<std::string> all = {"-source", "/_", "-indel", "-ms"};

  testkit::RunResult run = reportruns::RunVarisift(dir, project, all);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.compare(0, 14, "BEGIN_MESSAGE\n"), 0) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - 12), "END_MESSAGE\n");
  EXPECT_EQ(ContigBlocks(run.out), expected);

  // Without -indel and -ms those three blocks are absent, the others there.
  run = reportruns::RunVarisift(dir, project, {"-source", "/_"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::multiset<std::string> plain = expected;
  for (const char* name : {"INDELPOLY", "INDELGENOTYPE", "MICROSATELLITE"}) plain.erase(name);
  EXPECT_EQ(ContigBlocks(run.out), plain);

  // Every name in lower case leaves its block out; +NAME puts one back.
  std::vector<std::string> args = all;
  args.insert(args.end(), off.begin(), off.end());
  args.push_back("+Poly");
  run = reportruns::RunVarisift(dir, project, args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ContigBlocks(run.out), std::multiset<std::string>{"POLY"});

  // A name after -block is a block name, even -indel.
  run = reportruns::RunVarisift(dir, project, {"-source", "/_", "-block", "-INDEL", "-indel"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("Searching for indel sites"), std::string::npos) << run.err;

  // The indel blocks have no names of their own.
  for (const std::string name : {"-INDELPOLY", "-INDELGENOTYPE"}) {
    run = reportruns::RunVarisift(dir, project, {"-block", name});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ERROR in COMMAND LINE : invalid flag " + name + "\n"),
              std::string::npos)
        << run.err;
  }
}

// The options the guide says the command-line block leaves out change nothing
// in it; -nav and -snp off are shown.
TEST(Guide, CommandLineBlockLeavesOutWhatTheGuideSays) {
  const std::vector<std::string> left = QuotedWords("that are in force. It leaves out", "settings.");
  const std::map<std::string, std::vector<std::string>> settings = {
      {"-flanking", {"-flanking", "5"}}, {"-update", {"-update", "off"}},
      {"-keep", {"-keep"}},              {"-md", {"-md", "9", "9"}},
      {"-inav", {"-inav"}},              {"-output", {"-output", "report.txt"}},
      {"-block", {"-block", "-SAMPLE"}}, {"-verbosity", {"-verbosity", "1"}},
      {"-snp", {"-snp", "het"}}};
  std::vector<std::string> args = {"-source", "/_"};
  for (const std::string& option : left) {
    const auto found = settings.find(option);
    ASSERT_NE(found, settings.end()) << "the guide names " << option;
    args.insert(args.end(), found->second.begin(), found->second.end());
  }
  testkit::TempDir dir;
  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/../../examples/demo.fixture");
  const testkit::RunResult plain = reportruns::RunVarisift(dir, project, {"-source", "/_"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const testkit::RunResult run = reportruns::RunVarisift(dir, project, args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string block = CommandLineBlock(plain.out);
  EXPECT_NE(block, "");
  EXPECT_EQ(CommandLineBlock(testkit::ReadFile(project + "/edit_dir/report.txt")), block);

  const testkit::RunResult shown =
      reportruns::RunVarisift(dir, project, {"-source", "/_", "-nav", "-snp", "off"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("\n -snp      off\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\n -nav      varisift.nav\n"), std::string::npos) << shown.out;
}

// -help writes to the standard error and lists none of the options the guide
// names; its -indel row and footnote read as the guide quotes them, while
// -indel alone means 30, a number up to 50 is taken and a larger one lowered
// to 50; -rank alone means -rank 4.
TEST(Guide, HelpAndIndelLengthAreAsTheGuideSays) {
  testkit::TempDir dir;
  const testkit::RunResult help =
      testkit::Run(VARISIFT_BIN, {"-help"}, dir.path(), {{"HOME", dir.path()}});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "");
  EXPECT_NE(help.err.find(" -indel "), std::string::npos) << help.err;
  ExpectGuideSays("Its `-indel` row says \"1 - 30\" and its footnote \"default 15\"");
  EXPECT_NE(help.err.find(" ** 1 - 30 "), std::string::npos) << help.err;
  EXPECT_NE(help.err.find("(default 15)"), std::string::npos) << help.err;
  ExpectGuideSays("`-indel` alone means 30, any number from 1 to 50 is taken, and a larger one is "
                  "lowered to 50");
  ExpectGuideSays("(`-rank` alone means `-rank 4`)");
  const std::vector<std::string> unlisted = QuotedWords("It lists none of", "(the last two");
  EXPECT_EQ(unlisted.size(), 4u);
  for (const std::string& option : unlisted) {
    EXPECT_EQ(help.err.find(" " + option + " "), std::string::npos) << option;
  }

  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/../../examples/demo.fixture");
  const struct {
    std::vector<std::string> args;
    const char* shown;
  } cases[] = {{{"-indel"}, "\n -indel    30\n"},
               {{"-indel", "40"}, "\n -indel    40\n"},
               {{"-indel", "60"}, "\n -indel    50\n"},
               {{"-rank"}, "\n -rank     4\n"}};
  for (const auto& c : cases) {
    const testkit::RunResult run = reportruns::RunVarisift(dir, project, c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << CommandLineBlock(run.out);
  }
}

// chromaprep passes over the chromatograms fauxtrace writes, which hold no
// quality values, with the guide's warning on the standard output and status 0.
TEST(Guide, ChromaprepSkipsWhatFauxtraceWrites) {
  testkit::TempDir dir;
  for (const char* sub : {"chromat_dir", "phd_dir", "poly_dir"}) testkit::MakeDirs(dir / sub);
  testkit::WriteFile(dir / "reads.fa", ">r1\n" + std::string(30, 'A') + std::string(30, 'C') +
                                           std::string(30, 'G') + std::string(30, 'T') + "\n");
  const testkit::RunResult made = testkit::Run(FAUXTRACE_BIN, {"reads.fa"}, dir.path(),
                                               {{"HOME", dir.path()}, {"PWD", dir.path()}});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(testkit::ListDir(dir / "chromat_dir"), std::vector<std::string>{"r1.scf"});
  ASSERT_EQ(std::remove((dir / "phd_dir/r1.phd.1").c_str()), 0);
  ASSERT_EQ(std::remove((dir / "poly_dir/r1.poly").c_str()), 0);

  const testkit::RunResult run = testkit::Run(CHROMAPREP_BIN, {}, dir.path(),
                                              {{"HOME", dir.path()}, {"PWD", dir.path()}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Warning: missing quality values in trace file " + dir.path() +
                         "/chromat_dir/r1.scf - skipping.\n"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(testkit::ListDir(dir / "phd_dir").empty());
  EXPECT_TRUE(testkit::ListDir(dir / "poly_dir").empty());
}

// fauxtrace names its files after the first word of each FASTA header: the
// chromatogram NAME.scf, or NAME without an ending in ABIF, and with -r the
// reference read NAME.REF, with no POLY file.
TEST(Guide, FauxtraceNamesItsFilesAsTheGuideSays) {
  ExpectGuideSays("the chromatogram `NAME.scf` (with `-abi` an ABIF chromatogram `NAME`, without an "
                  "ending) into `chromat_dir/`, `NAME.phd.1` into `phd_dir/` and `NAME.poly` into "
                  "`poly_dir/`");
  ExpectGuideSays("`NAME.REF.scf` (`NAME.REF` with `-abi`) and `NAME.REF.phd.1`, and writes no POLY "
                  "file");
  const struct {
    std::vector<std::string> args;
    const char* chromatogram;
    const char* phd;
    const char* poly;  // "" for none
  } cases[] = {{{}, "r1.scf", "r1.phd.1", "r1.poly"},
               {{"-abi"}, "r1", "r1.phd.1", "r1.poly"},
               {{"-r"}, "r1.REF.scf", "r1.REF.phd.1", ""},
               {{"-r", "-abi"}, "r1.REF", "r1.REF.phd.1", ""}};
  for (const auto& c : cases) {
    testkit::TempDir dir;
    for (const char* sub : {"chromat_dir", "phd_dir", "poly_dir"}) testkit::MakeDirs(dir / sub);
    testkit::WriteFile(dir / "reads.fa", ">r1 first read\n" + std::string(40, 'A') +
                                             std::string(40, 'C') + "\n>r2\n" +
                                             std::string(80, 'G') + "\n");
    std::vector<std::string> args = {"reads.fa"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const testkit::RunResult run =
        testkit::Run(FAUXTRACE_BIN, args, dir.path(), {{"HOME", dir.path()}, {"PWD", dir.path()}});
    ASSERT_EQ(run.status, 0) << run.err;
    const bool both = c.poly[0] != '\0';
    std::vector<std::string> chromatograms = {c.chromatogram}, phds = {c.phd}, polys;
    if (both) {
      chromatograms.push_back(std::string(c.chromatogram).replace(0, 2, "r2"));
      phds.push_back(std::string(c.phd).replace(0, 2, "r2"));
      polys = {c.poly, std::string(c.poly).replace(0, 2, "r2")};
    }
    EXPECT_EQ(testkit::ListDir(dir / "chromat_dir"), chromatograms) << c.chromatogram;
    EXPECT_EQ(testkit::ListDir(dir / "phd_dir"), phds) << c.chromatogram;
    EXPECT_EQ(testkit::ListDir(dir / "poly_dir"), polys) << c.chromatogram;
  }
}

// chromaprep takes the names of a -list file inside chromat_dir/, takes only
// a lower-case .gz for gzipped (also with -nostrip), and without gunzip on
// the PATH names the unpacked file; every such case ends with status 0.
TEST(Guide, ChromaprepNamesAsTheGuideSays) {
  const std::string shared = testkit::SharedData();
  if (shared.empty()) GTEST_SKIP() << "shared data folder absent";
  ExpectGuideSays("each name taken inside `chromat_dir/`: `A12_F.ab1`, not `chromat_dir/A12_F.ab1`");
  ExpectGuideSays("(`-nostrip` still takes `.gz` off: `A12_F.ab1.gz` gives `A12_F.ab1.phd.1`)");
  ExpectGuideSays("Only a name ending in `.gz` in lower case is taken for a gzipped chromatogram "
                  "(`A12_F.ab1.GZ` is an invalid trace file)");
  ExpectGuideSays("without it each gzipped file gets \"ERROR: invalid trace file …/A12_F.ab1 - "
                  "skipping.\", which names the unpacked file and says nothing of `gunzip`");
  testkit::TempDir dir;
  for (const char* sub : {"chromat_dir", "phd_dir", "poly_dir", "bin"}) testkit::MakeDirs(dir / sub);
  const std::string trace =
      testkit::ReadFile(shared + "/projects/achlo/chromat_dir/Achl_ACHLO006-09_1_F.ab1");
  ASSERT_FALSE(trace.empty());
  testkit::WriteFile(dir / "chromat_dir/a.ab1", trace);
  const testkit::RunResult zipped =
      testkit::Run("/bin/gzip", {"-n", "-c", dir / "chromat_dir/a.ab1"}, dir.path());
  ASSERT_EQ(zipped.status, 0) << zipped.err;
  testkit::WriteFile(dir / "chromat_dir/b.ab1.gz", zipped.out);
  testkit::WriteFile(dir / "chromat_dir/c.ab1.GZ", zipped.out);
  const std::map<std::string, std::string> env = {{"HOME", dir.path()}, {"PWD", dir.path()}};
  const std::string invalid = "ERROR: invalid trace file " + dir / "chromat_dir/";

  testkit::WriteFile(dir / "list.txt", "a.ab1\nmissing.ab1\nchromat_dir/a.ab1\n");
  testkit::RunResult run = testkit::Run(CHROMAPREP_BIN, {"-list", "list.txt"}, dir.path(), env);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(invalid + "missing.ab1 - skipping.\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(invalid + "chromat_dir/a.ab1 - skipping.\n"), std::string::npos) << run.err;
  EXPECT_EQ(testkit::ListDir(dir / "phd_dir"), std::vector<std::string>{"a.phd.1"});

  // A PATH that holds no gunzip.
  std::map<std::string, std::string> noGunzip = env;
  noGunzip["PATH"] = dir / "bin";
  run = testkit::Run(CHROMAPREP_BIN, {}, dir.path(), noGunzip);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(invalid + "b.ab1 - skipping.\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("gunzip"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("gunzip"), std::string::npos) << run.out;

  run = testkit::Run(CHROMAPREP_BIN, {"-nostrip"}, dir.path(), env);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(invalid + "c.ab1.GZ - skipping.\n"), std::string::npos) << run.err;
  EXPECT_EQ(testkit::ListDir(dir / "phd_dir"),
            (std::vector<std::string>{"a.ab1.phd.1", "a.phd.1", "b.ab1.phd.1"}));
}

// The words of the line that begins with `name` in the first block
// BEGIN_`block` of a text report.
std::vector<std::string> LineWords(const std::string& report, const std::string& block,
                                   const std::string& name) {
  std::vector<std::string> words;
  const size_t start = report.find("\nBEGIN_" + block + "\n");
  if (start == std::string::npos) return words;
  const size_t end = report.find("\nEND_" + block + "\n", start);
  std::istringstream lines(report.substr(start, end - start));
  std::string line, word;
  while (std::getline(lines, line)) {
    if (line.compare(0, name.size() + 1, name + " ") != 0) continue;
    std::istringstream split(line);
    while (split >> word) words.push_back(word);
    break;
  }
  return words;
}

// A read without its PHD or POLY file is left out with its SAMPLE line kept;
// a DS line without a PHD file name is named by the directory, a read with no
// DS line and an empty PHD or POLY file stop the run with status 1.
TEST(Guide, ReadsWithoutTheirFilesAreAsTheGuideSays) {
  ExpectGuideSays("The read still has a SAMPLE line in the report, `NAME 1 0 0` (a reverse read "
                  "shows its length in the ACE file as its last base: `NAME 1 420 0` for a read of "
                  "420 bases)");
  ExpectGuideSays("gets \"Unable to open file …/phd_dir/ - skipping.\", naming only the directory");
  ExpectGuideSays("stops the run with \"ERROR: no DS line with a PHD file name for sequence NAME in "
                  "ACE file …\" and status 1");
  ExpectGuideSays("an empty PHD file (\"ERROR: invalid PHD file …\"), which stops `-clear` too; - a "
                  "POLY file without a peak line, empty or its header line alone (\"ERROR: invalid "
                  "POLY file …\").");
  const std::string fixture = reportruns::kReportTests + "/../../examples/demo.fixture";
  {
    testkit::TempDir dir;
    const std::string project = reportruns::Generate(dir, fixture);
    ASSERT_EQ(std::remove((project + "/phd_dir/ampA_ind1_1_F.phd.1").c_str()), 0);
    ASSERT_EQ(std::remove((project + "/poly_dir/ampA_ind2_2_R.poly").c_str()), 0);
    std::string ace = testkit::ReadFile(project + "/edit_dir/demo.ace.1");
    ace = reportruns::ReplaceAll(ace, "PHD_FILE: ampB_ind2_1_F.phd.1 ", "");
    testkit::WriteFile(project + "/edit_dir/demo.ace.1", ace);
    const testkit::RunResult run = reportruns::RunVarisift(dir, project, {"-source", "/_"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string missing : {"/phd_dir/ampA_ind1_1_F.phd.1", "/poly_dir/ampA_ind2_2_R.poly",
                                      "/phd_dir/"}) {
      EXPECT_NE(run.err.find("Unable to open file " + project + missing + " - skipping.\n"),
                std::string::npos)
          << run.err;
    }
    EXPECT_EQ(LineWords(run.out, "SAMPLE", "ampA_ind1_1_F"),
              (std::vector<std::string>{"ampA_ind1_1_F", "1", "0", "0"}));
    EXPECT_EQ(LineWords(run.out, "SAMPLE", "ampA_ind2_2_R"),
              (std::vector<std::string>{"ampA_ind2_2_R", "1", "420", "0"}));
  }
  const struct {
    const char* file;  // emptied, or the read whose DS line goes
    const char* message;
    bool stopsClear;
  } stops[] = {{"/phd_dir/ampB_ind2_1_F.phd.1", "ERROR: invalid PHD file ", true},
               {"/poly_dir/ampB_ind2_1_F.poly", "ERROR: invalid POLY file ", false},
               {"ampA_ind1_2_R", "ERROR: no DS line with a PHD file name for sequence ", false}};
  for (const auto& c : stops) {
    testkit::TempDir dir;
    const std::string project = reportruns::Generate(dir, fixture);
    std::string expected = c.message;
    if (c.file[0] == '/') {
      testkit::WriteFile(project + c.file, "");
      expected += project + c.file;
    } else {
      std::string ace = testkit::ReadFile(project + "/edit_dir/demo.ace.1");
      const size_t ds = ace.find("DS CHROMAT_FILE: " + std::string(c.file) + " ");
      ASSERT_NE(ds, std::string::npos);
      ace.erase(ds, ace.find('\n', ds) + 1 - ds);
      testkit::WriteFile(project + "/edit_dir/demo.ace.1", ace);
      expected += std::string(c.file) + " in ACE file " + project + "/edit_dir/demo.ace.1\n";
    }
    testkit::RunResult run = reportruns::RunVarisift(dir, project, {"-source", "/_"});
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    if (c.stopsClear) {
      run = reportruns::RunVarisift(dir, project, {"-clear"});
      EXPECT_EQ(run.status, 1) << c.file;
      EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    }
  }
}

// The type of the PHD read tag at `position` (a read position), with
// " / " and its comment when it has one.
std::string ReadTagAt(const std::string& phdFile, int position) {
  const std::string phd = testkit::ReadFile(phdFile);
  const std::string at = "UNPADDED_READ_POS: " + std::to_string(position) + " " +
                         std::to_string(position) + "\n";
  const size_t found = phd.find(at);
  if (found == std::string::npos) return "";
  const size_t type = phd.rfind("TYPE: ", found);
  const size_t end = phd.find("END_TAG\n", found);
  std::string tag = phd.substr(type + 6, phd.find('\n', type) - type - 6);
  const size_t comment = phd.find("BEGIN_COMMENT\n", found);
  if (comment < end) {
    const size_t text = comment + 14;
    tag += " / " + phd.substr(text, phd.find("\nEND_COMMENT", text) - text);
  }
  return tag;
}

// The genotype read tags: named in the consensus strand's bases, "minor
// allele" on a homozygote for the less common allele, and with -tag r the
// heterozygote's tag named by its rank with the genotype as comment.
TEST(Guide, GenotypeTagsAreAsTheGuideSays) {
  ExpectGuideSays("`homozygoteGG`, with the comment \"minor allele\" when G is the site's less "
                  "common allele");
  ExpectGuideSays("(with `-tag r` a heterozygote's tag is `variSiftRankN`, N the rank of its genotype "
                  "score, with the comment \"genotype AG\")");
  const struct {
    std::vector<std::string> args;
    const char* heterozygote;
  } cases[] = {{{"-source", "/_"}, "heterozygoteAG / 99"},
               {{"-source", "/_", "-tag", "r"}, "variSiftRank1 / genotype AG"}};
  for (const auto& c : cases) {
    testkit::TempDir dir;
    const std::string project =
        reportruns::Generate(dir, reportruns::kReportTests + "/../../examples/demo.fixture");
    testkit::MakeDirs(dir / "home");
    const testkit::RunResult run =
        testkit::Run(VARISIFT_BIN, c.args, project, {{"HOME", dir / "home"}, {"PWD", project}});
    ASSERT_EQ(run.status, 0) << run.err;
    // At 150 of ampA three individuals carry G, two A; at 300 ind1 is AG.
    const std::string phd = project + "/phd_dir/";
    EXPECT_EQ(ReadTagAt(phd + "ampA_ind1_1_F.phd.1", 150), "homozygoteGG");
    EXPECT_EQ(ReadTagAt(phd + "ampA_ind1_2_R.phd.1", 271), "homozygoteGG");
    EXPECT_EQ(ReadTagAt(phd + "ampA_ind2_1_F.phd.1", 150), "homozygoteAA / minor allele");
    EXPECT_EQ(ReadTagAt(phd + "ampA_ind2_1_F.phd.1", 300), "homozygoteAA");
    EXPECT_EQ(ReadTagAt(phd + "ampA_ind1_1_F.phd.1", 300), c.heterozygote);
  }
}

// SIGINT and SIGTERM end a run with "Caught signal N" and status N, also as
// a shell sees it; SIGHUP and SIGPIPE end it by the signal, without a word.
TEST(Guide, StopSignalsEndTheRunAsTheGuideSays) {
  ExpectGuideSays("varisift prints \"Caught signal 2\" or \"Caught signal 15\" and ends with status 2 "
                  "or 15: a shell shows 2 or 15, not 130 or 143");
  ExpectGuideSays("A closed terminal (SIGHUP) or pipe (SIGPIPE) ends it by the signal, without a "
                  "message.");
  testkit::TempDir dir;
  testkit::MakeDirs(dir / "home");
  ASSERT_EQ(mkfifo((dir / "rc.fifo").c_str(), 0600), 0);
  // Each run waits on its settings file, a FIFO that the shell holds open
  // and never writes, and gets the signal once its banner (printed after
  // the handlers are set) has begun.
  std::string script = "exec 3<>rc.fifo\n";
  for (const std::string name : {"INT", "TERM", "HUP", "PIPE"}) {
    script += "\"$VARISIFT\" -rcfile rc.fifo >out." + name + " 2>err." + name + " & p=$!\n" +
              "while [ ! -s err." + name + " ]; do :; done\nkill -s " + name + " $p\nwait $p\necho " +
              name + " $?\n";
  }
  const testkit::RunResult shell = testkit::Run(
      "/bin/sh", {"-c", script}, dir.path(), {{"HOME", dir / "home"}, {"VARISIFT", VARISIFT_BIN}});
  EXPECT_EQ(shell.out, "INT 2\nTERM 15\nHUP 129\nPIPE 141\n") << shell.err;
  EXPECT_NE(testkit::ReadFile(dir / "err.INT").find("\nCaught signal 2\n"), std::string::npos);
  EXPECT_NE(testkit::ReadFile(dir / "err.TERM").find("\nCaught signal 15\n"), std::string::npos);
  for (const char* name : {"HUP", "PIPE"}) {
    EXPECT_EQ(testkit::ReadFile(dir / ("err." + std::string(name))).find("Caught"),
              std::string::npos)
        << name;
  }
}

// The settings file is looked for in the directory varisift starts in, not
// in the -dir project; the example holds an empty one; a $VARISIFT_PATH
// without the file stops the run.
TEST(Guide, SettingsFilesAreFoundAsTheGuideSays) {
  ExpectGuideSays("The current directory is the one varisift is started in, not the project named "
                  "with `-dir`. `examples/demo` holds an empty `.varisiftrc`");
  ExpectGuideSays("a directory without one, or the name of the file itself, stops the run with "
                  "\"ERROR: $VARISIFT_PATH is set, but I cannot open the .varisiftrc file:\" and "
                  "status 1");
  EXPECT_EQ(testkit::ReadFile(reportruns::kReportTests + "/../../examples/demo/.varisiftrc"), "");
  testkit::TempDir dir;
  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/../../examples/demo.fixture");
  const std::string home = dir / "home";
  testkit::WriteFile(home + "/.varisiftrc", "flag -ms\n");
  testkit::MakeDirs(dir / "elsewhere");
  const std::vector<std::string> args = {"-dir", project, "-update", "off"};
  const struct {
    std::string cwd;
    std::string searchPath;  // "" for none
    int status;
    std::string message;
  } cases[] = {
      {dir / "elsewhere", "", 0, "Loading options from " + home + "/.varisiftrc\n"},
      {project, "", 0, "Loading options from " + project + "/.varisiftrc\n"},
      {dir / "elsewhere", dir / "elsewhere", 1,
       "ERROR: $VARISIFT_PATH is set, but I cannot open the .varisiftrc file:\n" + dir /
           "elsewhere/.varisiftrc\n"},
      {dir / "elsewhere", home + "/.varisiftrc", 1,
       "ERROR: $VARISIFT_PATH is set, but I cannot open the .varisiftrc file:\n" + home +
           "/.varisiftrc/.varisiftrc\n"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> env = {{"HOME", home}, {"PWD", c.cwd}};
    // The home directory's file would be found first.
    if (!c.searchPath.empty()) env = {{"HOME", dir / "elsewhere"}, {"PWD", c.cwd},
                                      {"VARISIFT_PATH", c.searchPath}};
    const testkit::RunResult run = testkit::Run(VARISIFT_BIN, args, c.cwd, env);
    EXPECT_EQ(run.status, c.status) << c.cwd << " " << c.searchPath;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// What the report counts: only the reads' good-quality parts (the first four
// columns of the example count 0 until -quality and -window come down), only
// the reads -group keeps, and -inav alone writes a navigation file with its
// title only.
TEST(Guide, WhatTheReportCountsIsAsTheGuideSays) {
  ExpectGuideSays("On the example, columns 1 to 4 of each contig are covered by every read but lie "
                  "before every read's good-quality part: they are `NNNN` in the rebuilt consensus "
                  "and count 0 in COVERAGE; `-quality 5 -window 5` brings them back.");
  ExpectGuideSays("A contig with no matching read is left out of the report with \"warning: contig "
                  "\\`NAME' contains no reads - skipping.\"");
  ExpectGuideSays("`-inav` without `-indel` searches no indels: `indel.nav` then holds only its "
                  "`TITLE:` line.");
  testkit::TempDir dir;
  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/../../examples/demo.fixture");
  // A tag to genotype the fifth column of ampA, whose left flank reaches the start.
  testkit::WriteFile(project + "/.varisiftrc", "columntag snpcheck\n");
  testkit::WriteFile(project + "/edit_dir/demo.ace.1",
                     testkit::ReadFile(project + "/edit_dir/demo.ace.1") +
                         "\nCT{\nampA snpcheck test 5 5 270101:000000\n}\n");
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> coverage, site;
  } cases[] = {{{}, {"1", "4", "0"}, {"5", "------NNNN", "A", "A", "CGTCACTCAA", "0"}},
               {{"-quality", "5", "-window", "5"}, {"1", "420", "5"},
                {"5", "------ACGC", "A", "A", "CGTCACTCAA", "0"}}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-source", "/_", "-inav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const testkit::RunResult run = reportruns::RunVarisift(dir, project, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LineWords(run.out, "COVERAGE", "1"), c.coverage);
    EXPECT_EQ(LineWords(run.out, "POLY", "5"), c.site);
    const std::string nav = testkit::ReadFile(project + "/edit_dir/indel.nav");
    EXPECT_EQ(nav.compare(0, 7, "TITLE: "), 0) << nav;
    EXPECT_EQ(nav.find('\n'), nav.size() - 1) << nav;
  }

  const testkit::RunResult group =
      reportruns::RunVarisift(dir, project, {"-source", "/_", "-group", "^ampA_ind[15]"});
  ASSERT_EQ(group.status, 0) << group.err;
  for (const char* contig : {"ampB", "ampC"}) {
    EXPECT_NE(group.err.find(std::string("warning: contig `") + contig +
                             "' contains no reads - skipping.\n"),
              std::string::npos)
        << group.err;
  }
  EXPECT_EQ(ContigBlocks(group.out).count("SAMPLE"), 1u);
  const size_t sample = group.out.find("BEGIN_SAMPLE\n");
  EXPECT_EQ(group.out.substr(sample, group.out.find("END_SAMPLE", sample) - sample).find("ind2"),
            std::string::npos);
  EXPECT_EQ(LineWords(group.out, "SAMPLE", "ampA_ind5_2_R").size(), 4u);
}

// A tag of a columntag or columnindeltag type counts at its first column:
// a site further inside it gets no COLUMNGENOTYPE or COLUMNINDEL lines.
TEST(Guide, TaggedColumnsCountAtTheTagsFirstColumn) {
  ExpectGuideSays("A `columntag` or `columnindeltag` consensus tag counts at its first column only");
  testkit::TempDir dir;
  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/fixtures/tagged.fixture");
  // Padded columns 145-152 and 148-153 (unpadded 144-151 and 147-152) hold
  // the site at 149.
  std::string ace = testkit::ReadFile(project + "/edit_dir/tagged.ace.1");
  ace = reportruns::ReplaceAll(ace, "locA snpcheck fixture 80 80", "locA snpcheck fixture 145 152");
  ace = reportruns::ReplaceAll(ace, "locA indelcheck fixture 120 122",
                               "locA indelcheck fixture 148 153");
  testkit::WriteFile(project + "/edit_dir/tagged.ace.1", ace);
  const testkit::RunResult run = reportruns::RunVarisift(dir, project, {"-source", "/_"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The first word of each line of a block.
  const auto positions = [&](const std::string& block) {
    const size_t start = run.out.find("\nBEGIN_" + block + "\n");
    if (start == std::string::npos) return std::set<std::string>{};
    std::istringstream lines(run.out.substr(start + block.size() + 8));
    std::string line;
    std::set<std::string> firsts;
    while (std::getline(lines, line) && line != "END_" + block) {
      firsts.insert(line.substr(0, line.find(' ')));
    }
    return firsts;
  };
  EXPECT_EQ(positions("POLY"), (std::set<std::string>{"144", "147", "149", "249"}));
  EXPECT_EQ(positions("GENOTYPE"), (std::set<std::string>{"149", "249"}));
  EXPECT_EQ(positions("COLUMNGENOTYPE"), std::set<std::string>{"144"});
  EXPECT_EQ(positions("COLUMNINDEL"), std::set<std::string>{"147"});
  EXPECT_EQ(LineWords(run.out, "POLYINDEL", "147"),
            (std::vector<std::string>{"147", "AACTATTATC", "GGATGA", "TGACGTCAAT", "possible",
                                      "indel"}));
}

// -ms lists the repeats and changes no score; -ms x lowers a site inside a
// repeat to the limit, shown as the limit itself.
TEST(Guide, RepeatsChangeScoresOnlyWithMsX) {
  ExpectGuideSays("it changes no score. `-ms x` does the same and also lowers the score of a site "
                  "inside a repeat to the limit: such a site shows the limit itself (70 by default; "
                  "with `-rank N`, rank N).");
  testkit::TempDir dir;
  // The tagged project with a heterozygote inside its repeat (columns 200-215).
  std::string description = testkit::ReadFile(reportruns::kReportTests + "/fixtures/tagged.fixture");
  description = reportruns::ReplaceAll(description, "het 250 C\n", "het 250 C\nhet 206 G\n");
  testkit::WriteFile(dir / "repeat.fixture", description);
  const std::string project = reportruns::Generate(dir, dir / "repeat.fixture");
  const struct {
    std::vector<std::string> args;
    const char* shown;
  } cases[] = {{{}, "98"},          {{"-ms"}, "98"},         {{"-ms", "x"}, "70"},
               {{"-ms", "x", "-rank"}, "4"}, {{"-ms", "x", "-rank", "3"}, "3"}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-source", "/_"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const testkit::RunResult run = reportruns::RunVarisift(dir, project, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> site = LineWords(run.out, "POLY", "205");
    ASSERT_EQ(site.size(), 6u) << run.out;
    EXPECT_EQ(site.back(), c.shown) << args.back();
  }
}

// A report name that is a project file, or with -keep the backup name of
// one, is refused before anything is written.
TEST(Guide, ReportNamesOfProjectFilesAreRefused) {
  ExpectGuideSays("is refused before anything is written, with status 1 and a message such as "
                  "\"ERROR: cannot write the report to \\`…/demo.ace.1.bak': it is the backup of "
                  "the ACE file\".");
  testkit::TempDir dir;
  const std::string project =
      reportruns::Generate(dir, reportruns::kReportTests + "/../../examples/demo.fixture");
  const std::string ace = testkit::ReadFile(project + "/edit_dir/demo.ace.1");
  testkit::MakeDirs(dir / "home");
  const struct {
    std::vector<std::string> args;
    std::string name, why;
  } cases[] = {
      {{"-output", "demo.ace.1"}, "edit_dir/demo.ace.1", "the ACE file"},
      {{"-keep", "-output", "demo.ace.1.bak"}, "edit_dir/demo.ace.1.bak",
       "the backup of the ACE file"},
      {{"-output", "poly_dir/ampA_ind1_1_F.poly"}, "poly_dir/ampA_ind1_1_F.poly",
       "a file of the POLY directory"},
      {{"-keep", "-output", "phd_dir/ampA_ind1_1_F.phd.1.bak"}, "phd_dir/ampA_ind1_1_F.phd.1.bak",
       "the backup of a file of the PHD directory"}};
  for (const auto& c : cases) {
    const testkit::RunResult run =
        testkit::Run(VARISIFT_BIN, c.args, project, {{"HOME", dir / "home"}, {"PWD", project}});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.err.find("ERROR: cannot write the report to `" + project + "/" + c.name +
                           "': it is " + c.why + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(testkit::ReadFile(project + "/edit_dir/demo.ace.1"), ace);
    EXPECT_EQ(testkit::ListDir(project + "/edit_dir"), std::vector<std::string>{"demo.ace.1"});
  }
}

// A cut ACE file and an AS line without its numbers stop a run and -clear in
// the same words; a POLY file cut short is read with a warning, and its
// read's bases past the cut give no site.
TEST(Guide, DamagedFilesAreAsTheGuideSays) {
  ExpectGuideSays("These files are refused: the run stops with status 1 and a message naming the "
                  "file, and `-clear` refuses the same ACE files with the same words:");
  ExpectGuideSays("The message begins \"Error while reading the ace file:\" with the file and line, "
                  "then says where the file ends: \"unexpected EOF in read \\`NAME' after 129 of "
                  "its 241 bases\", \"unexpected EOF in the \\`CT{' block of line N\", \"unexpected "
                  "EOF in the \\`DS' line of read \\`NAME'\" and the like; - an ACE file whose `AS` "
                  "line lacks its two numbers (\"invalid \\`AS' line\");");
  ExpectGuideSays("\"Warning: POLY file … ends before the last base of its read: N bases have no "
                  "line\", and the run goes on");
  ExpectGuideSays("with the example's `poly_dir/ampA_ind1_1_F.poly` cut to its first third, the site "
                  "at 300 of ampA is gone");
  const std::string fixture = reportruns::kReportTests + "/../../examples/demo.fixture";
  // Where the damaged ACE file ends.
  enum AceCut { kTagBlock, kAsLine, kDsLine, kRead };
  const struct {
    AceCut cut;
    std::string message;
  } aces[] = {{kTagBlock, "unexpected EOF in the `CT{' block of line "},
              {kAsLine, "line 1: invalid `AS' line\n"},
              {kDsLine, "unexpected EOF in the `DS' line of read `ampC_ind3_2_R'\n"},
              {kRead, "unexpected EOF in read `ampC_ind3_2_R' after 129 of its 241 bases\n"}};
  for (const auto& c : aces) {
    testkit::TempDir dir;
    const std::string project = reportruns::Generate(dir, fixture);
    const std::string path = project + "/edit_dir/demo.ace.1";
    std::string ace = testkit::ReadFile(path);
    std::string message = c.message;
    if (c.cut == kTagBlock) {
      // A consensus tag whose block ends with the file.
      const long lines = std::count(ace.begin(), ace.end(), '\n');
      ace += "\nCT{\nampC comment me 5 5 270101:000000\n";
      message = "line " + std::to_string(lines + 3) + ": " + message + std::to_string(lines + 2) + "\n";
    } else if (c.cut == kAsLine) {
      ace.replace(0, ace.find('\n'), "AS x y");
    } else if (c.cut == kDsLine) {
      // The file ends inside the PHD file's name of the last read's DS line.
      ace.erase(ace.rfind("PHD_FILE: ") + 15);
      message = "line " + std::to_string(std::count(ace.begin(), ace.end(), '\n') + 1) + ": " + message;
    } else {
      // The file ends after the 129th base of the last read.
      const size_t read = ace.find("RD ampC_ind3_2_R 241 0 0\n");
      ASSERT_NE(read, std::string::npos);
      size_t cut = read + 25;
      for (int taken = 0; taken < 129; ++cut) taken += ace[cut] != '\n';
      ace.erase(cut);
      message = "line " + std::to_string(std::count(ace.begin(), ace.end(), '\n') + 1) + ": " + message;
    }
    testkit::WriteFile(path, ace);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-source", "/_"}, std::vector<std::string>{"-clear"}}) {
      const testkit::RunResult run = reportruns::RunVarisift(dir, project, args);
      EXPECT_EQ(run.status, 1) << c.message << " " << args[0];
      EXPECT_NE(run.err.find("Error while reading the ace file:in " + path + message),
                std::string::npos)
          << args[0] << ": " << run.err;
      EXPECT_EQ(testkit::ReadFile(path), ace) << c.message;
    }
  }

  testkit::TempDir dir;
  const std::string project = reportruns::Generate(dir, fixture);
  const std::string poly = project + "/poly_dir/ampA_ind1_1_F.poly";
  std::string text = testkit::ReadFile(poly);
  const long lines = std::count(text.begin(), text.end(), '\n');
  size_t end = 0;
  for (long kept = 0; kept < lines / 3; ++kept) end = text.find('\n', end) + 1;
  text.erase(end);
  testkit::WriteFile(poly, text);
  const testkit::RunResult run = reportruns::RunVarisift(dir, project, {"-source", "/_"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Warning: POLY file " + poly + " ends before the last base of its read: "),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(LineWords(run.out, "POLY", "150").empty());
  EXPECT_TRUE(LineWords(run.out, "POLY", "300").empty()) << run.out;
}

}  // namespace
