// Where the report (-output) and the navigation files (-nav, -inav) are
// written: to a temporary file that replaces the name when the run has
// succeeded, a symbolic link itself and never what it points to; a FIFO is
// written in place.  Every file and link of these tests is the test's own.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "report/report_runs.h"
#include "support/testkit.h"

namespace {

using namespace reportruns;

const std::vector<std::string> kOutputs = {"varisift.out", "varisift.nav", "indel.nav"};
const std::vector<std::string> kAllOutputs = {"-output", "-nav", "-inav"};

bool IsA(const std::string& path, mode_t kind) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == kind;
}

// What each output of a run over the empty project begins with.
void ExpectWritten(const std::string& name, const std::string& text) {
  const std::string start = name == "varisift.out" ? "BEGIN_MESSAGE\n" : "TITLE: VARISIFT  ";
  EXPECT_EQ(text.compare(0, start.size(), start), 0) << name << ": " << text;
  if (name == "varisift.out") {
    EXPECT_NE(text.find("END_MESSAGE"), std::string::npos) << text;
  }
}

void ExpectNoTemporaryFile(const std::string& dir) {
  for (const std::string& name : testkit::ListDir(dir)) EXPECT_EQ(name.find("temp"), std::string::npos) << name;
}

TEST(OutputFiles, ALinkIsReplacedAndWhatItPointsToIsLeftAlone) {
  testkit::TempDir dir;
  WriteEmptyProject(dir);
  const std::string edit = dir / "edit_dir/";
  // Two links to files of someone else, one to a name that does not exist.
  testkit::WriteFile(dir / "elsewhere/report.txt", "theirs\n");
  testkit::WriteFile(dir / "elsewhere/regions.txt", "theirs\n");
  ASSERT_EQ(symlink((dir / "elsewhere/report.txt").c_str(), (edit + "varisift.out").c_str()), 0);
  ASSERT_EQ(symlink((dir / "elsewhere/regions.txt").c_str(), (edit + "varisift.nav").c_str()), 0);
  ASSERT_EQ(symlink((dir / "elsewhere/nothing.txt").c_str(), (edit + "indel.nav").c_str()), 0);
  const testkit::RunResult run = RunVarisift(dir, dir.path(), kAllOutputs);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testkit::ReadFile(dir / "elsewhere/report.txt"), "theirs\n");
  EXPECT_EQ(testkit::ReadFile(dir / "elsewhere/regions.txt"), "theirs\n");
  EXPECT_EQ(testkit::ListDir(dir / "elsewhere"), (std::vector<std::string>{"regions.txt", "report.txt"}));
  for (const std::string& name : kOutputs) {
    EXPECT_TRUE(IsA(edit + name, S_IFREG)) << name;
    ExpectWritten(name, testkit::ReadFile(edit + name));
  }
  ExpectNoTemporaryFile(edit);
}

// Reads a FIFO from before its writer opens it until the writer closes it.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { Read(); }) {}
  ~FifoReader() { Finish(); }
  const std::string& Finish() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return text_;
  }

 private:
  void Read() {
    char buffer[4096];
    for (;;) {
      pollfd ready = {fd_, POLLIN, 0};
      if (fd_ < 0 || poll(&ready, 1, 20000) != 1) return;  // a test that went wrong ends at last
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) text_.append(buffer, static_cast<size_t>(n));
      if (n == 0 || (n < 0 && (ready.revents & POLLHUP) != 0)) return;
    }
  }

  int fd_;
  std::string text_;
  std::thread thread_;
};

TEST(OutputFiles, AFifoIsWrittenInPlace) {
  testkit::TempDir dir;
  WriteEmptyProject(dir);
  const std::string edit = dir / "edit_dir/";
  std::vector<std::unique_ptr<FifoReader>> readers;
  for (const std::string& name : kOutputs) {
    ASSERT_EQ(mkfifo((edit + name).c_str(), 0600), 0) << name;
    readers.emplace_back(new FifoReader(edit + name));
  }
  const testkit::RunResult run = RunVarisift(dir, dir.path(), kAllOutputs);
  ASSERT_EQ(run.status, 0) << run.err;
  for (size_t i = 0; i < kOutputs.size(); ++i) {
    ExpectWritten(kOutputs[i], readers[i]->Finish());
    EXPECT_TRUE(IsA(edit + kOutputs[i], S_IFIFO)) << kOutputs[i];
  }
  ExpectNoTemporaryFile(edit);
}

// A link to a FIFO that the user made, or that the owner of its directory
// made, is written through, also in a directory that takes no new file (as
// the links of /dev/fd are); a link that another user made is replaced and
// leads nowhere new.
TEST(OutputFiles, ALinkToAFifoIsWrittenThroughWhenItsUserOrItsDirectorysOwnerMadeIt) {
  testkit::TempDir dir;
  WriteEmptyProject(dir);
  const std::string edit = dir / "edit_dir/";
  ASSERT_EQ(mkfifo((dir / "report.fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "regions.fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink((dir / "report.fifo").c_str(), (edit + "varisift.out").c_str()), 0);
  testkit::MakeDirs(dir / "fd");
  ASSERT_EQ(symlink((dir / "regions.fifo").c_str(), (dir / "fd/63").c_str()), 0);
  ASSERT_EQ(chmod((dir / "fd").c_str(), 0500), 0);
  FifoReader report(dir / "report.fifo"), regions(dir / "regions.fifo");
  const testkit::RunResult run = RunVarisift(dir, dir.path(), {"-output", "-nav", dir / "fd/63"});
  chmod((dir / "fd").c_str(), 0700);
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectWritten("varisift.out", report.Finish());
  ExpectWritten("varisift.nav", regions.Finish());
  EXPECT_TRUE(IsA(edit + "varisift.out", S_IFLNK));
  EXPECT_EQ(testkit::ListDir(dir / "fd"), std::vector<std::string>{"63"});
  ExpectNoTemporaryFile(edit);

  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
  // Another user's link in a directory of that user's (as root's links in
  // /dev are for everyone else).
  ASSERT_EQ(lchown((dir / "fd/63").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown((dir / "fd").c_str(), 65534, 65534), 0);
  FifoReader again(dir / "regions.fifo");
  const testkit::RunResult owners = RunVarisift(dir, dir.path(), {"-nav", dir / "fd/63"});
  ASSERT_EQ(owners.status, 0) << owners.err;
  ExpectWritten("varisift.nav", again.Finish());
  EXPECT_TRUE(IsA(dir / "fd/63", S_IFLNK));
  EXPECT_EQ(testkit::ListDir(dir / "fd"), std::vector<std::string>{"63"});
  ASSERT_EQ(lchown((edit + "varisift.out").c_str(), 65534, 65534), 0);
  const int unread = open((dir / "report.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(unread, 0);
  const testkit::RunResult theirs = RunVarisift(dir, dir.path(), {"-output"});
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  char byte;
  EXPECT_LE(read(unread, &byte, 1), 0);
  close(unread);
  EXPECT_TRUE(IsA(edit + "varisift.out", S_IFREG));
  ExpectWritten("varisift.out", testkit::ReadFile(edit + "varisift.out"));
  EXPECT_TRUE(IsA(dir / "report.fifo", S_IFIFO));
}

// A name that is the program's own standard output or error (here files
// opened as `>` and `>>` do, named directly or through a link) gets the
// text through that descriptor, where the stream stands: nothing is
// truncated, created or renamed, and two outputs may share the stream.
TEST(OutputFiles, TheProgramsOwnStandardOutputOrErrorIsWrittenThroughItsDescriptor) {
  for (const bool append : {false, true}) {
    testkit::TempDir dir;
    WriteEmptyProject(dir);
    testkit::MakeDirs(dir / "home");
    const std::string edit = dir / "edit_dir/";
    const std::string out = dir / "out.txt", err = dir / "messages.txt";
    testkit::WriteFile(out, "earlier output\n");
    testkit::WriteFile(err, "earlier messages\n");
    ASSERT_EQ(symlink(out.c_str(), (edit + "varisift.out").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(out.c_str(), &before), 0);
    const int status = testkit::RunWithStreamsIn(out, err, append, VARISIFT_BIN,
                                                 {"-output", "-nav", err, "-inav", out, "-update", "off"}, dir.path(),
                                                 {{"HOME", dir / "home"}, {"PWD", dir.path()}});
    ASSERT_EQ(status, 0) << append << testkit::ReadFile(err);
    const std::string report = testkit::ReadFile(out);
    const std::string earlier = append ? "earlier output\n" : "";
    ASSERT_EQ(report.compare(0, earlier.size(), earlier), 0) << report;
    ExpectWritten("varisift.out", report.substr(earlier.size()));
    EXPECT_NE(report.find("\nTITLE: VARISIFT  "), std::string::npos) << report;  // the indel navigation file
    const std::string messages = testkit::ReadFile(err);
    EXPECT_EQ(messages.find("earlier messages\n"), append ? 0 : std::string::npos) << messages;
    EXPECT_NE(messages.find("Writing output to file " + edit + "varisift.out\n"), std::string::npos) << messages;
    EXPECT_NE(messages.find("\nTITLE: VARISIFT  "), std::string::npos) << messages;
    struct stat after;
    ASSERT_EQ(stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(IsA(edit + "varisift.out", S_IFLNK));
    ExpectNoTemporaryFile(edit);
    ExpectNoTemporaryFile(dir.path());
  }
}

mode_t ModeOf(const std::string& path) {
  struct stat status;
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Run by an ordinary user whose umask takes the owner's write bit too, the
// report and navigation files are written all the same: a new one with the
// bits the umask leaves, a replaced one (and the ACE file, with updating
// on) with its own.
TEST(OutputFiles, ARestrictiveUmaskStillWritesEveryFile) {
  testkit::RunUnprivileged([] {
    for (const bool update : {false, true}) {
      testkit::TempDir dir;
      WriteEmptyProject(dir);
      testkit::MakeDirs(dir / "home");
      const std::string edit = dir / "edit_dir/";
      testkit::WriteFile(edit + "varisift.out", "an earlier report\n");
      ASSERT_EQ(chmod((edit + "varisift.out").c_str(), 0640), 0);
      ASSERT_EQ(chmod((edit + "empty.ace").c_str(), 0604), 0);
      const mode_t before = umask(0277);
      const testkit::RunResult run =
          update ? testkit::Run(VARISIFT_BIN, kAllOutputs, dir.path(), {{"HOME", dir / "home"}, {"PWD", dir.path()}})
                 : RunVarisift(dir, dir.path(), kAllOutputs);
      umask(before);
      ASSERT_EQ(run.status, 0) << update << run.err;
      for (const std::string& name : kOutputs) ExpectWritten(name, testkit::ReadFile(edit + name));
      EXPECT_EQ(ModeOf(edit + "varisift.out"), 0640u) << update;
      EXPECT_EQ(ModeOf(edit + "varisift.nav"), 0400u) << update;
      EXPECT_EQ(ModeOf(edit + "indel.nav"), 0400u) << update;
      EXPECT_EQ(ModeOf(edit + "empty.ace"), 0604u) << update;
      ExpectNoTemporaryFile(edit);
    }
  });
}

// Started with standard streams closed (as after `2>&-`), a run writes its
// report and navigation files as it does with them open, and none of its
// messages or of its report into another file; the report meant for a
// closed standard output is lost.
TEST(OutputFiles, ClosedStandardStreamsTakeNoneOfTheRunsFiles) {
  testkit::TempDir dir;
  WriteEmptyProject(dir);
  const std::string edit = dir / "edit_dir/";
  auto written = [&edit](const std::vector<std::string>& names) {
    std::map<std::string, std::string> texts;
    for (const std::string& name : names) texts[name] = testkit::DigitsAsNine(testkit::ReadFile(edit + name));
    return texts;
  };
  ASSERT_EQ(RunVarisift(dir, dir.path(), kAllOutputs).status, 0);
  const auto expected = written(kOutputs);
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{2}, {1}, {0, 1, 2}}) {
    for (const bool toFile : {true, false}) {
      std::vector<std::string> args = {"-nav", "-inav", "-update", "off"};
      if (toFile) args.insert(args.begin(), "-output");
      const std::vector<std::string> names = toFile ? kOutputs : std::vector<std::string>{"varisift.nav", "indel.nav"};
      for (const std::string& name : kOutputs) unlink((edit + name).c_str());
      const testkit::RunResult run = testkit::RunWithClosed(closed, VARISIFT_BIN, args, dir.path(),
                                                            {{"HOME", dir / "home"}, {"PWD", dir.path()}});
      EXPECT_EQ(run.status, 0) << closed.size() << toFile << run.err;
      auto texts = written(names);
      for (const std::string& name : names) EXPECT_EQ(texts[name], expected.at(name)) << closed.size() << toFile;
      EXPECT_EQ(testkit::ListDir(edit).size(), 1 + names.size()) << closed.size() << toFile;
    }
  }
}

}  // namespace
