#include "tools/chromaprep/gunzip.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace Chromaprep {

bool Gunzip(const std::string& path, int outFd) {
  const std::string arg = (!path.empty() && path[0] == '-') ? "./" + path : path;
  // Everything the child needs is prepared before fork: after it, the child only
  // makes system calls that are safe there.
  char program[] = "gunzip";
  char toStdout[] = "-c";
  char force[] = "-f";
  std::string argCopy = arg;
  char* argv[] = {program, toStdout, force, &argCopy[0], nullptr};

  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The parent's handlers would remove the parent's temporary files.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction previous;
      if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
        signal(signalNumber, SIG_DFL);
      }
    }
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(outFd, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    execvp(program, argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace Chromaprep
