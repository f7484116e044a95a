// Black-box tests of fauxtrace's command line: usage, version, option errors.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fauxtrace/faux_project.h"
#include "support/file_size_limit.h"
#include "support/testkit.h"

namespace {

// Runs the fauxtrace binary as a child process in a scratch project directory and judges it from
// outside: exit status, text on standard output and standard error, and the files left behind.
// Fixed messages are compared whole, so the blank lines in the usage text count too, while texts
// that vary with time, build or system are matched by pattern, prefix or masking. The later tests
// disturb a run with a file size limit, closed streams or signals and then look at the project's
// files.
const char kUsage[] =
    "\nUsage:\n"
    "fauxtrace [filename] [arguments]\n"
    "\n"
    "  [filename]  is the file containing sequences in FASTA format.\n"
    "  [arguments] can be one or more of the following:\n"
    "     -q [number]  to set the quality value for the phd file\n"
    "     -r [string]  write a reference phd file; [string] is optional\n"
    "     -abi         write the chromat file in ABI format.\n"
    "\n"
    "fauxtrace -h (or --help)     print this help message\n"
    "fauxtrace -v (or --version)  print the version\n"
    "\n";

TEST(FauxtraceCli, UsageAndVersion) {
  fauxexpect::Project p;
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Asking for help gives status 0, but a run without arguments prints the same text with status
  // 1. The extra "x" shows that arguments after --help do not turn it into an error.
  for (const Case& c : std::vector<Case>{{{}, 1}, {{"-h"}, 0}, {{"-help"}, 0}, {{"--help", "x"}, 0}}) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const testkit::RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, kUsage);
    EXPECT_EQ(r.out, "");
  }
  // The build stamp differs between builds, so only its form is checked; the day may be padded
  // with a blank, as __DATE__ does.
  const std::regex version(
      "\nfauxtrace Version 6\\.15 \\([A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\)\n\n");
  for (const char* arg : {"-v", "-version", "--version"}) {
    SCOPED_TRACE(arg);
    const testkit::RunResult r = p.Run({arg});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.err, version)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Files() lists plain files only, so the three output directories do not count here.
  EXPECT_EQ(p.Files(), std::vector<std::string>{});
}

TEST(FauxtraceCli, ErrorsEndTheRunWithStatusOneAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The first argument is taken as the file name whatever it looks like: in "-q 20 seqs.fa" the
  // complaint is about 20, not -q. The last case names a directory that exists, which must fail
  // like a missing file.
  const std::vector<Case> cases = {
      {{"seqs.fa", "-q", "60"}, "\nERROR: quality value must be from 0 to 59.\n\n"},
      {{"seqs.fa", "-q", "-1"}, "\nERROR: quality value must be from 0 to 59.\n\n"},
      {{"seqs.fa", "-q", "99999999999"}, "\nERROR: quality value must be from 0 to 59.\n\n"},
      {{"seqs.fa", "-q", "x1"}, "\nERROR: invalid quality value x1\n\n"},
      {{"seqs.fa", "-q", "5x"}, "\nERROR: invalid quality value 5x\n\n"},
      {{"seqs.fa", "-q"}, "\nERROR: invalid quality value \n\n"},
      {{"-q", "20", "seqs.fa"}, "\nERROR: invalid command line argument 20\n\n"},
      {{"seqs.fa", "-abi", "-x"}, "\nERROR: invalid command line argument -x\n\n"},
      {{"seqs.fa", "-h"}, "\nERROR: invalid command line argument -h\n\n"},
      {{"missing.fa"}, "\nERROR: can not open file missing.fa\n"},
      {{"phd_dir"}, "\nERROR: can not open file phd_dir\n"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += " " + a;
    SCOPED_TRACE(label);
    // A new project for each case keeps files left by one case from showing up in the next.
    fauxexpect::Project p;
    testkit::WriteFile(p / "seqs.fa", ">s1\nACGT\n");
    const testkit::RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(p.Files(), std::vector<std::string>{"seqs.fa"});
  }
}

TEST(FauxtraceCli, AFileSizeLimitIsReportedAsAFailedWrite) {
  fauxexpect::Project p;
  // 400 letters give 12 * 400 + 12 = 4812 samples, so the SCF file needs 128 + 8 * 4812 = 38624
  // bytes, far above the limit of 1024.
  testkit::WriteFile(p / "seqs.fa", ">s1\n" + std::string(400, 'A') + "\n");
  testkit::RunResult r;
  {
    FileSizeLimit limit(1024, FileSizeLimit::KeepSignal);  // the program must ignore the signal itself
    r = p.Run({"seqs.fa"});
  }
  EXPECT_EQ(r.status, 1);
  // Only the start of the message is compared; the text after the colon is left open.
  EXPECT_NE(r.err.find("\nERROR: can not write file " + p.path() + "/chromat_dir/s1.scf: "),
            std::string::npos)
      << r.err;
  for (const std::string& file : p.Files()) EXPECT_EQ(file.find("tmp"), std::string::npos) << file;
}

// Started with standard streams closed (as after `2>&-`), fauxtrace writes
// the same files as with them open, and none of its messages into them.
TEST(FauxtraceCli, ClosedStandardStreamsTakeNoneOfItsFiles) {
  // The TIME lines are masked because the compared runs may fall in different seconds.
  auto written = [](const fauxexpect::Project& p) {
    std::map<std::string, std::string> texts;
    for (const std::string& file : p.Files()) texts[file] = testkit::Mask(testkit::ReadFile(p / file), {"TIME: [^\n]*"});
    return texts;
  };
  const std::string fasta = ">s1\n" + std::string(60, 'A') + std::string(60, 'C') + "\n>s2\n" + std::string(90, 'G') + "\n";
  fauxexpect::Project open;
  testkit::WriteFile(open / "seqs.fa", fasta);
  ASSERT_EQ(open.Run({"seqs.fa", "-r"}).status, 0);
  // A newly opened file gets the lowest free descriptor, so with 2 closed an output file could
  // become descriptor 2 and receive the error messages.
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{2}, {1}, {0, 1}, {0, 1, 2}}) {
    fauxexpect::Project p;
    testkit::WriteFile(p / "seqs.fa", fasta);
    const testkit::RunResult r =
        testkit::RunWithClosed(closed, FAUXTRACE_BIN, {"seqs.fa", "-r"}, p.path(), {{"PWD", p.path()}});
    EXPECT_EQ(r.status, 0) << closed.size() << r.err;
    EXPECT_EQ(written(p), written(open)) << closed.size();
  }
}

// fauxtrace stopped by a signal at moments of a long run: it ends by the
// signal and leaves none of its hidden temporary files.
TEST(FauxtraceCli, AStoppedRunLeavesNoTemporaryFile) {
  fauxexpect::Project p;
  std::string fasta;
  for (int i = 0; i < 400; ++i) {
    fasta += ">s" + std::to_string(i) + "\n";
    for (int j = 0; j < 700; ++j) fasta += "ACGT"[(i * 7 + j * j + j / 3) % 4];
    fasta += "\n";
  }
  testkit::WriteFile(p / "seqs.fa", fasta);
  // An undisturbed run is timed first, to place the signals below within the length of a run.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(p.Run({"seqs.fa"}).status, 0);
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::string pwd = "PWD=" + p.path();  // fauxtrace writes where PWD says
  char* const envp[] = {const_cast<char*>(pwd.c_str()), nullptr};
  int stopped = 0;
  for (int i = 1; i <= 8; ++i) {
    const int signalNumber = i % 2 == 0 ? SIGTERM : SIGINT;
    const pid_t pid = fork();
    if (pid == 0) {
      // Files() will list this file as well, so its name must not contain "tmp".
      const std::string messages = p / "messages";  // a file of the test's own
      freopen(messages.c_str(), "w", stderr);
      freopen(messages.c_str(), "a", stdout);
      // The child leaves by _exit, so it does not run the test program's exit handlers or flush
      // its copied buffers. Status 126 or 127 then fails the assertion on the exit status below.
      if (chdir(p.path().c_str()) != 0) _exit(126);
      execle(FAUXTRACE_BIN, FAUXTRACE_BIN, "seqs.fa", static_cast<char*>(nullptr), envp);
      _exit(127);
    }
    // The signals come after 10 % to 80 % of the measured time.
    usleep(static_cast<useconds_t>(length.count() * i / 10));
    // A child that has already ended stays a zombie until waitpid, so its process number is still
    // valid here.
    kill(pid, signalNumber);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A run may finish with status 0 before the signal arrives; otherwise it must die of that very
    // signal, and an ordinary exit with an error status fails.
    ASSERT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == signalNumber) << i;
    stopped += !WIFEXITED(status);
    int temporary = 0;
    for (const std::string& file : p.Files()) temporary += file.find("tmp") != std::string::npos;
    EXPECT_EQ(temporary, 0) << i;
  }
  // If every run had finished before its signal, the loop would have shown nothing about stopped
  // runs.
  EXPECT_GT(stopped, 0);
}

}  // namespace
