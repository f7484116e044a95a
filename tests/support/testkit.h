// Helpers shared by the test programs: running a built program with a chosen
// environment and working directory, scratch directories, whole-file reads and
// writes, and comparison of a text against a golden file.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testkit {

// What a finished program left behind.
struct RunResult {
  int status = -1;     // exit status, or 128 + signal number when killed
  std::string out;     // everything written to the standard output
  std::string err;     // everything written to the standard error stream
};

// Runs `program` with `args` (argv[0] is the program path) in `cwd`, with
// exactly the variables of `env` (nothing is inherited) and `input` on the
// standard input.  Fails the running test when the program cannot be started.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::map<std::string, std::string>& env = {},
              const std::string& input = "");
// As Run, but the program starts with the descriptors `closed` (of 0, 1
// and 2) closed, as after `2>&-` in a shell; their sides of the result stay
// empty.
RunResult RunWithClosed(const std::vector<int>& closed, const std::string& program,
                        const std::vector<std::string>& args, const std::string& cwd,
                        const std::map<std::string, std::string>& env = {});

// Runs `program` as Run does, with its standard output going to the file
// `outPath` and its standard error to `errPath` (one file when they are the
// same), each opened as a shell's `>` does, or `>>` with `append`; the
// standard input is empty.  Returns the exit status (128 + the signal
// number when killed).
int RunWithStreamsIn(const std::string& outPath, const std::string& errPath, bool append,
                     const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::map<std::string, std::string>& env = {});

// A fresh directory under the system's temporary directory, removed with all
// its contents when the object is destroyed (unless KEEP_TEST_DIRS is set).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Whole-file helpers; WriteFile creates missing parent directories.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool FileExists(const std::string& path);
void MakeDirs(const std::string& path);
std::vector<std::string> ListDir(const std::string& path);  // sorted, no "." or ".."

// The folder of real files written by other programs, or "" when it is absent
// (tests that need it then skip themselves with GTEST_SKIP).
std::string SharedData();

// Compares `actual` with the golden file at `goldenPath`; on a difference the
// test fails with a unified-style line diff.  With UPDATE_GOLDEN=1 in the
// environment the golden file is rewritten instead.
void ExpectMatchesGolden(const std::string& actual, const std::string& goldenPath);

// Replaces every match of each regular expression (ECMAScript) by `mask`; used
// to hide run-dependent text (dates, build stamps) before golden comparison.
std::string Mask(std::string text, const std::vector<std::string>& patterns,
                 const std::string& mask = "<masked>");

// Every decimal digit written as 9: dates and stamps compared by their shape.
std::string DigitsAsNine(std::string text);

// Whether /usr/bin/python3 has Biopython's chromatogram, ACE and PHD readers
// (the independent readers some tests compare with); asked once per run.
bool HaveBiopython();

// Runs `check` in a child process that first drops to the unprivileged user
// 65534 when the tests run as root, so that permission bits deny access there
// as they do to any user.  A failure inside the child (its messages appear in
// the output) fails the running test; the test is skipped when the user
// cannot be changed.  Scratch directories the check needs must be made inside
// it, so that the unprivileged user owns them.
void RunUnprivileged(const std::function<void()>& check);

}  // namespace testkit
