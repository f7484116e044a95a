// Black-box runs of varisift -clear: the program's own tags leave the ACE file
// and the PHD files the ACE file names, everything else stays; no backup is
// kept; a failure leaves a clear message and every file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "support/testkit.h"
#include "support/file_size_limit.h"
#include "report/tags/project_files.h"

namespace {

using projectfiles::MakeProject;
using projectfiles::Snapshot;
using projectfiles::Varisift;

void ExpectMode0660(const std::string& path) {
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
  EXPECT_EQ(status.st_mode & 07777, 0660u) << path;
}

// ---- a run of the program, then -clear ----

TEST(ClearTags, UndoesARunWithOrWithoutKeep) {
  // An invalid -group pattern does not matter: the run ends before the
  // read filter is built.
  const std::vector<std::vector<std::string>> extras = {{}, {"-keep"}, {"-group", "("}};
  for (const auto& extra : extras) {
    testkit::TempDir dir;
    const std::string project = MakeProject(dir, projectfiles::kProject);
    const auto original = Snapshot(project);
    ASSERT_EQ(Varisift(project, {"-source", "/_"}).status, 0);
    ASSERT_NE(Snapshot(project), original);

    std::vector<std::string> args = {"-clear"};
    args.insert(args.end(), extra.begin(), extra.end());
    const testkit::RunResult run = Varisift(project, args);
    const std::string label = extra.empty() ? "plain" : extra[0];
    EXPECT_EQ(run.status, 0) << label << run.err;
    const std::string progress =
        "\nClearing Varisift tags\n\n   0% done\n  13% done\n  25% done\n  38% done\n  50% done\n"
        "  63% done\n  75% done\n  88% done\n 100% done\n";
    ASSERT_GE(run.err.size(), progress.size());
    EXPECT_EQ(run.err.substr(run.err.size() - progress.size()), progress) << label;
    EXPECT_EQ(run.out, "") << label;

    // The old text comes back, save the empty line before each file's end:
    // the blank line before the first removed consensus tag stays, and a PHD
    // record ends with an empty line and END_SEQUENCE.
    const auto cleared = Snapshot(project);
    ASSERT_EQ(cleared.size(), original.size()) << label;  // no ".bak", no temporary file
    for (const auto& file : original) {
      std::string expected = file.second;
      if (file.first.rfind("edit_dir/", 0) == 0) expected += "\n";
      if (file.first.rfind("phd_dir/", 0) == 0) {
        const std::string::size_type end = expected.rfind("END_SEQUENCE");
        ASSERT_NE(end, std::string::npos);
        expected.insert(end, "\n");
      }
      EXPECT_EQ(cleared.at(file.first), expected) << label << " " << file.first;
      if (file.first.rfind("poly_dir/", 0) != 0) ExpectMode0660(project + "/" + file.first);
    }

    // Clearing again changes nothing.
    ASSERT_EQ(Varisift(project, {"-clear"}).status, 0);
    EXPECT_EQ(Snapshot(project), cleared) << label;
  }
}

TEST(ClearTags, UndoesARunOnARealProject) {
  const std::string shared = testkit::SharedData();
  if (shared.empty()) GTEST_SKIP() << "the shared data folder is absent";
  testkit::TempDir dir;
  const std::string source = shared + "/projects/achlo";
  const std::string project = dir / "achlo";
  projectfiles::CopyProject(source, project);
  const auto original = Snapshot(project);
  ASSERT_EQ(Varisift(project, {"-source", "/_"}).status, 0);
  const testkit::RunResult run = Varisift(project, {"-clear"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto cleared = Snapshot(project);
  ASSERT_EQ(cleared.size(), original.size());
  for (const auto& file : original) {
    std::string expected = file.second;
    // The tag update cut the blank lines at the ACE file's end before its
    // tags; the empty line before the first of them stays.
    if (file.first == "edit_dir/achlo.ace") {
      while (expected.size() > 1 && expected.compare(expected.size() - 2, 2, "\n\n") == 0) expected.pop_back();
      expected += "\n";
    }
    EXPECT_EQ(cleared.at(file.first), expected) << file.first;
  }
}

// ---- hand-written files: which tags are the program's own ----

// Read r1 is named twice, r2 once (on a DS line as MIRA writes it); one DS
// line names no PHD file.
const char kAceReads[] =
    "AS 1 3\n"
    "\n"
    "CO c1 4 2 0 U\n"
    "ACGT\n"
    "\n"
    "RD r1 4 0 0\n"
    "ACGT\n"
    "\n"
    "QA 1 4 1 4\n"
    "DS CHROMAT_FILE: r1 PHD_FILE: r1.phd.1 TIME: Mon Dec 21 12:00:00 2026\n"
    "\n"
    "RD r2 4 0 0\n"
    "ACGT\n"
    "DS TEMPLATE: r2 CHROMAT_FILE: r2 PHD_FILE:   r2.phd.1\r\n"
    "DS CHROMAT_FILE: r3 TIME: none\n"
    "DS CHROMAT_FILE: r1 PHD_FILE: r1.phd.1\n"
    "\n"
    "CT{\n"
    "c1 comment consed 1 2 261221:120000\n"
    "COMMENT{\nmine\nC}\n"
    "}\n"
    "\n";

// Own tags: by the source word in any letter case, closed by "}" with
// trailing blanks, or left open up to the next tag.
const char kAceTags[] =
    "CT{\n"
    "c1 polymorphism variSift 2 2 261221:120000\n"
    "COMMENT{\n99\nC}\n"
    "}\n"
    "\n"
    "CT{\n"
    "c1 repeat VARISIFT 3 4 261221:120000\n"
    "}  \r\n";

const char kAceMiddle[] = "after\n";

const char kAceOpenTag[] =
    "CT{\n"
    "c1 indelSite VariSift 1 1 261221:120000\n"
    "left open\n";

const char kAceEnd[] =
    "CT{\n"
    "c1 note variSiftX 1 1 261221:120000\n"
    "}\n"
    "\n"
    "\n";

const std::string kAce = std::string(kAceReads) + kAceTags + kAceMiddle + kAceOpenTag + kAceEnd;
const std::string kAceCleared = std::string(kAceReads) + kAceMiddle + kAceEnd;

const char kPhdHead[] = "BEGIN_SEQUENCE r\n\nBEGIN_DNA\na 10 5\nc 10 17\nEND_DNA\n";

// After the bases: own tags (by their second line), a foreign tag without an
// empty line before it, an unclosed own tag, and what follows END_SEQUENCE.
const char kPhdTail[] =
    "\n"
    "BEGIN_TAG\nTYPE: homozygoteAA\nSOURCE: variSift\nUNPADDED_READ_POS: 1 1\nEND_TAG\n"
    "BEGIN_TAG\nTYPE: comment\nSOURCE: consed\nUNPADDED_READ_POS: 1 2\n"
    "BEGIN_COMMENT\nSOURCE: variSift\nEND_COMMENT\nEND_TAG\n"
    "\n\n"
    "BEGIN_TAG\nTYPE: dataNeeded\nSOURCE: variSift\r\nUNPADDED_READ_POS: 2 2\n"
    "a note\n"
    "BEGIN_TAG\nTYPE: x\nDATE: 1\nSOURCE: variSift\nEND_TAG\n"
    "\n"
    "END_SEQUENCE\n"
    "\n"
    "WR{\ntemplate dscript 060127:153025\n}\n";

const char kPhdTailCleared[] =
    "\n"
    "BEGIN_TAG\nTYPE: comment\nSOURCE: consed\nUNPADDED_READ_POS: 1 2\n"
    "BEGIN_COMMENT\nSOURCE: variSift\nEND_COMMENT\nEND_TAG\n"
    "\n"
    "BEGIN_TAG\nTYPE: x\nDATE: 1\nSOURCE: variSift\nEND_TAG\n"
    "\n"
    "END_SEQUENCE\n"
    "\n"
    "WR{\ntemplate dscript 060127:153025\n}\n";

std::string MakeHandProject(const testkit::TempDir& dir, const std::string& ace,
                            const std::vector<std::string>& phdNames) {
  const std::string project = dir / "hand";
  testkit::WriteFile(project + "/edit_dir/hand.ace.1", ace);
  testkit::WriteFile(project + "/poly_dir/r1.poly", "");
  for (const std::string& name : phdNames) {
    testkit::WriteFile(project + "/phd_dir/" + name, std::string(kPhdHead) + kPhdTail);
  }
  return project;
}

TEST(ClearTags, KeepsForeignTagsAndDropsOwnOnesByTheirSource) {
  testkit::TempDir dir;
  const std::string project = MakeHandProject(dir, kAce, {"r1.phd.1", "r2.phd.1", "r3.phd.1"});
  const testkit::RunResult run = Varisift(project, {"-clear"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Three PHD names, r1's twice.
  EXPECT_NE(run.err.find("Clearing Varisift tags\n\n   0% done\n  34% done\n  67% done\n 100% done\n"),
            std::string::npos)
      << run.err;
  const auto after = Snapshot(project);
  EXPECT_EQ(after.size(), 5u);
  EXPECT_EQ(after.at("edit_dir/hand.ace.1"), kAceCleared);
  EXPECT_EQ(after.at("phd_dir/r1.phd.1"), std::string(kPhdHead) + kPhdTailCleared);
  EXPECT_EQ(after.at("phd_dir/r2.phd.1"), std::string(kPhdHead) + kPhdTailCleared);
  // No DS line names r3's PHD file.
  EXPECT_EQ(after.at("phd_dir/r3.phd.1"), std::string(kPhdHead) + kPhdTail);
}

// ---- failures ----

TEST(ClearTags, PhdFileThatCannotBeOpenedOrIsCutShortEndsTheRunAndChangesNothing) {
  struct Case {
    const char* name;     // PHD file named by r2's DS line
    const char* phd;      // its text, or null for none
    const char* message;  // after the PHD directory
  };
  const Case cases[] = {
      {"r2.phd.1", nullptr, "ERROR: can not open the PHD file %sr2.phd.1\n"},  // missing
      {"sub", nullptr, "ERROR: can not open the PHD file %ssub\n"},            // a directory
      {"r2.phd.1", "", "ERROR: invalid PHD file %sr2.phd.1ERROR: invalid PHD file %sr2.phd.1, line 0\n\n"},
      {"r2.phd.1", "BEGIN_SEQUENCE r\nBEGIN_DNA\na 10 5\n",
       "ERROR: no END_DNA line in PHD file %sr2.phd.1ERROR: invalid PHD file %sr2.phd.1, line 3\n\n"},
      {"r2.phd.1", "BEGIN_SEQUENCE r\nEND_DNA\nEND_SEQUENCE\n",
       "ERROR: invalid PHD file %sr2.phd.1ERROR: invalid PHD file %sr2.phd.1, line 3\n\n"},
  };
  for (const Case& c : cases) {
    testkit::TempDir dir;
    std::string ace = kAce;
    ace.replace(ace.find("r2.phd.1"), 8, c.name);
    const std::string project = MakeHandProject(dir, ace, {"r1.phd.1"});
    testkit::WriteFile(project + "/phd_dir/sub/x", "");
    if (c.phd != nullptr) testkit::WriteFile(project + "/phd_dir/" + c.name, c.phd);
    const auto original = Snapshot(project);
    const testkit::RunResult run = Varisift(project, {"-clear"});
    EXPECT_EQ(run.status, 1) << c.message;
    std::string message = c.message;
    for (size_t at; (at = message.find("%s")) != std::string::npos;) message.replace(at, 2, project + "/phd_dir/");
    EXPECT_NE(run.err.find(message + "\nVARISIFT is terminating.\n"), std::string::npos) << c.message << run.err;
    // Nothing is renamed before every cleaned copy is written, and no
    // temporary file is left.
    EXPECT_EQ(Snapshot(project), original) << c.message;
    EXPECT_EQ(testkit::ListDir(project + "/phd_dir").size(), c.phd != nullptr ? 3u : 2u) << c.message;
  }
}

TEST(ClearTags, PhdFileNameWithADirectoryPartIsSkippedAsTheLoaderSkipsIt) {
  for (const char* name : {"../edit_dir/hand.ace.1", "..", "."}) {
    testkit::TempDir dir;
    std::string ace = kAce;
    ace.replace(ace.find("r2.phd.1"), 8, name);
    std::string aceCleared = kAceCleared;
    aceCleared.replace(aceCleared.find("r2.phd.1"), 8, name);
    const std::string project = MakeHandProject(dir, ace, {"r1.phd.1"});
    const testkit::RunResult run = Varisift(project, {"-clear"});
    EXPECT_EQ(run.status, 0) << name << run.err;
    EXPECT_NE(run.err.find("    Unable to open file " + project + "/phd_dir/" + name + " - skipping.\n"),
              std::string::npos)
        << name << run.err;
    EXPECT_EQ(testkit::ReadFile(project + "/edit_dir/hand.ace.1"), aceCleared) << name;
    EXPECT_EQ(testkit::ReadFile(project + "/phd_dir/r1.phd.1"), std::string(kPhdHead) + kPhdTailCleared) << name;
    EXPECT_EQ(testkit::ListDir(project + "/phd_dir"), std::vector<std::string>{"r1.phd.1"}) << name;
  }
}

TEST(ClearTags, FailedWriteLeavesTheOriginalAndNoTemporaryFile) {
  testkit::TempDir dir;
  const std::string project = MakeHandProject(dir, kAce, {"r1.phd.1", "r2.phd.1"});
  const auto original = Snapshot(project);
  testkit::RunResult run;
  {
    FileSizeLimit limit(64);
    run = Varisift(project, {"-clear"});
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ERROR: can not write file " + project + "/edit_dir/temp"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(project + "/edit_dir/hand.ace.1 is left unchanged\n"), std::string::npos) << run.err;
  EXPECT_EQ(Snapshot(project), original);
}

TEST(ClearTags, AceFileThatCannotBeOpened) {
  testkit::TempDir dir;
  const std::string project = MakeHandProject(dir, kAce, {"r1.phd.1"});
  testkit::WriteFile(project + "/edit_dir/d.ace/x", "");  // -ace names a directory
  const auto original = Snapshot(project);
  const testkit::RunResult run = Varisift(project, {"-clear", "-ace", "d.ace"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Clearing Varisift tags\n\nERROR: can not open the ACE file " + project +
                         "/edit_dir/d.ace\n\nVARISIFT is terminating.\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Snapshot(project), original);
}

}  // namespace

namespace {

// -clear empties a report file named with -output, as the opening of the
// report always did, but only once the clearing has succeeded.
TEST(ClearTags, AReportFileIsEmptiedOnlyWhenTheClearingSucceeds) {
  testkit::TempDir dir;
  const std::string project = MakeHandProject(dir, kAce, {"r1.phd.1"});
  const std::string report = project + "/edit_dir/varisift.out";
  testkit::WriteFile(report, "an earlier report\n");
  const auto original = Snapshot(project);
  const testkit::RunResult failed = Varisift(project, {"-clear", "-output"});  // no r2.phd.1
  EXPECT_EQ(failed.status, 1) << failed.err;
  EXPECT_EQ(Snapshot(project), original);
  testkit::WriteFile(project + "/phd_dir/r2.phd.1", std::string(kPhdHead) + kPhdTail);
  const testkit::RunResult run = Varisift(project, {"-clear", "-output"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testkit::ReadFile(report), "");
  EXPECT_EQ(Snapshot(project).size(), original.size() + 1);  // r2.phd.1, and no temporary file
}

}  // namespace
