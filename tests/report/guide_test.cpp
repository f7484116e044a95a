// The user guide (docs/guide.md) stays true to the program: its example
// .varisiftrc file works as the guide says, and the lists it gives (block
// names, the options the command-line block and -help leave out) are the
// program's own.
#include <gtest/gtest.h>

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

// The words in backticks of the guide's text between `from` and the next
// `to` (line ends read as blanks); the test fails when either is missing.
std::vector<std::string> QuotedWords(const std::string& from, const std::string& to) {
  std::string text = Guide();
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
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
// names; -indel alone means 30 and a number above 50 is lowered to 50.
TEST(Guide, HelpAndIndelLengthAreAsTheGuideSays) {
  testkit::TempDir dir;
  const testkit::RunResult help =
      testkit::Run(VARISIFT_BIN, {"-help"}, dir.path(), {{"HOME", dir.path()}});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, "");
  EXPECT_NE(help.err.find(" -indel "), std::string::npos) << help.err;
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
  } cases[] = {{{"-indel"}, "\n -indel    30\n"}, {{"-indel", "60"}, "\n -indel    50\n"}};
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

}  // namespace
