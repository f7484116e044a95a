// The text report's header, command-line block and footer, from runs of the
// program on a project whose ACE file has no contig.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testkit.h"

namespace {

// Every test runs the real program in a new temporary project, so a file written by one test, such
// as .varisiftrc, cannot affect another. The tests compare either the whole output or the option
// lines that CommandLine cuts out of it.
class ReportHeader : public ::testing::Test {
 protected:
  ReportHeader() {
    // The ACE header line gives the numbers of contigs and reads, both 0, so the report consists
    // of its frame, header and command-line block alone.
    testkit::WriteFile(dir / "edit_dir/empty.ace", "AS 0 0\n");
    testkit::MakeDirs(dir / "phd_dir");
    testkit::MakeDirs(dir / "poly_dir");
    testkit::MakeDirs(dir / "home");
  }

  // HOME points to an empty directory, which keeps the settings of the user who runs the tests out
  // of the result. The added "-update off" comes last, so an option given without a value, such as
  // "-rank", is followed by another option and takes its default. The expected blocks do not show
  // -update.
  testkit::RunResult Run(std::vector<std::string> args) {
    args.push_back("-update");
    args.push_back("off");
    return testkit::Run(VARISIFT_BIN, args, dir.path(),
                        {{"HOME", dir / "home"}, {"PWD", dir.path()}});
  }

  // The option lines of the report's command-line block, with the project
  // directory written as <dir>.
  std::string CommandLine(const std::vector<std::string>& args) {
    const testkit::RunResult result = Run(args);
    // An ASSERT cannot be used in a function that returns a value. The run goes on after a
    // failure, and the "missing: " text below then fails the caller's comparison and shows the
    // output.
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string begin = "BEGIN_COMMAND_LINE\n";
    // The leading line end belongs to the marker, so the returned block has no line end after its
    // last option.
    const std::string end = "\nEND_COMMAND_LINE\n";
    const size_t from = result.out.find(begin);
    const size_t to = result.out.find(end);
    if (from == std::string::npos || to == std::string::npos) return "missing: " + result.out;
    std::string block = result.out.substr(from + begin.size(), to - from - begin.size());
    // Each search starts from the beginning again; the loop ends because "<dir>" does not contain
    // the path it replaces.
    for (size_t at; (at = block.find(dir.path())) != std::string::npos;) {
      block.replace(at, dir.path().size(), "<dir>");
    }
    return block;
  }

  testkit::TempDir dir;
};

TEST_F(ReportHeader, WholeReportOfAnAceFileWithoutContigs) {
  const testkit::RunResult result = Run({});
  EXPECT_EQ(result.status, 0) << result.err;
  // Only text that differs between builds or runs is masked. The patterns stop at the line end, so
  // the next line stays, and the second starts after "VARISIFT_", which is why that prefix is
  // still in the expected text.
  std::string report = testkit::Mask(result.out, {"Build [^\n]*", "THUMBPRINT   [0-9]+",
                                                  "TIME                  [^\n]*"});
  for (size_t at; (at = report.find(dir.path())) != std::string::npos;) {
    report.replace(at, dir.path().size(), "<dir>");
  }
  EXPECT_EQ(report,
            "BEGIN_MESSAGE\n"
            "\n"
            "BEGIN_HEADER\n"
            "---------------------------------------------------------\n"
            "VARISIFT Version 6.15    <masked>\n"
            "---------------------------------------------------------\n"
            "VARISIFT_<masked>\n"
            "<masked>\n"
            "CURRENT_DIRECTORY     <dir>/\n"
            "END_HEADER\n"
            "\n"
            "BEGIN_COMMAND_LINE\n"
            " -dir      <dir>/\n"
            " -ace      empty.ace\n"
            " -score    70\n"
            " -quality  25\n"
            " -window   20\n"
            " -tag      genotype\n"
            "END_COMMAND_LINE\n"
            "END_MESSAGE\n");
}

// Mask returns its input unchanged when nothing matches, so a result that differs from the output
// proves that the pattern was found. The line ends in the patterns make each one cover a whole
// line.
TEST_F(ReportHeader, HeaderFieldsHaveTheirOwnFormats) {
  const testkit::RunResult result = Run({});
  EXPECT_TRUE(testkit::Mask(result.out, {"\nVARISIFT_THUMBPRINT   [0-9]{9,}\n"}, "\n#\n") !=
              result.out)
      << result.out;
  // The default date format: day/month/two-digit year and the time.
  EXPECT_TRUE(testkit::Mask(result.out,
                            {"\nTIME                  [0-9]{2}/[0-9]{2}/[0-9]{2} "
                             "[0-9]{2}:[0-9]{2}:[0-9]{2}\n"},
                            "\n#\n") != result.out)
      << result.out;
}

// The file's quality 30 replaces the default 25, and RC_FILE becomes the last line of the header.
TEST_F(ReportHeader, RunControlFileIsNamed) {
  testkit::WriteFile(dir / ".varisiftrc", "flag -quality 30\n");
  const testkit::RunResult result = Run({});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\nRC_FILE               "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(".varisiftrc\nEND_HEADER\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\n -quality  30\n"), std::string::npos) << result.out;
}

// Each case changes as little as possible against the default block. A rank takes the place of the
// -score line, "-snp het" adds no line while "-snp off" does, and -indel brings -iscore with it.
// Fractions differ: -score keeps 42.5, but -iscore 85.7 shows as 85.
TEST_F(ReportHeader, OptionLinesAndTheirConditions) {
  const std::string fixed = " -dir      <dir>/\n -ace      empty.ace\n";
  // There is no line end after the last option, as in the result of CommandLine, so the cases put
  // one before each line they add.
  const std::string limits = " -quality  25\n -window   20\n -tag      genotype";
  const struct {
    std::vector<std::string> args;
    std::string lines;
  } cases[] = {
      {{"-rank", "3"}, fixed + " -rank     3\n" + limits},
      {{"-rank"}, fixed + " -rank     4\n" + limits},
      {{"-score", "42.5"}, fixed + " -score    42.5\n" + limits},
      {{"-snp", "het"}, fixed + " -score    70\n" + limits},
      {{"-snp", "off"}, fixed + " -snp      off\n -score    70\n" + limits},
      {{"-tag", "rank"}, fixed + " -score    70\n -quality  25\n -window   20\n -tag      rank"},
      {{"-source", "2", "5"}, fixed + " -score    70\n" + limits + "\n -source   2 5"},
      {{"-source", "/."}, fixed + " -score    70\n" + limits + "\n -source   /."},
      {{"-indel"}, fixed + " -score    70\n" + limits + "\n -indel    30\n -iscore   80"},
      {{"-indel", "12", "-iscore", "85.7"},
       fixed + " -score    70\n" + limits + "\n -indel    12\n -iscore   85"},
      {{"-group", "_F$"}, fixed + " -score    70\n" + limits + "\n -group    _F$"},
      {{"-ref"}, fixed + " -score    70\n" + limits + "\n -ref      .REF"},
      {{"-refcomp", "REFX"}, fixed + " -score    70\n" + limits + "\n -refcomp  REFX"},
      {{"-ms", "x", "-lomem", "off"},
       fixed + " -score    70\n" + limits + "\n -lomem    off\n -ms       x"},
      {{"-ms"}, fixed + " -score    70\n" + limits + "\n -ms       on"},
      {{"-flanking", "5", "-keep", "-verbosity", "1", "-block", "-SAMPLE"},
       fixed + " -score    70\n" + limits},
  };
  for (const auto& c : cases) {
    // The joined arguments appear in the failure message, since all cases share one check.
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(CommandLine(c.args), c.lines) << "arguments: " << joined;
  }
}

// The arguments are given in nearly the reverse of the printed order, which shows that the report
// fixes the order itself. -refcomp and -nav have no value here and print their defaults.
TEST_F(ReportHeader, AllConditionalLinesInTheirOrder) {
  EXPECT_EQ(CommandLine({"-ms", "x", "-nav", "-lomem", "off", "-refcomp", "-group", "_F",
                         "-idat", "-indel", "-source", "/_", "-snp", "off", "-rank", "2"}),
            " -dir      <dir>/\n"
            " -ace      empty.ace\n"
            " -snp      off\n"
            " -rank     2\n"
            " -quality  25\n"
            " -window   20\n"
            " -tag      genotype\n"
            " -source   /_\n"
            " -indel    30\n"
            " -iscore   80\n"
            " -idat\n"
            " -group    _F\n"
            " -refcomp  .REF\n"
            " -nav      varisift.nav\n"
            " -lomem    off\n"
            " -ms       x");
}

// A report that cannot be written completely must not end like a complete
// one: the run fails with a message and status 1.
TEST_F(ReportHeader, WriteErrorEndsTheRun) {
  // The standard output is a file of the test's own that may not grow: every
  // write to it fails (SIGXFSZ ignored, so the write returns an error).
  const testkit::RunResult result = testkit::Run(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 0; exec " + std::string(VARISIFT_BIN) + " -update off >report.out"},
      dir.path(), {{"HOME", dir / "home"}, {"PWD", dir.path()}});
  // Because of exec the program replaces the shell, so this is the program's own status. The
  // ignored signal stays ignored across exec; otherwise the signal would end the program before it
  // could report the error.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("ERROR: cannot write the report to the standard output\n"),
            std::string::npos)
      << result.err;
}

}  // namespace
