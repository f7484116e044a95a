/*
 * Tests the two uses of Directory: a check that throws when a path is not a usable directory, and
 * a listing that sorts entries into files and subdirectories. The helpers turn a thrown exception
 * into plain strings, so that tables of cases can compare them. Check judges permissions by the
 * owner's mode bits, whereas a listing depends on the access the process really has. Tests of
 * refused access therefore run without root rights, and changed modes are put back before the
 * scratch directory goes away.
 */
#include "lib/directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "support/testkit.h"

using Varisift::Directory;

namespace {

using Strings = std::vector<std::string>;

// The exception Check throws, as its message and path; "" when it returns.
struct Outcome {
  std::string message, path;
};

// Catches the base class by reference, so each subclass that Check throws arrives with its own
// message and path. Another kind of exception passes through and fails the test.
Outcome Checked(const std::string& path, bool mustRead, bool mustWrite) {
  try {
    Directory::Check(path.c_str(), mustRead, mustWrite);
  } catch (const Directory::Exception& e) {
    return {e.Message(), e.Path()};
  }
  return {"", ""};
}

std::string MessageOf(const std::string& path, bool mustRead, bool mustWrite) {
  return Checked(path, mustRead, mustWrite).message;
}

std::string MakeDir(const testkit::TempDir& dir, const std::string& name, mode_t mode) {
  const std::string path = dir / name;
  EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
  // A separate chmod is needed because the umask trims the mode given to mkdir: with a umask of
  // 022, 0077 would become 0055. EXPECT is used since the ASSERT macros need a function returning
  // void.
  EXPECT_EQ(chmod(path.c_str(), mode), 0);
  return path;
}

}  // namespace

TEST(Directory, CheckReportsWhatIsWrongWithThePath) {
  testkit::TempDir dir;
  testkit::WriteFile(dir / "notes.txt", "text");
  struct Case {
    std::string path;
    bool mustRead, mustWrite;
    std::string message;
  };
  // A path that runs through a regular file, and the empty path, count as not found. The last name
  // is longer than PATH_MAX, so the lookup fails for another reason and gets the general message.
  const std::vector<Case> cases = {
      {dir.path(), true, true, ""},
      {dir / "missing", false, false, "no such file or directory:"},
      {dir / "notes.txt/sub", true, false, "no such file or directory:"},
      {"", false, false, "no such file or directory:"},
      {dir / "notes.txt", false, false, "not a directory"},
      {dir / "notes.txt", true, true, "not a directory"},
      {dir.path() + "/" + std::string(PATH_MAX + 10, 'n'), false, false,
       "could not access directory:"},
  };
  for (const Case& c : cases) {
    Outcome got = Checked(c.path, c.mustRead, c.mustWrite);
    EXPECT_EQ(got.message, c.message) << c.path.substr(0, 80);
    // After a pass the outcome's path is empty, so it can be compared only when a failure was
    // expected.
    if (!c.message.empty()) {
      EXPECT_EQ(got.path, c.path);
    }
  }
}

TEST(Directory, CheckTestsOnlyTheOwnerPermissionBits) {
  testkit::TempDir dir;
  // The first digit after the leading zero holds the owner's bits: 3 is write and search, 1 search
  // only, 5 read and search. 0077 grants everything to others and nothing to the owner, so it must
  // be refused. Since the bits themselves are judged, the results are the same under root.
  const std::string writeOnly = MakeDir(dir, "wo", 0300);
  const std::string searchOnly = MakeDir(dir, "so", 0100);
  const std::string othersOnly = MakeDir(dir, "oo", 0077);
  const std::string readOnly = MakeDir(dir, "ro", 0500);
  EXPECT_EQ(MessageOf(writeOnly, false, true), "");
  EXPECT_EQ(MessageOf(writeOnly, true, false), "could not read directory:");
  EXPECT_EQ(MessageOf(searchOnly, true, true), "could not read directory:");  // read test first
  // With neither flag set, missing read and write bits do not matter.
  EXPECT_EQ(MessageOf(searchOnly, false, false), "");
  EXPECT_EQ(MessageOf(othersOnly, true, false), "could not read directory:");
  EXPECT_EQ(MessageOf(readOnly, true, false), "");
  EXPECT_EQ(MessageOf(readOnly, true, true), "could not write to directory:");
  Outcome got = Checked(readOnly, false, true);
  EXPECT_EQ(got.path, readOnly);
  // Gives the owner full access again, because a removal that has to list these directories could
  // be refused otherwise.
  for (const std::string& path : {writeOnly, searchOnly, othersOnly, readOnly}) chmod(path.c_str(), 0700);
}

TEST(Directory, CheckThrowsTheSubclassForEachFailure) {
  testkit::TempDir dir;
  testkit::WriteFile(dir / "f", "");
  const std::string readOnly = MakeDir(dir, "ro", 0500);
  const std::string loop = dir / "loop";
  // A link to itself makes the lookup fail with too many links, which is neither "not found" nor
  // "not a directory" and so ends in the general AccessError.
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  auto thrown = [](const std::string& path, bool r, bool w) {
    // Returns the call with its own copy of the path; the second pair of parentheses at each use
    // runs it inside EXPECT_THROW.
    return [=] { Directory::Check(path.c_str(), r, w); };
  };
  EXPECT_THROW(thrown(dir / "none", false, false)(), Directory::NotFound);
  EXPECT_THROW(thrown(dir / "f", false, false)(), Directory::NotADirectory);
  EXPECT_THROW(thrown(MakeDir(dir, "wo", 0300), true, false)(), Directory::NotReadable);
  EXPECT_THROW(thrown(readOnly, true, true)(), Directory::NotWriteable);
  EXPECT_THROW(thrown(loop, false, false)(), Directory::AccessError);
  chmod(readOnly.c_str(), 0700);
  chmod((dir / "wo").c_str(), 0700);
}

// Permission bits deny nothing to root: these checks run as an unprivileged
// user in a child process.
TEST(Directory, PermissionDeniedWhenTheSearchIsRefused) {
  testkit::RunUnprivileged([] {
    testkit::TempDir dir;
    const std::string locked = MakeDir(dir, "locked", 0700);
    ASSERT_EQ(mkdir((locked + "/inner").c_str(), 0700), 0);
    // Without search permission on the parent, the lookup of "inner" fails although its own mode
    // is 0700. Both flags are false below, so the message comes from the lookup and not from the
    // mode bits.
    chmod(locked.c_str(), 0000);
    EXPECT_EQ(MessageOf(locked + "/inner", false, false), "permission denied");
    // Must come before `dir` is destroyed, as an unprivileged user cannot remove "inner" through a
    // locked parent.
    chmod(locked.c_str(), 0700);
  });
}

TEST(Directory, ListingSortsNamesByteWiseAndSplitsDirectories) {
  testkit::TempDir dir;
  for (const char* name : {"b.ace", "A.ace", "a.ace", ".lock"}) testkit::WriteFile(dir / name, "");
  MakeDir(dir, "edit", 0700);
  MakeDir(dir, "Zeta", 0700);
  ASSERT_EQ(symlink((dir / "edit").c_str(), (dir / "link_to_dir").c_str()), 0);
  ASSERT_EQ(symlink((dir / "a.ace").c_str(), (dir / "link_to_file").c_str()), 0);
  // A link is listed by what it points to, so this one, which leads nowhere, is expected in
  // neither list, even when hidden names are asked for.
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);

  // A closing slash makes no difference. In byte order capitals come first: "A.ace" before "a.ace"
  // and "Zeta" before "edit".
  for (const std::string& path : {dir.path(), dir.path() + "/"}) {
    Directory listing(path.c_str());
    EXPECT_EQ(listing.files, (Strings{"A.ace", "a.ace", "b.ace", "link_to_file"}));
    EXPECT_EQ(listing.subdirs, (Strings{"Zeta", "edit", "link_to_dir"}));
  }
  Directory listing(dir.path().c_str());
  // The second argument brings in names that begin with a dot, including "." and "..". Read
  // replaces the lists the constructor filled; adding to them would show names twice.
  ASSERT_TRUE(listing.Read(dir.path().c_str(), true));
  EXPECT_EQ(listing.files, (Strings{".lock", "A.ace", "a.ace", "b.ace", "link_to_file"}));
  EXPECT_EQ(listing.subdirs, (Strings{".", "..", "Zeta", "edit", "link_to_dir"}));
}

TEST(Directory, EmptyAndUnopenableDirectories) {
  testkit::TempDir dir;
  MakeDir(dir, "empty", 0700);
  Directory empty((dir / "empty").c_str());
  EXPECT_TRUE(empty.files.empty());
  EXPECT_TRUE(empty.subdirs.empty());
  // True means that the directory could be read, not that anything was found.
  EXPECT_TRUE(empty.Read((dir / "empty").c_str(), false));

  // The constructor reports no failure: a missing directory or a null path just leaves the lists
  // empty. Callers who must tell that from an empty directory need the result of Read.
  Directory missing((dir / "missing").c_str());
  EXPECT_TRUE(missing.files.empty());
  EXPECT_TRUE(missing.subdirs.empty());
  Directory null(nullptr);
  EXPECT_TRUE(null.files.empty());

  // A failed listing keeps the lists of the last one.
  testkit::WriteFile(dir / "kept.txt", "");
  Directory listing(dir.path().c_str());
  EXPECT_FALSE(listing.Read((dir / "missing").c_str(), false));
  EXPECT_FALSE(listing.Read((dir / "kept.txt").c_str(), false));
  EXPECT_EQ(listing.files, Strings{"kept.txt"});
  EXPECT_EQ(listing.subdirs, Strings{"empty"});
}

TEST(Directory, UnreadableEntriesAreLeftOut) {
  testkit::RunUnprivileged([] {
    testkit::TempDir dir;
    // Mode 0000 refuses access even to the owner. The entry can still be seen from its parent, yet
    // the listing is expected to leave it out.
    const std::string closed = MakeDir(dir, "closed", 0000);
    MakeDir(dir, "open", 0700);
    // Only the owner bits count for Check, but the listing needs real access.
    EXPECT_EQ(MessageOf(MakeDir(dir, "mine", 0700), true, true), "");
    Directory listing(dir.path().c_str());
    EXPECT_EQ(listing.subdirs, (Strings{"mine", "open"}));
    EXPECT_FALSE(listing.Read(closed.c_str(), false));
    chmod(closed.c_str(), 0700);
  });
}
