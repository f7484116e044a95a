/*
 * Pins down how HomeDir and CurrentDir turn environment variables and the system's answer into
 * paths with a closing slash. The tests change process-wide state through EnvVar and InDirectory,
 * whose destructors put the old state back, so later tests are not affected. CurrentDir is taken
 * along three routes: a nonempty PWD, the system's own answer, and "/" with a warning when the
 * system has none.
 */
#include "lib/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib_test_util.h"
#include "support/testkit.h"

using libtest::Text;

namespace {

// Sets or unsets one environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before Set runs, because setenv may overwrite the storage getenv
    // points to. If the variable was unset, saved_ stays empty and the destructor unsets it again.
    if (const char* old = std::getenv(name)) saved_ = old;
    Set(value);
  }
  ~EnvVar() { Set(saved_); }
  void Set(const std::optional<std::string>& value) {
    if (value)
      setenv(name_, value->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> saved_;
};

// Changes the working directory for the life of the object.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) {
    // With a null buffer, getcwd allocates the result with malloc, so it is released with free.
    char* old = getcwd(nullptr, 0);
    saved_ = old != nullptr ? old : "/";
    std::free(old);
    EXPECT_EQ(chdir(path.c_str()), 0) << path;
  }
  ~InDirectory() { EXPECT_EQ(chdir(saved_.c_str()), 0); }

 private:
  std::string saved_;
};

std::string WorkingDir() {
  char* cwd = getcwd(nullptr, 0);
  std::string text = cwd != nullptr ? cwd : "";
  std::free(cwd);
  return text;
}

}  // namespace

TEST(Paths, HomeDir) {
  struct Case {
    std::optional<std::string> home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/home/anna", "/home/anna/"},
      {"/home/anna/", "/home/anna/"},
      {"/", "/"},
      {"", "/"},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EnvVar home("HOME", c.home);
    EXPECT_EQ(Text(Varisift::HomeDir()), c.expected) << c.home.value_or("(unset)");
  }
}

TEST(Paths, CurrentDirTakesPwdUnchecked) {
  struct Case {
    std::string pwd, expected;
  };
  const std::vector<Case> cases = {
      {"/no/such/place", "/no/such/place/"},
      {"/tmp/", "/tmp/"},
      {"relative", "relative/"},
  };
  for (const Case& c : cases) {
    EnvVar pwd("PWD", c.pwd);
    EXPECT_EQ(Text(Varisift::CurrentDir()), c.expected);
  }
}

TEST(Paths, CurrentDirAsksTheSystemWithoutPwd) {
  testkit::TempDir dir;
  // A path well beyond the first buffer of 256 bytes.
  std::string deep = dir.path();
  // mkdir creates one level at a time, so each pass makes the directory it has just added, 101
  // bytes longer than the last.
  while (deep.size() < 1500) {
    deep += "/" + std::string(100, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  // Declared after dir and so destroyed first: the process leaves the directory before the TempDir
  // object goes away.
  InDirectory in(deep);
  // Asked of the system and not taken from deep, since symbolic links in the temporary path may be
  // resolved.
  const std::string expected = WorkingDir() + "/";
  for (std::optional<std::string> value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    EnvVar pwd("PWD", value);
    EXPECT_EQ(Text(Varisift::CurrentDir()), expected);
    EXPECT_EQ(Text(Varisift::CurrentDir()), expected);  // again, with the grown buffer
  }
}

TEST(Paths, CurrentDirWarnsWhenTheSystemCannotTell) {
  testkit::TempDir dir;
  const std::string gone = dir / "gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  InDirectory in(gone);
  ASSERT_EQ(rmdir(gone.c_str()), 0);  // the working directory no longer exists
  EnvVar pwd("PWD", std::nullopt);
  testing::internal::CaptureStderr();
  std::string result = Text(Varisift::CurrentDir());
  std::string warning = testing::internal::GetCapturedStderr();
  if (result != "/") GTEST_SKIP() << "this system still reports a removed working directory";
  EXPECT_EQ(warning, "Warning: getpwd failed: " + std::to_string(ENOENT) + "\n");
}
