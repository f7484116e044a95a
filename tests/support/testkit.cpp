/*
 * Starts programs with fork and execve, gathers what they write and how they end, and gives tests
 * scratch directories, file helpers and golden-file comparison. Run and RunWithClosed share
 * RunClosing, which talks to the child over three pipes in one poll loop; RunWithStreamsIn hands
 * the child open files instead and only has to wait. Many helpers report trouble as a gtest
 * failure of the running test and then return a plain value, so the caller carries on.
 * RunUnprivileged forks without execve, so its check runs in a copy of the test process and the
 * verdict comes back as an exit status.
 */
#include "testkit.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
// GCC 12 warns falsely inside <regex> when optimising with sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>

namespace testkit {

namespace {

// The argument and environment arrays of execve, over texts kept here.
struct ExecVectors {
  // argv points into the caller's program and args, which must outlive this object; envp points
  // into envText.
  ExecVectors(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env) {
    for (const auto& kv : env) envText.push_back(kv.first + "=" + kv.second);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Taken only once envText is complete: a later push_back could move the strings and leave
    // these pointers dangling.
    for (auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  std::vector<std::string> envText;
  std::vector<char*> argv, envp;
};

// Returns after both outputs have reached end of file and the child has been reaped.
RunResult RunClosing(const std::vector<int>& closed, const std::string& program,
                     const std::vector<std::string>& args, const std::string& cwd,
                     const std::map<std::string, std::string>& env, const std::string& input) {
  RunResult result;
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return result;
  }
  // Built before the fork, so the child has little to do but make system calls.
  const ExecVectors exec(program, args, env);

  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
    return result;
  }
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // The originals must go: a program still holding inPipe[1] would never see the end of its own
    // standard input.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    // Comes after the dup2 calls, which would otherwise open these descriptors again.
    for (int fd : closed) close(fd);
    // _exit leaves out the exit handlers and stdio buffers copied from the test process. A failed
    // chdir shows as status 126, a failed execve as 127.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  // With its own copies of the write ends open, the parent would never read end of file and the
  // loop below would not finish.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  // Feed the input and drain both outputs together so no pipe fills up.
  size_t written = 0;
  int inFd = inPipe[1];
  // Closing at once gives the program an immediate end of file.
  if (input.empty()) { close(inFd); inFd = -1; }
  int fds[2] = {outPipe[0], errPipe[0]};
  std::string* sinks[2] = {&result.out, &result.err};
  bool open[2] = {true, true};
  char buf[65536];
  while (open[0] || open[1]) {
    std::vector<pollfd> p;
    for (int i = 0; i < 2; ++i)
      if (open[i]) p.push_back({fds[i], POLLIN, 0});
    if (inFd >= 0) p.push_back({inFd, POLLOUT, 0});
    if (poll(p.data(), p.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (const auto& q : p) {
      // A hang-up sets revents too, even with no data left; the read below then returns 0 and that
      // stream is closed.
      if (!q.revents) continue;
      if (q.fd == inFd) {
        ssize_t n = write(inFd, input.data() + written, input.size() - written);
        if (n > 0) written += n;
        if (n < 0 || written == input.size()) { close(inFd); inFd = -1; }
        continue;
      }
      int i = q.fd == fds[0] ? 0 : 1;
      ssize_t n = read(q.fd, buf, sizeof buf);
      if (n > 0) sinks[i]->append(buf, n);
      else { close(q.fd); open[i] = false; }
    }
  }
  // A program may close both outputs before taking all its input; it needs this end of file before
  // the wait, or it could go on reading.
  if (inFd >= 0) close(inFd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // Death by signal 11, for example, gives 139.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  // A program that itself exits with 127 and writes nothing is reported in the same way.
  if (result.status == 127 && result.out.empty() && result.err.empty())
    ADD_FAILURE() << "could not start " << program;
  return result;
}

}  // namespace

RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::map<std::string, std::string>& env,
              const std::string& input) {
  return RunClosing({}, program, args, cwd, env, input);
}

RunResult RunWithClosed(const std::vector<int>& closed, const std::string& program,
                        const std::vector<std::string>& args, const std::string& cwd,
                        const std::map<std::string, std::string>& env) {
  return RunClosing(closed, program, args, cwd, env, "");
}

int RunWithStreamsIn(const std::string& outPath, const std::string& errPath, bool append,
                     const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::map<std::string, std::string>& env) {
  const int flags = O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
  const int out = open(outPath.c_str(), flags, 0666);
  // dup shares one file offset, so the two streams follow each other in the file; two separate
  // opens without O_APPEND would overwrite one another.
  const int err = errPath == outPath ? dup(out) : open(errPath.c_str(), flags, 0666);
  int in[2];
  if (out < 0 || err < 0 || pipe(in) != 0) {
    ADD_FAILURE() << "cannot open " << outPath << " or " << errPath << ": " << strerror(errno);
    return -1;
  }
  // With no write end left, the child reads end of file straight away.
  close(in[1]);
  const ExecVectors exec(program, args, env);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in[0], out, err}) close(fd);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  for (int fd : {in[0], out, err}) close(fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

static void RemoveTree(const std::string& path) {
  struct stat st;
  // lstat keeps a symbolic link from being followed: the link is unlinked and its target stays.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A test may have taken away the permissions needed to list or empty the directory.
    chmod(path.c_str(), 0700);
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        RemoveTree(path + "/" + name);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/varisift-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) ADD_FAILURE() << "mkdtemp: " << strerror(errno);
  path_ = buf.data();
}

TempDir::~TempDir() {
  if (!getenv("KEEP_TEST_DIRS")) RemoveTree(path_);
}

std::string TempDir::operator/(const std::string& relative) const { return path_ + "/" + relative; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return "";
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void MakeDirs(const std::string& path) {
  // Makes each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 avoids an empty
  // prefix for the leading slash. Results of mkdir are ignored, since existing directories are
  // normal.
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

void WriteFile(const std::string& path, const std::string& contents) {
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeDirs(path.substr(0, slash));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, so a dangling link counts as absent, while a directory counts as present.
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string SharedData() {
  struct stat st;
  if (stat(SHARED_DATA_DIR, &st) == 0 && S_ISDIR(st.st_mode)) return SHARED_DATA_DIR;
  return "";
}

// getline drops the newline, so "a\nb" and "a\nb\n" give the same lines.
static std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void ExpectMatchesGolden(const std::string& actual, const std::string& goldenPath) {
  const char* update = getenv("UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    WriteFile(goldenPath, actual);
    return;
  }
  if (!FileExists(goldenPath)) {
    ADD_FAILURE() << "missing golden file " << goldenPath << " (run with UPDATE_GOLDEN=1 to create it)";
    return;
  }
  std::string expected = ReadFile(goldenPath);
  if (expected == actual) return;
  std::vector<std::string> a = Lines(expected), b = Lines(actual);
  std::ostringstream diff;
  diff << "differs from " << goldenPath << " (- golden, + actual):\n";
  size_t i = 0, j = 0, shown = 0;
  while ((i < a.size() || j < b.size()) && shown < 40) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) { ++i; ++j; continue; }
    // Resynchronise on the nearest line that appears in both.
    size_t bi = a.size(), bj = b.size();
    // d is the number of lines skipped in both texts together, k those skipped in the golden one,
    // so the nearest match wins. Golden a, b, c against actual a, c stops at i = j = 1; d = 1, k =
    // 1 pairs the two c lines, and "-2: b" is printed. Without a match within 49 lines, bi and bj
    // stay at the ends and the rest is printed, up to the limit of 40.
    for (size_t d = 1; d < 50 && bi == a.size(); ++d)
      for (size_t k = 0; k <= d; ++k) {
        size_t x = i + k, y = j + (d - k);
        if (x < a.size() && y < b.size() && a[x] == b[y]) { bi = x; bj = y; break; }
      }
    for (; i < bi && shown < 40; ++i, ++shown) diff << "-" << i + 1 << ": " << a[i] << "\n";
    for (; j < bj && shown < 40; ++j, ++shown) diff << "+" << j + 1 << ": " << b[j] << "\n";
  }
  if (expected.size() != actual.size() && shown == 0)
    diff << "(the texts differ only in line ends or a final newline)\n";
  ADD_FAILURE() << diff.str();
}

std::string Mask(std::string text, const std::vector<std::string>& patterns, const std::string& mask) {
  // Patterns apply in order, each to the previous result. In mask, "$" introduces a regex_replace
  // reference such as "$&".
  for (const auto& p : patterns) text = std::regex_replace(text, std::regex(p), mask);
  return text;
}

std::string DigitsAsNine(std::string text) {
  for (char& c : text) c = (c >= '0' && c <= '9') ? '9' : c;
  return text;
}

bool HaveBiopython() {
  // access comes first because Run would fail the test if the interpreter were missing.
  static const bool present =
      access("/usr/bin/python3", X_OK) == 0 &&
      Run("/usr/bin/python3", {"-c", "from Bio import SeqIO\nfrom Bio.Sequencing import Ace, Phd"}, "/",
          {{"PATH", "/usr/bin:/bin"}, {"HOME", "/nonexistent"}})
              .status == 0;
  return present;
}

void RunUnprivileged(const std::function<void()>& check) {
  const int kCannotDrop = 77;
  // Text still buffered at the fork would be printed by both processes.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
    return;
  }
  if (child == 0) {
    if (geteuid() == 0) {
      const uid_t nobody = 65534;
      // Groups are dropped before the user, since setgid and setgroups need the root rights that
      // setuid gives up.
      if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0 || geteuid() == 0)
        _exit(kCannotDrop);
    }
    // A scratch folder the unprivileged user cannot write is left for /tmp.
    const char* tmp = getenv("TMPDIR");
    if (tmp != nullptr && access(tmp, W_OK | X_OK) != 0) unsetenv("TMPDIR");
    try {
      // An exception must not unwind into the child's copy of the test runner.
      check();
    } catch (...) {
      ADD_FAILURE() << "the check threw an exception";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Ends the child here, so it does not go on to run the remaining tests.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) {
    // GTEST_SKIP returns from this function only; the calling test continues after the call.
    GTEST_SKIP() << "running as root, and the user could not be changed to 65534";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the check failed in the unprivileged child process (its messages are above)";
}

}  // namespace testkit
