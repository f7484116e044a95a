#include "lib/file_replacement.h"
#include "lib/temp_file.h"

#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/testkit.h"

using Varisift::FileReplacement;

namespace {

void Fill(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Writes the new text through the descriptor that created the temporary
// file, as the programs do.
void WriteNew(FileReplacement& r, const std::string& text) {
  const int fd = r.TakeDescriptor();
  ASSERT_GE(fd, 0) << r.TargetPath();
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  EXPECT_EQ(close(fd), 0);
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
    WriteNew(r, keep ? "newer\n" : "new\n");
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

// The new text goes through the descriptor that made the temporary file: a
// link put under the temporary name meanwhile is never written through,
// and the commit puts neither it nor anything else in place.
TEST(FileReplacement, ALinkSwappedInForTheTemporaryFileIsNeitherWrittenNorPutInPlace) {
  for (const FileReplacement::Target_t kind : {FileReplacement::ExistingFile, FileReplacement::AnyFile}) {
    testkit::TempDir dir;
    const std::string target = dir / "r.phd.1";
    Fill(target, "old\n");
    Fill(dir / "victim", "keep me\n");
    FileReplacement r(target, "temp", kind);
    ASSERT_TRUE(r.Create());
    ASSERT_EQ(rename(r.TempPath().c_str(), (dir / "moved").c_str()), 0);
    ASSERT_EQ(symlink((dir / "victim").c_str(), r.TempPath().c_str()), 0);
    WriteNew(r, "new\n");
    EXPECT_EQ(r.Commit(false), FileReplacement::Rename) << kind;
    EXPECT_EQ(testkit::ReadFile(dir / "victim"), "keep me\n") << kind;
    EXPECT_EQ(testkit::ReadFile(dir / "moved"), "new\n") << kind;
    struct stat status;
    ASSERT_EQ(lstat(target.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << kind;
    EXPECT_EQ(testkit::ReadFile(target), "old\n") << kind;
  }
}

TEST(FileReplacement, NeverReusesAnExistingFile) {
  testkit::TempDir dir;
  const std::string target = dir / "a.phd.1";
  Fill(target, "original\n");
  FileReplacement first(target, "temp");
  FileReplacement second(target, "temp");
  ASSERT_TRUE(first.Create());
  WriteNew(first, "first's text\n");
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
    WriteNew(r, "half writ");
  }  // the writer failed: never committed
  EXPECT_EQ(testkit::ReadFile(target), "precious\n");
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"x.ace"});

  // The target vanished before the commit: nothing is renamed into its place.
  FileReplacement r(dir / "missing.ace", "temp");
  ASSERT_TRUE(r.Create());
  EXPECT_EQ(r.Commit(false), FileReplacement::Gone);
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

// MoveTo (the conversion tools' one-file replacement) neither changes the
// mode of a file that a link swapped in for the temporary name leads to
// nor puts that link in place.
TEST(TempFile, MoveToNeverFollowsOrPlacesALinkSwappedInForItsName) {
  testkit::TempDir dir;
  Fill(dir / "out.phd.1", "old\n");
  ASSERT_EQ(chmod((dir / "out.phd.1").c_str(), 0644), 0);
  Fill(dir / "victim", "keep me\n");
  ASSERT_EQ(chmod((dir / "victim").c_str(), 0600), 0);
  Varisift::TempFile temp;
  ASSERT_TRUE(temp.Create(dir.path() + "/", "temp"));
  const int fd = temp.TakeDescriptor();
  ASSERT_EQ(write(fd, "new\n", 4), 4);
  close(fd);
  ASSERT_EQ(rename(temp.Path().c_str(), (dir / "moved").c_str()), 0);
  ASSERT_EQ(symlink((dir / "victim").c_str(), temp.Path().c_str()), 0);
  EXPECT_FALSE(temp.MoveTo(dir / "out.phd.1"));
  EXPECT_EQ(ModeOf(dir / "victim"), 0600u);
  EXPECT_EQ(testkit::ReadFile(dir / "out.phd.1"), "old\n");
  struct stat status;
  ASSERT_EQ(lstat((dir / "out.phd.1").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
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
    // A second name of a file, as the ".bak" link is: entered before it exists.
    Varisift::TempLink linkName;
    ASSERT_TRUE(linkName.Make(dir / "r.phd.1", dir / "r.phd.1.link"));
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
  WriteNew(r, "third run\n");
  EXPECT_EQ(r.Commit(false), FileReplacement::NoFailure);
  EXPECT_EQ(testkit::ReadFile(target), "third run\n");
  EXPECT_EQ(testkit::ReadFile(target + ".bak"), "kept by the user\n");
}

namespace {

// The entries of a directory with what each holds: a file's text, "-> " and
// a link's destination, or "dir".
std::map<std::string, std::string> Entries(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const std::string& name : testkit::ListDir(dir)) {
    const std::string path = dir + "/" + name;
    struct stat st;
    lstat(path.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
      char to[4096];
      const ssize_t n = readlink(path.c_str(), to, sizeof to);
      entries[name] = "-> " + std::string(to, n > 0 ? static_cast<size_t>(n) : 0);
    } else {
      entries[name] = S_ISDIR(st.st_mode) ? "dir" : testkit::ReadFile(path);
    }
  }
  return entries;
}

// A set of replacements of the names given, each with "new " and its name
// as new text.
struct Set {
  Set(const std::string& dir, const std::vector<std::pair<std::string, FileReplacement::Target_t>>& names) {
    for (const auto& name : names) {
      owned.emplace_back(new FileReplacement(dir + "/" + name.first, "temp", name.second));
      EXPECT_TRUE(owned.back()->Create()) << name.first;
      WriteNew(*owned.back(), "new " + name.first + "\n");
      set.push_back(owned.back().get());
    }
  }
  std::vector<std::unique_ptr<FileReplacement>> owned;
  std::vector<FileReplacement*> set;
};

}  // namespace

// A report name may be new, a file, or a symbolic link: the link itself is
// replaced, what it points to is left alone.
TEST(CommitAll, ReplacesNewNamesFilesAndLinksButNeverWhatALinkPointsTo) {
  testkit::TempDir dir;
  Fill(dir / "outside", "not ours\n");
  Fill(dir / "old.out", "old report\n");
  chmod((dir / "old.out").c_str(), 0600);
  ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "link.nav").c_str()), 0);
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling.nav").c_str()), 0);
  Set s(dir.path(), {{"new.out", FileReplacement::AnyFile},
                     {"old.out", FileReplacement::AnyFile},
                     {"link.nav", FileReplacement::AnyFile},
                     {"dangling.nav", FileReplacement::AnyFile}});
  const Varisift::CommitOutcome outcome = Varisift::CommitAll(s.set, true);  // no ".bak" for any of them
  EXPECT_EQ(outcome.step, FileReplacement::NoFailure);
  EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{{"dangling.nav", "new dangling.nav\n"},
                                                                     {"link.nav", "new link.nav\n"},
                                                                     {"new.out", "new new.out\n"},
                                                                     {"old.out", "new old.out\n"},
                                                                     {"outside", "not ours\n"}}));
  EXPECT_EQ(ModeOf(dir / "old.out"), 0600u);
}

// A rename that fails half way: the files renamed before it get their old
// files back (an older ".bak" too), a name that was new is free again, a
// link is a link again, and nothing of the commit is left in the directory.
TEST(CommitAll, ARenameThatFailsPutsBackEveryFileRenamedBefore) {
  for (const bool keep : {false, true}) {
    testkit::TempDir dir;
    Fill(dir / "a.phd.1", "old a\n");
    Fill(dir / "a.phd.1.bak", "older a\n");
    Fill(dir / "b.phd.1", "old b\n");
    Fill(dir / "c.ace", "old c\n");
    Fill(dir / "outside", "not ours\n");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "link.nav").c_str()), 0);
    const auto before = Entries(dir.path());
    Set s(dir.path(), {{"a.phd.1", FileReplacement::ExistingFile},
                       {"b.phd.1", FileReplacement::ExistingFile},
                       {"new.out", FileReplacement::AnyFile},
                       {"link.nav", FileReplacement::AnyFile},
                       {"c.ace", FileReplacement::ExistingFile}});
    // The last temporary file is taken away (as by another program): every
    // step before the renames passes, its rename fails.
    ASSERT_EQ(unlink(s.set.back()->TempPath().c_str()), 0);
    const Varisift::CommitOutcome outcome = Varisift::CommitAll(s.set, keep);
    EXPECT_EQ(outcome.step, FileReplacement::Rename) << keep;
    EXPECT_EQ(outcome.failed, 4u) << keep;
    EXPECT_TRUE(outcome.notRestored.empty()) << keep;
    EXPECT_EQ(Entries(dir.path()), before) << keep;
  }
}

// What can fail is made before the first rename: a ".bak" name taken by a
// directory, or a report name taken by one, changes nothing.
TEST(CommitAll, AStepThatFailsBeforeTheRenamesChangesNothing) {
  testkit::TempDir dir;
  Fill(dir / "a.phd.1", "old a\n");
  Fill(dir / "b.phd.1", "old b\n");
  testkit::MakeDirs(dir / "b.phd.1.bak");
  testkit::MakeDirs(dir / "taken.out");
  const auto before = Entries(dir.path());
  {
    Set s(dir.path(), {{"a.phd.1", FileReplacement::ExistingFile}, {"b.phd.1", FileReplacement::ExistingFile}});
    const Varisift::CommitOutcome outcome = Varisift::CommitAll(s.set, true);
    EXPECT_EQ(outcome.step, FileReplacement::Backup);
    EXPECT_EQ(outcome.failed, 1u);
    EXPECT_EQ(Entries(dir.path()), before);
  }
  Set s(dir.path(), {{"a.phd.1", FileReplacement::ExistingFile}, {"taken.out", FileReplacement::AnyFile}});
  const Varisift::CommitOutcome outcome = Varisift::CommitAll(s.set, false);
  EXPECT_EQ(outcome.step, FileReplacement::Rename);
  EXPECT_EQ(outcome.failed, 1u);
  EXPECT_EQ(Entries(dir.path()), before);
}

// A project file saved by another program after its rewrite read it
// (another file under its name, more text, or only a later modification
// time) is never replaced: the whole commit is refused and every file
// stays as it is, the saved one included.
TEST(CommitAll, AFileChangedSinceItsRewriteReadItRefusesTheCommit) {
  const std::vector<std::function<void(const std::string&)>> saves = {
      [](const std::string& path) {
        Fill(path + ".saved", "saved\n");
        ASSERT_EQ(rename((path + ".saved").c_str(), path.c_str()), 0);
      },
      [](const std::string& path) { std::ofstream(path, std::ios::app) << "more\n"; },
      [](const std::string& path) {
        struct stat status;
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {status.st_mtim.tv_sec, (status.st_mtim.tv_nsec + 1) % 1000000000}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
      }};
  for (std::size_t i = 0; i < saves.size(); ++i) {
    testkit::TempDir dir;
    Fill(dir / "a.phd.1", "old a\n");
    Fill(dir / "b.phd.1", "old b\n");
    Set s(dir.path(), {{"a.phd.1", FileReplacement::ExistingFile}, {"b.phd.1", FileReplacement::ExistingFile}});
    for (const auto& r : s.owned) r->ReadFrom(Varisift::FileStatus::Of(r->TargetPath().c_str()));
    saves[i](dir / "b.phd.1");
    const std::map<std::string, std::string> saved = {{"a.phd.1", "old a\n"},
                                                      {"b.phd.1", testkit::ReadFile(dir / "b.phd.1")}};
    const Varisift::CommitOutcome outcome = Varisift::CommitAll(s.set, true);
    EXPECT_EQ(outcome.step, FileReplacement::Changed) << i;
    EXPECT_EQ(outcome.failed, 1u) << i;
    EXPECT_EQ(Entries(dir.path()), saved) << i;
  }
}

// The second names of a commit pass over names that are taken (here by files
// of someone else, as a run killed earlier can leave), which stay as they
// are, also when a stop signal removes the pending files.
TEST(CommitAll, SecondNamesThatAreTakenArePassedOverAndLeftAlone) {
  testkit::TempDir dir;
  Fill(dir / "a.phd.1", "old a\n");
  Fill(dir / "a.phd.1.bak", "older a\n");
  {
    Fill(dir / "taken", "theirs\n");
    Varisift::TempLink second;
    ASSERT_TRUE(second.Make(dir / "a.phd.1", dir / "taken"));
    EXPECT_EQ(second.Path(), dir / "taken.1");
    Varisift::RemovePendingTempFiles();  // what the signal handlers do
    EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{
                                       {"a.phd.1", "old a\n"}, {"a.phd.1.bak", "older a\n"}, {"taken", "theirs\n"}}));
    ASSERT_EQ(unlink((dir / "taken").c_str()), 0);
  }
  Set s(dir.path(), {{"a.phd.1", FileReplacement::ExistingFile}});
  const std::string temp = s.set[0]->TempPath();
  for (const char* taken : {".old", ".bak", ".bak.old"}) Fill(temp + taken, std::string("theirs ") + taken + "\n");
  const Varisift::CommitOutcome outcome = Varisift::CommitAll(s.set, true);
  EXPECT_EQ(outcome.step, FileReplacement::NoFailure) << std::strerror(outcome.error);
  const std::string name = temp.substr(dir.path().size() + 1);
  EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{{"a.phd.1", "new a.phd.1\n"},
                                                                     {"a.phd.1.bak", "old a\n"},
                                                                     {name + ".bak", "theirs .bak\n"},
                                                                     {name + ".bak.old", "theirs .bak.old\n"},
                                                                     {name + ".old", "theirs .old\n"}}));
}

// A second name that cannot be linked for a reason that a rename aside would
// meet too (here a name too long for the file system) stops the commit with
// that reason before anything visible changes; only a file that takes no
// link is renamed aside instead.
TEST(CommitAll, ALinkThatFailsForAnotherReasonThanTheFileTakingNoneStopsTheCommit) {
  testkit::TempDir dir;
  Fill(dir / "a.phd.1", "old a\n");
  Fill(dir / "b.phd.1", "old b\n");
  // The longest temporary name the directory takes: its second names are
  // longer still.
  std::unique_ptr<FileReplacement> longest;
  for (std::size_t length = 255; length > 200 && !longest; --length) {
    longest.reset(new FileReplacement(dir / "b.phd.1", std::string(length, 't')));
    if (!longest->Create()) longest.reset();
  }
  ASSERT_TRUE(longest);
  ASSERT_GE(longest->TempPath().size() - dir.path().size() - 1, 252u);
  WriteNew(*longest, "new b\n");
  Set s(dir.path(), {{"a.phd.1", FileReplacement::ExistingFile}});
  s.set.push_back(longest.get());
  const Varisift::CommitOutcome outcome = Varisift::CommitAll(s.set, false);
  EXPECT_EQ(outcome.step, FileReplacement::SecondLink);
  EXPECT_EQ(outcome.error, ENAMETOOLONG);
  EXPECT_EQ(outcome.failed, 1u);
  EXPECT_EQ(Entries(dir.path()), (std::map<std::string, std::string>{{"a.phd.1", "old a\n"}, {"b.phd.1", "old b\n"}}));
}

// The renames hold the stop signals back, and only while they run: the
// kernel reports each rename in the directory with a signal (dnotify)
// whose handler looks at the mask it interrupted.
namespace {
volatile sig_atomic_t renamesSeen = 0;
volatile sig_atomic_t renamesWithStopsHeld = 0;
void NoteRename(int, siginfo_t*, void* context) {
  const sigset_t& interrupted = static_cast<ucontext_t*>(context)->uc_sigmask;
  ++renamesSeen;
  bool held = true;
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) held = held && sigismember(&interrupted, signalNumber);
  renamesWithStopsHeld += held;
}
}  // namespace

TEST(CommitAll, HoldsTheStopSignalsDuringTheRenamesAndLeavesTheMaskAsItWas) {
  testkit::TempDir dir;
  Fill(dir / "a.phd.1", "old a\n");
  Fill(dir / "b.phd.1", "old b\n");
  sigset_t before, after;
  sigprocmask(SIG_SETMASK, nullptr, &before);
  Set s(dir.path(), {{"a.phd.1", FileReplacement::ExistingFile}, {"b.phd.1", FileReplacement::ExistingFile}});
  struct sigaction note = {}, previous = {};
  note.sa_sigaction = NoteRename;
  note.sa_flags = SA_SIGINFO;
  sigemptyset(&note.sa_mask);
  ASSERT_EQ(sigaction(SIGRTMIN, &note, &previous), 0);
  const int watched = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(watched, 0);
  ASSERT_EQ(fcntl(watched, F_SETSIG, SIGRTMIN), 0);
  ASSERT_EQ(fcntl(watched, F_NOTIFY, DN_RENAME | DN_MULTISHOT), 0);
  renamesSeen = renamesWithStopsHeld = 0;
  EXPECT_EQ(Varisift::CommitAll(s.set, true).step, FileReplacement::NoFailure);
  close(watched);
  sigaction(SIGRTMIN, &previous, nullptr);
  EXPECT_GT(renamesSeen, 0);
  EXPECT_EQ(renamesWithStopsHeld, renamesSeen);
  sigprocmask(SIG_SETMASK, nullptr, &after);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    EXPECT_EQ(sigismember(&after, signalNumber), sigismember(&before, signalNumber)) << signalNumber;
  }
}

// A put-back that fails (here the name holds a directory by then) keeps the
// old file under its second name and names it in the outcome: neither the
// link's end nor a stop signal takes that only copy.  A name that was new
// and cannot be freed is named alone.
TEST(CommitAll, APutBackThatFailsKeepsTheOldFileUnderItsSecondName) {
  testkit::TempDir dir;
  const std::string old = dir / "a.phd.1", fresh = dir / "new.out";
  Fill(old, "old a\n");
  Varisift::CommitOutcome outcome;
  {
    Varisift::TempLink second, none;
    ASSERT_TRUE(second.Make(old, old + ".second"));
    ASSERT_EQ(unlink(old.c_str()), 0);
    for (const std::string& name : {old, fresh}) testkit::MakeDirs(name + "/in");
    Varisift::PutBack(second, old, outcome);
    Varisift::PutBack(none, fresh, outcome);
    Varisift::RemovePendingTempFiles();  // what the signal handlers do
  }
  ASSERT_EQ(outcome.notRestored.size(), 2u);
  EXPECT_EQ(outcome.notRestored[0].name, old);
  EXPECT_EQ(outcome.notRestored[0].oldFile, old + ".second");
  EXPECT_EQ(outcome.notRestored[1].name, fresh);
  EXPECT_EQ(outcome.notRestored[1].oldFile, "");
  EXPECT_EQ(testkit::ReadFile(old + ".second"), "old a\n");
}

// An old file that takes no link (here one of another user, where the system
// restricts links to such files) is renamed aside with the renames instead:
// the commit goes through, and a failed one still puts every file back.
TEST(CommitAll, AFileThatTakesNoLinkIsRenamedAsideInstead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  testkit::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string phd = dir / "phd_dir";
  testkit::MakeDirs(phd);
  Fill(phd + "/theirs.phd.1", "old theirs.phd.1\n");  // root's, for the user below
  Fill(phd + "/mine.phd.1", "old mine.phd.1\n");
  ASSERT_EQ(chown(phd.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown((phd + "/mine.phd.1").c_str(), 65534, 65534), 0);
  const std::string unrestricted = phd + "/links-unrestricted";
  testkit::RunUnprivileged([&phd, &unrestricted] {
    if (link((phd + "/theirs.phd.1").c_str(), (phd + "/probe").c_str()) == 0) {
      unlink((phd + "/probe").c_str());
      Fill(unrestricted, "");  // for the test's own process to report
      return;
    }
    const auto before = Entries(phd);
    {
      Set s(phd, {{"mine.phd.1", FileReplacement::ExistingFile},
                  {"theirs.phd.1", FileReplacement::ExistingFile},
                  {"mine.phd.1", FileReplacement::ExistingFile}});
      ASSERT_EQ(unlink(s.set.back()->TempPath().c_str()), 0);
      const Varisift::CommitOutcome outcome = Varisift::CommitAll(s.set, false);
      EXPECT_EQ(outcome.step, FileReplacement::Rename);
      EXPECT_EQ(outcome.failed, 2u);
      EXPECT_TRUE(outcome.notRestored.empty());
      EXPECT_EQ(Entries(phd), before);
    }
    Set s(phd, {{"theirs.phd.1", FileReplacement::ExistingFile}, {"mine.phd.1", FileReplacement::ExistingFile}});
    EXPECT_EQ(Varisift::CommitAll(s.set, false).step, FileReplacement::NoFailure);
    EXPECT_EQ(Entries(phd), (std::map<std::string, std::string>{{"mine.phd.1", "new mine.phd.1\n"},
                                                                {"theirs.phd.1", "new theirs.phd.1\n"}}));
  });
  if (testkit::FileExists(unrestricted)) {
    GTEST_SKIP() << "links to another user's files are not restricted here (protected hard links off): "
                    "no file takes no link, nothing to check";
  }
}
