// Signals during a run: the program is held inside the run by a run-control
// file that is a FIFO nobody writes to, then gets the signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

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
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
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

}  // namespace
