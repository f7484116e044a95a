// The project set-up, tested in-process: the choice of the ACE file, the
// rank limit, the resolved directories and file paths.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/files.h"
#include "app/application.h"
#include "input/parameters.h"
#include "support/testkit.h"
#include "support/app_defaults.h"

namespace {

using Varisift::Files;
using Varisift::Parameters;

// Gives `root` the three directories a set-up looks for and puts each named file into edit_dir
// with the same short header. An empty list still creates edit_dir, so the "no file qualifies"
// cases fail over the missing file and not over a missing directory.
void MakeProject(const std::string& root, const std::vector<std::string>& aceNames) {
  for (const char* d : {"/edit_dir", "/phd_dir", "/poly_dir"}) testkit::MakeDirs(root + d);
  for (const auto& name : aceNames) testkit::WriteFile(root + "/edit_dir/" + name, "AS 0 0\n");
}

struct SetUpResult {
  std::unique_ptr<Files> files;
  int thrown = 0;  // the integer the set-up threw, 0 when it passed
};

// Runs the set-up on a new file context with PWD = `pwd`.
SetUpResult RunSetUp(Parameters& settings, const std::string& pwd) {
  // PWD has to be set before the Files object is built: its constructor already takes currentDir
  // from it, as ConstructionDefaults shows.
  setenv("PWD", pwd.c_str(), 1);
  SetUpResult result;
  result.files.reset(new Files);
  // Files works on the caller's settings, not on a copy. That is how the tests can read the chosen
  // aceFile and the scoreLimit back from `settings` after the run.
  result.files->parameters = &settings;
  testing::internal::CaptureStderr();
  try {
    result.files->SetUp();
  } catch (int value) {
    result.thrown = value;
  }
  // Ends the capture begun above and drops the text. It stands after the catch so that a passing
  // and a throwing set-up both reach it; a capture left running would break the next one.
  testing::internal::GetCapturedStderr();
  return result;
}

TEST(SetUp, ChoosesTheAceFileWithTheHighestVersion) {
  struct Case {
    std::vector<std::string> names;
    std::string chosen;  // "" when no file qualifies
  };
  // The part after ".ace." ranks as a number: 12 beats 9, although "9" sorts after "12" as text.
  // Trailing text is tolerated, so "proj.ace.2.old" counts as 2 and beats 1, and "notes.ace.txt"
  // still qualifies when it stands alone. A negative version or an upper-case ".ACE" does not
  // qualify, and a version too long for a 64-bit integer still beats 5.
  const Case cases[] = {
      {{"proj.ace", "proj.ace.1", "proj.ace.12", "proj.ace.9"}, "proj.ace.12"},
      {{"proj.ace", "proj.ace.bak"}, "proj.ace"},
      {{"proj.ace.2.old", "proj.ace.1"}, "proj.ace.2.old"},
      {{"notes.ace.txt"}, "notes.ace.txt"},
      {{"a.ace.-3", "b.ace.0"}, "b.ace.0"},
      {{"a.ace.-3"}, ""},
      {{"proj.ACE"}, ""},
      {{"readme.txt"}, ""},
      {{}, ""},
      {{"x.ace.99999999999999999999999", "x.ace.5"}, "x.ace.99999999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.empty() ? "(empty)" : c.names[0]);
    testkit::TempDir tmp;
    MakeProject(tmp.path(), c.names);
    // Fresh settings for each case: the set-up writes its choice into aceFile, and a name left
    // there would be taken as given in the next round.
    Parameters settings = testkit::AppDefaults();
    SetUpResult r = RunSetUp(settings, tmp.path());
    if (c.chosen.empty()) {
      EXPECT_EQ(r.thrown, 2);
    } else {
      EXPECT_EQ(r.thrown, 0);
      // The settings receive the bare name, while Files holds the full path under edit_dir.
      EXPECT_EQ(settings.aceFile, c.chosen);
      EXPECT_EQ(r.files->aceFile, tmp.path() + "/edit_dir/" + c.chosen);
    }
  }
}

TEST(SetUp, NamedAceFile) {
  testkit::TempDir tmp;
  MakeProject(tmp.path(), {"only.ace"});
  struct Case {
    std::string name, resolved;
  };
  // A bare name found in edit_dir gains that directory. A name that is not there is kept as given
  // and the set-up still passes, so success does not prove that the file exists. An absolute path
  // stays unchanged.
  const Case cases[] = {
      {"only.ace", tmp.path() + "/edit_dir/only.ace"},
      {"none.ace", "none.ace"},
      {tmp.path() + "/edit_dir/only.ace", tmp.path() + "/edit_dir/only.ace"},
  };
  for (const Case& c : cases) {
    Parameters settings = testkit::AppDefaults();
    settings.aceFile = c.name;
    SetUpResult r = RunSetUp(settings, tmp.path());
    EXPECT_EQ(r.thrown, 0);
    EXPECT_EQ(r.files->aceFile, c.resolved);
  }
}

TEST(SetUp, ReportNamedAsTheAceFileLeavesItAlone) {
  testkit::TempDir tmp;
  MakeProject(tmp.path(), {"p.ace"});
  // The bare name and the absolute path lead to the same file, so the clash has to be found on
  // resolved paths, not on the names as typed.
  for (const std::string& name : {std::string("p.ace"), tmp.path() + "/edit_dir/p.ace"}) {
    Parameters settings = testkit::AppDefaults();
    settings.outputToFile = true;
    settings.outputFile = name;
    SetUpResult r = RunSetUp(settings, tmp.path());
    EXPECT_EQ(r.thrown, 1) << name;
    // The content is checked besides the thrown 1, because opening the report for writing before
    // the comparison would already have emptied the ACE file.
    EXPECT_EQ(testkit::ReadFile(tmp.path() + "/edit_dir/p.ace"), "AS 0 0\n") << name;
  }
}

TEST(SetUp, RankLimitSetsTheScoreLimit) {
  testkit::TempDir tmp;
  MakeProject(tmp.path(), {"p.ace"});
  // Ranks 1 to 5 match entry rank - 1 of the rankThresholds listed in ConstructionDefaults: rank 2
  // gives entry 1, which is 95, and rank 4 gives entry 3, which is 70. Rank 0 ends at 70 too, and
  // 6, one past the table, gives 0.
  const std::pair<long, float> cases[] = {{0, 70.0f}, {1, 99.0f}, {2, 95.0f}, {4, 70.0f}, {5, 50.0f}, {6, 0.0f}};
  for (const auto& c : cases) {
    Parameters settings = testkit::AppDefaults();
    settings.rankLimit = c.first;
    SetUpResult r = RunSetUp(settings, tmp.path());
    EXPECT_EQ(r.thrown, 0);
    EXPECT_EQ(r.files->rankLimit, c.first);
    EXPECT_FLOAT_EQ(settings.scoreLimit, c.second) << c.first;
  }
}

TEST(SetUp, DirectoriesAndPaths) {
  testkit::TempDir tmp;
  const std::string root = tmp.path();
  MakeProject(root, {"p.ace"});
  testkit::MakeDirs(root + "/runs");
  Parameters settings = testkit::AppDefaults();
  settings.navFile = "runs/a";    // command-line form keeps the name as given
  settings.indelNavFile = "indel.nav";
  settings.verbosity = 2;
  settings.updateFiles = false;
  SetUpResult r = RunSetUp(settings, root);
  ASSERT_EQ(r.thrown, 0);
  const Files* files = r.files.get();
  EXPECT_EQ(std::string(files->projectDir.data), root + "/");
  EXPECT_EQ(files->aceDir, root + "/edit_dir/");
  EXPECT_EQ(std::string(files->phdDir.data), root + "/phd_dir/");
  EXPECT_EQ(std::string(files->polyDir.data), root + "/poly_dir/");
  // A name with a directory part is resolved against the project and gains ".nav". The bare
  // "indel.nav" goes to edit_dir instead, and its suffix is not doubled.
  EXPECT_EQ(std::string(files->navFile.data), root + "/runs/a.nav");
  EXPECT_EQ(std::string(files->indelNavFile.data), root + "/edit_dir/indel.nav");
  EXPECT_EQ(std::string(files->outputFile.data), root + "/edit_dir/varisift.out");
  EXPECT_EQ(std::string(files->tagType.data), "genotype");
  EXPECT_EQ(files->verbosity, 2);
  EXPECT_FALSE(files->updateFiles);
  const std::string temp = files->tempFile.data;
  // The root is compared and cut off first, since it may hold digits of its own that DigitsAsNine
  // would change. What remains is "temp" and twelve digits.
  EXPECT_EQ(temp.substr(0, root.size()), root);
  EXPECT_EQ(testkit::DigitsAsNine(temp.substr(root.size())), "/edit_dir/temp999999999999");
  EXPECT_EQ(files->output, &std::cout);
}

TEST(SetUp, EditDirectoryIsCutOnlyAsAWholeLastComponent) {
  testkit::TempDir tmp;
  const std::string root = tmp.path();
  // Decoys for a cut made on the text alone: stripping "edit_dir" from ".../myedit_dir" leaves
  // ".../my", from which myphd_dir and mypoly_dir would be found. With p.ace in myedit_dir such a
  // set-up would pass, and only the path checks below would tell.
  for (const char* d : {"/myedit_dir", "/myphd_dir", "/mypoly_dir"}) testkit::MakeDirs(root + d);
  testkit::WriteFile(root + "/myedit_dir/p.ace", "AS 0 0\n");
  MakeProject(root + "/myedit_dir", {"q.ace"});
  Parameters settings = testkit::AppDefaults();
  SetUpResult r = RunSetUp(settings, root + "/myedit_dir");
  ASSERT_EQ(r.thrown, 0);
  EXPECT_EQ(r.files->aceDir, root + "/myedit_dir/edit_dir/");
  EXPECT_EQ(std::string(r.files->phdDir.data), root + "/myedit_dir/phd_dir/");

  // An absolute edit directory leaves the project uncut.
  settings = testkit::AppDefaults();
  settings.aceDir = root + "/myedit_dir/";
  r = RunSetUp(settings, root + "/myedit_dir");
  ASSERT_EQ(r.thrown, 0);
  EXPECT_EQ(std::string(r.files->phdDir.data), root + "/myedit_dir/phd_dir/");
}

TEST(Files, ConstructionDefaults) {
  setenv("PWD", "/some/where", 1);
  Files files;
  EXPECT_EQ(std::string(files.currentDir.data), "/some/where/");
  EXPECT_EQ(files.parameters, nullptr);
  EXPECT_EQ(files.indelHetTag, "heterozygoteIndel");
  // Compares the five entries through a pointer range, as rankThresholds is a plain array here.
  EXPECT_EQ(std::vector<int>(files.rankThresholds, files.rankThresholds + 5),
            (std::vector<int>{99, 95, 90, 70, 50}));
  EXPECT_EQ(testkit::DigitsAsNine(files.dateText), "99/99/99 99:99:99");
  EXPECT_TRUE(files.columnTags.empty());
}

}  // namespace
