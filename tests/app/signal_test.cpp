// Signals during a run: the program is held inside the run by a run-control
// file that is a FIFO nobody writes to, or by a standard error pipe that
// nobody reads, then gets the signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/testkit.h"

namespace {

struct Outcome {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string err;
};

// Starts varisift with -rcfile naming a FIFO, waits until the start banner
// has been printed, sends `signalNumber` and collects the rest.
Outcome RunAndSignal(int signalNumber) {
  testkit::TempDir tmp;
  const std::string fifo = tmp / "rc.fifo";
  Outcome outcome;
  if (mkfifo(fifo.c_str(), 0600) != 0) {
    ADD_FAILURE() << "mkfifo failed";
    return outcome;
  }
  int errPipe[2];
  if (pipe(errPipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return outcome;
  }
  const std::string pwd = "PWD=" + tmp.path();
  const std::string home = "HOME=" + tmp.path();
  const std::string searchPath = "VARISIFT_PATH=";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    close(errPipe[1]);
    // Standard input and output: an empty file of the test's own.
    const int quiet = open((tmp / "child.out").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    dup2(quiet, 0);
    dup2(quiet, 1);
    if (chdir(tmp.path().c_str()) != 0) _exit(126);
    char* argv[] = {const_cast<char*>(VARISIFT_BIN), const_cast<char*>("-rcfile"),
                    const_cast<char*>(fifo.c_str()), nullptr};
    char* envp[] = {const_cast<char*>(pwd.c_str()), const_cast<char*>(home.c_str()),
                    const_cast<char*>(searchPath.c_str()), nullptr};
    execve(VARISIFT_BIN, argv, envp);
    _exit(127);
  }
  close(errPipe[1]);
  const std::string banner =
      "\nVARISIFT  Version 6.15\n--------------------------------------------------------------\n";
  char buffer[4096];
  while (outcome.err.size() < banner.size()) {
    ssize_t n = read(errPipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.err.append(buffer, static_cast<size_t>(n));
  }
  kill(pid, signalNumber);
  for (;;) {
    // A program that ignored the signal would wait on the FIFO for ever.
    pollfd ready = {errPipe[0], POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) {
      ADD_FAILURE() << "no end after signal " << signalNumber;
      kill(pid, SIGKILL);
      break;
    }
    ssize_t n = read(errPipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.err.append(buffer, static_cast<size_t>(n));
  }
  close(errPipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  return outcome;
}

const std::string kBanner =
    "\nVARISIFT  Version 6.15\n--------------------------------------------------------------\n";

TEST(Signals, InterruptAndTerminationEndWithTheSignalNumber) {
  for (int signalNumber : {SIGINT, SIGTERM}) {
    Outcome outcome = RunAndSignal(signalNumber);
    EXPECT_EQ(outcome.exitStatus, signalNumber);
    EXPECT_EQ(outcome.err, kBanner + "\nCaught signal " + std::to_string(signalNumber) + "\n");
  }
}

TEST(Signals, CrashesPrintTheBanner) {
  const std::string crash =
      "\n--------------------------------------------------------------------"
      "\n A critical error has occurred.                                     "
      "\n--------------------------------------------------------------------\n\n";
  for (int signalNumber : {SIGSEGV, SIGBUS}) {
    Outcome outcome = RunAndSignal(signalNumber);
    EXPECT_EQ(outcome.exitStatus, signalNumber);
    EXPECT_EQ(outcome.err, kBanner + crash);
  }
}

// The run's temporary files in a project directory.
int TemporaryFiles(const std::string& dir) {
  int count = 0;
  for (const std::string& name : testkit::ListDir(dir)) count += name.find("temp") != std::string::npos;
  return count;
}

// A termination request ends the run at once even while its standard error
// is a full pipe that nobody reads: the temporary files go, and the message
// is left out rather than waited for.
TEST(Signals, AFullStandardErrorPipeDoesNotHoldTheEnd) {
  testkit::TempDir dir;
  // A small first contig, whose reads' PHD rewrites wait for the end of the
  // run, and a large second one, whose per-read lines fill the pipe.
  std::string description = "seed 5\nproject demo\n";
  for (const char* contig : {"ctg1", "ctg2"}) {
    description += std::string("contig ") + contig +
                   "\nconsensus ACGTTGCAGGCTAGCTAGGATCCGATCGATCGGCTAAGCTTAGCCGATCGATGCATGCAAGCTTGACCTAGGCATGCAA"
                   "TCGGATCCTAGCTAGCTACGATCGTAGCTAGGCTAAGCT\n";
    const char* reads = contig[3] == '1' ? " reads 5 5\n" : " reads 150 150\n";
    for (const char* individual : {"a", "b", "c", "d"}) description += std::string("individual ") + individual + "\n" + reads;
  }
  testkit::WriteFile(dir / "fixture.txt", description);
  const std::string project = dir / "project";
  ASSERT_EQ(testkit::Run(FIXTURE_BIN, {dir / "fixture.txt", project}, dir.path()).status, 0);
  const std::string out = dir / "report.txt";

  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    close(errPipe[1]);
    const int report = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(report, 1);
    if (chdir(project.c_str()) != 0) _exit(126);
    const char* argv[] = {VARISIFT_BIN, "-source", "/_", "-indel", "30", "-verbosity", "2", nullptr};
    char* envp[] = {nullptr};
    execve(VARISIFT_BIN, const_cast<char**>(argv), envp);
    _exit(127);
  }
  close(errPipe[1]);
#ifdef F_GETPIPE_SZ
  const int capacity = fcntl(errPipe[0], F_GETPIPE_SZ);
#else
  const int capacity = 65536;
#endif
  // Held: the pipe stays full (short of less than a line) while the
  // program still runs.
  int held = -1;
  int last = -1;
  int status = 0;
  bool ended = false;
  for (int wait = 0; wait < 1000 && held < 10; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    int queued = 0;
    ioctl(errPipe[0], FIONREAD, &queued);
    held = queued > capacity - 4096 && queued == last ? held + 1 : 0;
    last = queued;
  }
  ASSERT_FALSE(ended) << "the run ended before its standard error was full";
  ASSERT_GT(TemporaryFiles(project + "/phd_dir"), 0) << "no rewrite was waiting when the pipe was full";
  kill(pid, SIGTERM);
  const auto sent = std::chrono::steady_clock::now();
  while (!ended && std::chrono::steady_clock::now() - sent < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  const auto took = std::chrono::steady_clock::now() - sent;
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(errPipe[0]);
  ASSERT_TRUE(ended) << "no end within 3 seconds of the signal";
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == SIGTERM) << status;
  for (const char* sub : {"/edit_dir", "/phd_dir", "/poly_dir"}) EXPECT_EQ(TemporaryFiles(project + sub), 0) << sub;
}

}  // namespace
