#include "lib/file_replacement.h"
#include "lib/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/testkit.h"

using Varisift::FileReplacement;

namespace {

void Fill(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

}  // namespace

TEST(FileReplacement, CommitPutsNewTextInPlaceWithOriginalMode) {
  testkit::TempDir dir;
  const std::string target = dir / "project.ace";
  Fill(target, "old\n");
  chmod(target.c_str(), 0640);
  for (bool keep : {false, true}) {
    FileReplacement r(target, "temp261221114500");
    ASSERT_TRUE(r.Create());
    EXPECT_EQ(Varisift::DirectoryOf(r.TempPath()), dir.path() + "/");
    Fill(r.TempPath(), keep ? "newer\n" : "new\n");
    EXPECT_EQ(r.Commit(keep), FileReplacement::NoFailure);
    EXPECT_EQ(testkit::ReadFile(target), keep ? "newer\n" : "new\n");
    EXPECT_EQ(ModeOf(target), 0640u);
    if (keep) {
      EXPECT_EQ(testkit::ReadFile(target + ".bak"), "new\n");
      EXPECT_EQ(testkit::ListDir(dir.path()), (std::vector<std::string>{"project.ace", "project.ace.bak"}));
    } else {
      EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"project.ace"});
    }
  }
}

TEST(FileReplacement, NeverReusesAnExistingFile) {
  testkit::TempDir dir;
  const std::string target = dir / "a.phd.1";
  Fill(target, "original\n");
  FileReplacement first(target, "temp");
  FileReplacement second(target, "temp");
  ASSERT_TRUE(first.Create());
  Fill(first.TempPath(), "first's text\n");
  ASSERT_TRUE(second.Create());
  EXPECT_NE(first.TempPath(), second.TempPath());
  EXPECT_EQ(testkit::ReadFile(first.TempPath()), "first's text\n");
  // A symbolic link in the way is never followed.
  const std::string victim = dir / "victim";
  Fill(victim, "keep me\n");
  second.Discard();
  FileReplacement third(target, "temp");
  ASSERT_EQ(symlink(victim.c_str(), (dir / "temp").c_str()), 0);
  ASSERT_TRUE(third.Create());
  EXPECT_EQ(testkit::ReadFile(victim), "keep me\n");
}

TEST(FileReplacement, UncommittedOrFailedReplacementLeavesOriginalAlone) {
  testkit::TempDir dir;
  const std::string target = dir / "x.ace";
  Fill(target, "precious\n");
  {
    FileReplacement r(target, "temp");
    ASSERT_TRUE(r.Create());
    Fill(r.TempPath(), "half writ");
  }  // the writer failed: never committed
  EXPECT_EQ(testkit::ReadFile(target), "precious\n");
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"x.ace"});

  // The target vanished before the commit: nothing is renamed into its place.
  FileReplacement r(dir / "missing.ace", "temp");
  ASSERT_TRUE(r.Create());
  EXPECT_EQ(r.Commit(false), FileReplacement::Backup);
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"x.ace"});

  // No directory to create the temporary file in.
  FileReplacement nowhere(dir / "no/such/dir/y.ace", "temp");
  EXPECT_FALSE(nowhere.Create());
}

TEST(TempFile, PendingFilesAreRemovedOnRequestButFinishedOnesStay) {
  testkit::TempDir dir;
  Varisift::TempFile finished, pending;
  ASSERT_TRUE(finished.Create(dir.path() + "/", "temp"));
  ASSERT_TRUE(pending.Create(dir.path() + "/", "temp"));
  ASSERT_TRUE(finished.MoveTo(dir / "out.phd.1"));
  Varisift::RemovePendingTempFiles();  // what the signal handlers do
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"out.phd.1"});
}

TEST(TempFile, EveryPendingFileOfARunIsRemovedHoweverMany) {
  // A run keeps one temporary file per rewritten PHD file until it ends.
  testkit::TempDir dir;
  Fill(dir / "r.phd.1", "original\n");
  std::vector<std::unique_ptr<FileReplacement>> waiting;
  for (int i = 0; i < 500; ++i) {
    waiting.emplace_back(new FileReplacement(dir / "r.phd.1", "temp"));
    ASSERT_TRUE(waiting.back()->Create()) << i;
    if (i % 3 == 0) waiting.back()->Discard();  // names out of use are taken again
  }
  {
    // A name entered before its file exists, as the ".bak" link is.
    const Varisift::PendingTempName linkName(dir / "r.phd.1.link");
    ASSERT_EQ(::link((dir / "r.phd.1").c_str(), (dir / "r.phd.1.link").c_str()), 0);
    EXPECT_EQ(testkit::ListDir(dir.path()).size(), 1u + 333u + 1u);
    Varisift::RemovePendingTempFiles();  // what the signal handlers do
    EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"r.phd.1"});
  }
  EXPECT_EQ(testkit::ReadFile(dir / "r.phd.1"), "original\n");
  waiting.clear();
  // Temporary names never repeat within a process, so none is searched for.
  FileReplacement a(dir / "r.phd.1", "temp"), b(dir / "r.phd.1", "temp");
  ASSERT_TRUE(a.Create() && b.Create());
  EXPECT_NE(a.TempPath(), b.TempPath());
}

TEST(FileReplacement, ReplacingWithoutBackupLeavesAnOlderBackupAlone) {
  testkit::TempDir dir;
  const std::string target = dir / "p.phd.1";
  Fill(target, "second run\n");
  Fill(target + ".bak", "kept by the user\n");
  FileReplacement r(target, "temp");
  ASSERT_TRUE(r.Create());
  Fill(r.TempPath(), "third run\n");
  EXPECT_EQ(r.Commit(false), FileReplacement::NoFailure);
  EXPECT_EQ(testkit::ReadFile(target), "third run\n");
  EXPECT_EQ(testkit::ReadFile(target + ".bak"), "kept by the user\n");
}
