// Black-box runs of varisift that write tags back into projects made by the
// fixture generator and into a copy of a real project: what changes, what
// stays byte for byte, backups, updating off, write failures, and an
// independent reader (Biopython) reading the rewritten files.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/demo_contig.h"
#include "support/testkit.h"
#include "support/file_size_limit.h"
#include "report/tags/project_files.h"

namespace {

using projectfiles::kProject;
using projectfiles::MakeProject;
using projectfiles::Snapshot;
using projectfiles::Varisift;

// The run dates of the program's own tags.
std::string MaskDates(const std::string& text) {
  return testkit::Mask(text, {"DATE: \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d", " variSift (\\d+) (\\d+) \\d{6}:\\d{6}"});
}

// The program's own read tags of a PHD file: "TYPE@START-END" each.
std::string ReadTags(const std::string& phd) {
  std::string out;
  std::istringstream in(phd);
  std::string line, type;
  bool own = false;
  while (std::getline(in, line)) {
    if (line == "BEGIN_TAG") own = false;
    if (line.rfind("TYPE: ", 0) == 0) type = line.substr(6);
    if (line == "SOURCE: variSift") own = true;
    if (own && line.rfind("UNPADDED_READ_POS: ", 0) == 0) {
      std::string range = line.substr(19);
      std::replace(range.begin(), range.end(), ' ', '-');
      out += type + "@" + range + " ";
    }
  }
  return out;
}

// The program's own consensus tags of an ACE file: "contig type start end" lines.
std::string ConsensusTags(const std::string& ace) {
  std::string out;
  std::istringstream in(ace);
  std::string line;
  while (std::getline(in, line)) {
    if (line != "CT{" || !std::getline(in, line)) continue;
    std::istringstream words(line);
    std::string contig, type, source, start, end;
    words >> contig >> type >> source >> start >> end;
    if (source == "variSift") out += contig + " " + type + " " + start + " " + end + "\n";
  }
  return out;
}

// The text with its blank lines at the end cut back to one line end.
std::string Trimmed(std::string text) {
  while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') text.pop_back();
  return text;
}

TEST(TagsProject, TagsAreAddedAndARerunChangesOnlyTheirDates) {
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, kProject);
  const auto original = Snapshot(project);
  const testkit::RunResult run = Varisift(project, {"-source", "/_"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Said once, at the end, when the files are in place.
  const std::string end = "Updating the ACE file " + project + "/edit_dir/demo.ace.1\nUpdated the PHD files.\n";
  ASSERT_GE(run.err.size(), end.size());
  EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end) << run.err;
  EXPECT_EQ(run.err.find("Updated the PHD files."), run.err.size() - 23) << run.err;
  const auto once = Snapshot(project);
  ASSERT_EQ(once.size(), original.size());  // no backup, no temporary file

  // The ACE file: the old text, then this run's tags, one per site.
  const std::string oldAce = original.at("edit_dir/demo.ace.1");
  const std::string newAce = once.at("edit_dir/demo.ace.1");
  const std::string kept = Trimmed(oldAce);
  ASSERT_EQ(newAce.substr(0, kept.size()), kept);
  EXPECT_EQ(ConsensusTags(newAce.substr(kept.size())), "ctg1 variSiftRank1 60 60\nctg1 variSiftRank2 80 80\n");
  EXPECT_EQ(ConsensusTags(newAce), ConsensusTags(newAce.substr(kept.size())));

  // Each PHD file: the old text up to END_SEQUENCE, then the read's tags.
  for (const auto& file : original) {
    if (file.first.rfind("phd_dir/", 0) != 0) continue;
    const std::string head = file.second.substr(0, file.second.rfind("END_SEQUENCE"));
    EXPECT_EQ(once.at(file.first).substr(0, head.size()), head) << file.first;
    EXPECT_EQ(once.at(file.first).substr(once.at(file.first).size() - 14), "\nEND_SEQUENCE\n");
  }
  EXPECT_EQ(ReadTags(once.at("phd_dir/ctg1_a_1_F.phd.1")),
            "homozygoteGG@60-60 homozygoteTT@80-80 dataNeeded@1-4 dataNeeded@115-118 ");
  EXPECT_EQ(ReadTags(once.at("phd_dir/ctg1_b_2_R.phd.1")),
            "homozygoteAA@59-59 heterozygoteGT@39-39 dataNeeded@1-4 dataNeeded@115-118 ");
  EXPECT_EQ(once.at("poly_dir/ctg1_a_1_F.poly"), original.at("poly_dir/ctg1_a_1_F.poly"));

  const testkit::RunResult again = Varisift(project, {"-source", "/_"});
  ASSERT_EQ(again.status, 0) << again.err;
  const auto twice = Snapshot(project);
  ASSERT_EQ(twice.size(), once.size());
  for (const auto& file : once) EXPECT_EQ(MaskDates(twice.at(file.first)), MaskDates(file.second)) << file.first;
}

// A PHD file many times the size of the loader's read buffer, with a long
// trailing block of another program after END_SEQUENCE: its rewrite keeps
// every byte before END_SEQUENCE and after it, whether it is made from the
// bytes read at load (at the read's release) or from the file read again
// (with indel detection, at the end of the contig).
TEST(TagsProject, LargePhdFileIsRewrittenWithEveryByteKept) {
  const std::vector<std::vector<std::string>> settings = {{"-source", "/_"}, {"-source", "/_", "-indel"}};
  for (const auto& args : settings) {
    testkit::TempDir dir;
    const std::string project = MakeProject(dir, kProject);
    const std::string name = "phd_dir/ctg1_a_1_F.phd.1";
    std::string trailer = "\nBEGIN_OTHER\n";
    for (int i = 0; trailer.size() < 400000; ++i) trailer += "line " + std::to_string(i) + " of another program\n";
    trailer += "END_OTHER\n";
    const std::string original = testkit::ReadFile(project + "/" + name) + trailer;
    testkit::WriteFile(project + "/" + name, original);
    const testkit::RunResult run = Varisift(project, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string after = testkit::ReadFile(project + "/" + name);
    const std::string::size_type end = original.rfind("END_SEQUENCE");
    ASSERT_GT(after.size(), original.size()) << args.back();
    EXPECT_EQ(after.substr(0, end), original.substr(0, end)) << args.back();
    EXPECT_EQ(after.substr(after.size() - trailer.size() - 14), "\nEND_SEQUENCE\n" + trailer) << args.back();
    EXPECT_EQ(ReadTags(after), "homozygoteGG@60-60 homozygoteTT@80-80 dataNeeded@1-4 dataNeeded@115-118 ")
        << args.back();
  }
}

TEST(TagsProject, KeepLeavesEachOldFileAsBackup) {
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, kProject);
  const auto original = Snapshot(project);
  const testkit::RunResult run = Varisift(project, {"-source", "/_", "-keep"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto after = Snapshot(project);
  for (const auto& file : original) {
    if (file.first.rfind("poly_dir/", 0) == 0) continue;
    ASSERT_EQ(after.count(file.first + ".bak"), 1u) << file.first;
    EXPECT_EQ(after.at(file.first + ".bak"), file.second) << file.first;
  }
  EXPECT_EQ(after.size(), original.size() + 9);  // one ACE and eight PHD backups
}

// A ".bak" that is a second name of its file, as a run stopped between a
// backup link and its rename leaves it: the next -keep run leaves no
// temporary link behind, and the backup is still the old file.
TEST(TagsProject, KeepOverABackupThatIsTheFileItselfLeavesNoTemporaryLink) {
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, kProject);
  const std::string phd = project + "/phd_dir/ctg1_b_1_F.phd.1";
  ASSERT_EQ(link(phd.c_str(), (phd + ".bak").c_str()), 0);
  const auto original = Snapshot(project);
  const testkit::RunResult run = Varisift(project, {"-source", "/_", "-keep"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testkit::ReadFile(phd + ".bak"), original.at("phd_dir/ctg1_b_1_F.phd.1"));
  EXPECT_NE(testkit::ReadFile(phd), original.at("phd_dir/ctg1_b_1_F.phd.1"));
  for (const auto& file : Snapshot(project)) EXPECT_EQ(file.first.find("temp"), std::string::npos) << file.first;
}

// Two reads name one PHD file: the file is rewritten once, and its backup
// is the file as it was before the run, in either pipeline.
TEST(TagsProject, APhdFileNamedByTwoReadsKeepsTheOldFileAsBackup) {
  for (const char* mode : {"", "-lomem", "-indel"}) {
    testkit::TempDir dir;
    const std::string project = MakeProject(dir, kProject);
    const std::string ace = project + "/edit_dir/demo.ace.1";
    std::string text = testkit::ReadFile(ace);
    const std::string ds = "PHD_FILE: ctg1_c_1_F.phd.1";
    text.replace(text.find(ds), ds.size(), "PHD_FILE: ctg1_a_1_F.phd.1");
    testkit::WriteFile(ace, text);
    const auto original = Snapshot(project);
    std::vector<std::string> args = {"-source", "/_", "-keep"};
    if (*mode != '\0') args.push_back(mode);
    const testkit::RunResult run = Varisift(project, args);
    ASSERT_EQ(run.status, 0) << mode << run.err;
    const auto after = Snapshot(project);
    const std::string shared = "phd_dir/ctg1_a_1_F.phd.1";
    EXPECT_EQ(after.at(shared + ".bak"), original.at(shared)) << mode;
    EXPECT_NE(after.at(shared), original.at(shared)) << mode;
    for (const auto& file : after) EXPECT_EQ(file.first.find("temp"), std::string::npos) << mode << file.first;
  }
}

TEST(TagsProject, UpdateOffWritesNothing) {
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, kProject);
  const auto original = Snapshot(project);
  const testkit::RunResult run = Varisift(project, {"-source", "/_", "-update", "off", "-indel"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Not updating the PHD files.\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Not updating the ACE file.\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Updating the ACE file"), std::string::npos) << run.err;
  EXPECT_TRUE(Snapshot(project) == original);
}

TEST(TagsProject, WithIndelDetectionEveryReadIsRewrittenAtTheContigEnd) {
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, kProject);
  const testkit::RunResult run = Varisift(project, {"-source", "/_", "-indel"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Updated the PHD files.\n"), std::string::npos) << run.err;
  const auto after = Snapshot(project);
  EXPECT_EQ(after.size(), 17u);
  EXPECT_EQ(ReadTags(after.at("phd_dir/ctg1_a_1_F.phd.1")),
            "homozygoteGG@60-60 homozygoteTT@80-80 dataNeeded@1-4 dataNeeded@115-118 ");
}

TEST(TagsProject, ReadWithoutPhdFileGetsNone) {
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, std::string(kProject) + "missing phd ctg1_c_1_F\nmissing poly ctg1_d_1_F\n");
  const auto original = Snapshot(project);
  const testkit::RunResult run = Varisift(project, {"-source", "/_"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto after = Snapshot(project);
  EXPECT_EQ(after.count("phd_dir/ctg1_c_1_F.phd.1"), 0u);
  EXPECT_EQ(after.size(), original.size());
  // The read without a POLY file was read from its PHD file: it is marked
  // as needing data over its whole length.
  EXPECT_EQ(ReadTags(after.at("phd_dir/ctg1_d_1_F.phd.1")), "dataNeeded@1-118 ");
}

// Runs varisift with writes to files limited to `bytes` each, which makes
// the rewrite of any larger file fail, also for root.
testkit::RunResult RunWithFileSizeLimit(const std::string& project, rlim_t bytes) {
  FileSizeLimit limit(bytes);
  return Varisift(project, {"-source", "/_"});
}

TEST(TagsProject, FailedWritesLeaveTheOriginalsAndNoTemporaryFile) {
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, kProject);
  const auto original = Snapshot(project);

  // A PHD rewrite fails: the run ends at once.
  testkit::RunResult run = RunWithFileSizeLimit(project, 1024);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ERROR: can not write file " + project + "/phd_dir/temp"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("VARISIFT is terminating."), std::string::npos) << run.err;
  EXPECT_TRUE(Snapshot(project) == original);

  // Every PHD file fits, the new ACE file does not.
  testkit::TempDir sizing;
  const std::string measured = MakeProject(sizing, kProject);
  ASSERT_EQ(Varisift(measured, {"-source", "/_"}).status, 0);
  size_t largestPhd = 0;
  size_t newAce = 0;
  for (const auto& file : Snapshot(measured)) {
    if (file.first.rfind("phd_dir/", 0) == 0) largestPhd = std::max(largestPhd, file.second.size());
    if (file.first == "edit_dir/demo.ace.1") newAce = file.second.size();
  }
  ASSERT_LT(largestPhd, newAce);
  run = RunWithFileSizeLimit(project, largestPhd);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ERROR: cannot write file " + project + "/edit_dir/temp"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(project + "/edit_dir/demo.ace.1 is left unchanged"), std::string::npos) << run.err;
  // The PHD files were written, but none is put in place without the ACE file.
  EXPECT_TRUE(Snapshot(project) == original);
}

TEST(TagsProject, AFileSizeLimitIsReportedAsAFailedWrite) {
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, kProject);
  const auto original = Snapshot(project);
  testkit::RunResult run;
  {
    // The program itself must keep the signal from ending it.
    FileSizeLimit limit(1024, FileSizeLimit::KeepSignal);
    run = Varisift(project, {"-source", "/_"});
  }
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("ERROR: can not write file " + project + "/phd_dir/temp"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("VARISIFT is terminating."), std::string::npos) << run.err;
  EXPECT_TRUE(Snapshot(project) == original);
}

// Two contigs; a defect in a PHD file of the second is found only after the
// reads of the first were released and their new PHD files written.
const std::string kTwoContigs = democontig::kHead + democontig::kVariants +
    "contig ctg2\n"
    "consensus TTGACCTAGGCATGCAATCGGATCCACGTTGCAGGCTAGCTAGGATCCGATCGATCGGCTAAGCTTAGCCGATCGATGCATGCAAGC"
    "TAGCTAGCTACGATCGTAGCTAGGCTAAGCT\n"
    "individual c\n het 50 A\n"
    "individual d\n";

// The report and navigation files of an earlier run stay as they were too,
// and no message says that a file was updated.
TEST(TagsProject, AFailedRunChangesNoProjectFile) {
  for (const bool indel : {false, true}) {
    testkit::TempDir dir;
    const std::string project = MakeProject(dir, kTwoContigs);
    const std::string bad = project + "/phd_dir/ctg2_d_2_R.phd.1";
    std::string phd = testkit::ReadFile(bad);
    phd.insert(phd.find("BEGIN_DNA\n") + 10, "X\n");
    testkit::WriteFile(bad, phd);
    for (const char* name : {"varisift.out", "varisift.nav", "indel.nav"}) {
      testkit::WriteFile(project + "/edit_dir/" + name, std::string("an earlier run's ") + name + "\n");
    }
    const auto original = Snapshot(project);
    std::vector<std::string> args = {"-source", "/_", "-keep", "-output", "-nav", "-inav"};
    if (indel) args.push_back("-indel");
    const testkit::RunResult run = Varisift(project, args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("ERROR: Missing data in PHD file " + bad), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Updated"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("written"), std::string::npos) << run.err;
    EXPECT_TRUE(Snapshot(project) == original) << "indel " << indel;  // no new file, no temporary, no backup
    // New names are not made either.
    const testkit::RunResult other = Varisift(project, {"-source", "/_", "-output", "new.out", "-nav", "new", "-inav",
                                                        "newer", "-indel"});
    EXPECT_EQ(other.status, 1) << other.err;
    EXPECT_TRUE(Snapshot(project) == original) << "indel " << indel;
  }
}

// An own consensus tag of an earlier run whose closing "}" line was lost
// (say, in an editor) stands before the reads: the update and -clear drop the
// tag alone and keep the reads behind it.
TEST(TagsProject, AnOwnConsensusTagWithoutItsClosingLineTakesNothingElse) {
  const char* const kOpenTags[] = {
      "CT{\nctg1 repeat variSift 3 4 261220:120000\nCOMMENT{\n2-mer\nC}\n\n",
      "CT{\nctg1 polymorphism variSift 80 80 261220:120000\n\n",
  };
  for (const char* open : kOpenTags) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-source", "/_"}, std::vector<std::string>{"-clear"}}) {
      testkit::TempDir cleanDir, dir;
      const std::string clean = MakeProject(cleanDir, kProject);
      const std::string project = MakeProject(dir, kProject);
      const std::string ace = project + "/edit_dir/demo.ace.1";
      std::string text = testkit::ReadFile(ace);
      text.insert(text.find("\nRD ") + 1, open);
      testkit::WriteFile(ace, text);
      const testkit::RunResult run = Varisift(project, args);
      ASSERT_EQ(run.status, 0) << args[0] << " " << open << run.err;
      ASSERT_EQ(Varisift(clean, args).status, 0);
      // As if the tag had never been there.
      EXPECT_EQ(MaskDates(testkit::ReadFile(ace)), MaskDates(testkit::ReadFile(clean + "/edit_dir/demo.ace.1")))
          << args[0] << " " << open;
    }
  }
}

// With -ms x a site inside a repeat is capped to the score limit: the report
// and its ACE tag show the limit itself (its percent, or with -rank the
// limit's rank), in either pipeline; a limit whose float lies on its percent
// (0.5) and an uncapped site (-ms on) show as before.
TEST(TagsProject, ASiteCappedInsideARepeatShowsTheLimit) {
  // A homozygous variant at 56, inside a run of twelve A's.
  const std::string description =
      "seed 3\nproject demo\ncontig ctg1\nconsensus "
      "ACGTTGCAGGCTAGCTAGGATCCGATCGATCGGCTAAGCTTAGCCGATCGAAAAAAAAAAAACATGCAAGCTTGACCTAGGCATGCAATCGGATCCTAGCTAGC\n"
      "individual a\n hom 56 G\nindividual b\nindividual c\nindividual d\n";
  const struct {
    std::vector<std::string> args;
    const char* shown;  // in the report's site line and the tag's comment
    const char* type;   // of the tag
  } cases[] = {
      {{"-ms", "x"}, "70", "variSiftRank4"},
      {{"-ms", "x", "-rank", "4"}, "4", "variSiftRank4"},
      {{"-ms", "x", "-rank"}, "4", "variSiftRank4"},
      {{"-ms", "x", "-rank", "2"}, "2", "variSiftRank2"},
      {{"-ms", "x", "-rank", "3"}, "3", "variSiftRank3"},
      {{"-ms", "x", "-score", "50"}, "50", "variSiftRank5"},
      {{"-ms", "on"}, "99", "variSiftRank1"},
  };
  testkit::TempDir dir;
  const std::string project = MakeProject(dir, description);
  for (const auto& c : cases) {
    for (const char* lomem : {"on", "off"}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-source", "/_", "-lomem", lomem});
      const testkit::RunResult run = Varisift(project, args);
      SCOPED_TRACE(testing::PrintToString(args));
      ASSERT_EQ(run.status, 0) << run.err;
      const std::string poly = "\nBEGIN_POLY\n56        GATCGAAAAA  A  G  AAAAAACATG  " + std::string(c.shown) +
                               "\nEND_POLY\n";
      EXPECT_NE(run.out.find(poly), std::string::npos) << run.out;
      const std::string ace = testkit::ReadFile(project + "/edit_dir/demo.ace.1");
      EXPECT_EQ(ConsensusTags(ace), "ctg1 " + std::string(c.type) + " 56 56\nctg1 repeat 51 62\n");
      const std::string comment = std::string("\nCOMMENT{\n") + c.shown + "\nC}\n";
      EXPECT_EQ(ace.substr(ace.find('\n', ace.find(" variSift 56 56 ")), comment.size()), comment);
    }
  }
}

// A ".bak" name taken by a directory (with -keep) is found in the
// preparation of the final renames, before the first of them: the run
// leaves every file as it was, in either pipeline.  (A rename that fails
// once the preparation has passed is undone as the library tests show.)
TEST(TagsProject, ABackupNameTakenByADirectoryStopsTheRunBeforeAnyRenameAndLeavesEveryFileAsItWas) {
  for (const bool indel : {false, true}) {
    testkit::TempDir dir;
    const std::string project = MakeProject(dir, kTwoContigs);
    const std::string blocked = project + "/phd_dir/ctg2_c_1_F.phd.1";
    testkit::WriteFile(blocked + ".bak/x", "");
    testkit::WriteFile(project + "/edit_dir/varisift.out", "an earlier report\n");
    const auto original = Snapshot(project);
    std::vector<std::string> args = {"-source", "/_", "-keep", "-output", "-nav", "-inav"};
    if (indel) args.push_back("-indel");
    const testkit::RunResult run = Varisift(project, args);
    EXPECT_EQ(run.status, 1) << indel;
    const std::string report = "ERROR: can not rename " + blocked + " to " + blocked + ".bak\nERROR: none of the "
                               "run's 12 rewritten files was put in place\n\n\nVARISIFT is terminating.\n";
    EXPECT_NE(run.err.find(report), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Updated the PHD files."), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Indel navigator file written"), std::string::npos) << run.err;
    // No new file, no backup, no temporary file, no navigation file.
    EXPECT_TRUE(Snapshot(project) == original) << indel;
  }
}

// A PHD file that another program saves or removes while the run works
// (here while the run waits for the POLY file of a read of the second
// contig, a FIFO that the test writes once it has changed the file) is
// neither overwritten by the rewrite of the text the run read nor brought
// back: the run ends with status 1 naming the file, and every file is as it
// was, the saved one as saved.  So is the ACE file saved after the run read
// its contigs: its tags would be put into an assembly the run never saw.
TEST(TagsProject, AFileSavedOrRemovedWhileTheRunWorksIsKeptAsItIsAndNothingIsPutInPlace) {
  for (const int change : {0, 1, 2}) {
    const bool remove = change == 1;
    testkit::TempDir dir;
    const std::string project = MakeProject(dir, kTwoContigs);
    const std::string poly = project + "/poly_dir/ctg2_d_2_R.poly";
    const std::string changedName = change == 2 ? "edit_dir/demo.ace.1" : "phd_dir/ctg1_a_1_F.phd.1";
    const std::string changed = project + "/" + changedName;
    auto expected = Snapshot(project);
    const std::string polyText = testkit::ReadFile(poly);
    ASSERT_EQ(unlink(poly.c_str()), 0);
    ASSERT_EQ(mkfifo(poly.c_str(), 0644), 0);
    testkit::RunResult run;
    std::thread running([&] { run = Varisift(project, {"-source", "/_", "-keep"}); });
    int writer = -1;  // opens once the run has opened the FIFO
    for (int wait = 0; wait < 20000 && writer < 0; ++wait) {
      writer = open(poly.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer < 0) usleep(1000);
    }
    if (writer < 0) {
      running.join();
      FAIL() << "the run never read " << poly << ": " << run.err;
    }
    fcntl(writer, F_SETFL, 0);
    std::string text = expected.at(changedName);
    if (change == 2) {
      text += "\nWA{\nviewer saved 000101:000000\n}\n";
    } else {
      text.insert(text.find("END_DNA\n") + 8, "\nBEGIN_TAG\nTYPE: comment\nSOURCE: viewer\nEND_TAG\n");
    }
    if (remove) {
      ASSERT_EQ(unlink(changed.c_str()), 0);
      expected.erase(changedName);
    } else {
      testkit::WriteFile(changed + ".saved", text);
      ASSERT_EQ(rename((changed + ".saved").c_str(), changed.c_str()), 0);
      expected[changedName] = text;
    }
    EXPECT_EQ(write(writer, polyText.data(), polyText.size()), static_cast<ssize_t>(polyText.size()));
    close(writer);
    running.join();
    EXPECT_EQ(run.status, 1);
    const std::string refused =
        "ERROR: the file " + changed + (remove ? " is gone" : " was changed while the run worked: it is kept as it is") +
        "\nERROR: none of the run's 9 rewritten files was put in place\n";
    EXPECT_NE(run.err.find(refused), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Updated the PHD files."), std::string::npos) << run.err;
    ASSERT_EQ(unlink(poly.c_str()), 0);
    testkit::WriteFile(poly, polyText);
    EXPECT_TRUE(Snapshot(project) == expected) << change;  // no backup, no temporary file
  }
}

// The two contigs with `perStrand` reads on each strand of every individual,
// for runs that take a while.
std::string WithReads(int perStrand) {
  std::string description = kTwoContigs;
  for (const char* name : {"a", "b", "c", "d"}) {
    const std::string individual = std::string("individual ") + name + "\n";
    description.replace(description.find(individual), individual.size(),
                        individual + " reads " + std::to_string(perStrand) + " " + std::to_string(perStrand) + "\n");
  }
  return description;
}

// Runs varisift in the project and sends it `signalNumber` after `delay`;
// its exit status, or 128 + the signal's number when the signal ended it
// (SIGTERM before its handler was installed).
int RunAndTerminate(const std::string& project, const std::vector<std::string>& args,
                    std::chrono::microseconds delay, int signalNumber = SIGTERM) {
  std::vector<char*> argv = {const_cast<char*>(VARISIFT_BIN)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    // The messages go to a file beside the project, of the test's own.
    const std::string messages = project + ".messages";
    freopen(messages.c_str(), "w", stderr);
    freopen(messages.c_str(), "a", stdout);
    if (chdir(project.c_str()) != 0) _exit(126);
    execve(VARISIFT_BIN, argv.data(), envp);
    _exit(127);
  }
  usleep(static_cast<useconds_t>(delay.count()));
  kill(pid, signalNumber);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(TagsProject, ARunStoppedAtAnyMomentLeavesOldOrNewFilesAndNoTemporaryOne) {
  // Enough reads for the run to take a while: ten per strand and individual.
  const std::string description = WithReads(10);
  const std::vector<std::string> args = {"-source", "/_", "-keep"};
  testkit::TempDir doneDir;
  const std::string done = MakeProject(doneDir, description);
  const auto original = Snapshot(done);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Varisift(done, args).status, 0);
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  // A new file is the complete run's, but for its dates (digits masked:
  // quicker than the date patterns, and the files' shapes still compare).
  std::map<std::string, std::string> expected;
  for (const auto& file : Snapshot(done)) expected[file.first] = testkit::DigitsAsNine(file.second);
  const int kRuns = 30;
  int stopped = 0;
  for (int i = 0; i < kRuns; ++i) {
    testkit::TempDir dir;
    const std::string project = MakeProject(dir, description);
    const int status = RunAndTerminate(project, args, length * i / (kRuns - 10));
    ASSERT_TRUE(status == 0 || status == SIGTERM || status == 128 + SIGTERM) << i << " " << status;
    stopped += status == SIGTERM;
    const auto after = Snapshot(project);
    int rewritten = 0, renewed = 0, backups = 0;
    for (const auto& file : after) {
      const std::string& name = file.first;
      EXPECT_EQ(name.find("temp"), std::string::npos) << i << " " << name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0) {
        const std::string of = name.substr(0, name.size() - 4);
        ASSERT_EQ(original.count(of), 1u) << i << " " << name;
        EXPECT_EQ(file.second, original.at(of)) << i << " " << name;  // the file itself is checked below
        ++backups;
        continue;
      }
      ASSERT_EQ(original.count(name), 1u) << i << " " << name;
      const bool isNew = file.second != original.at(name);
      if (isNew) {
        EXPECT_EQ(testkit::DigitsAsNine(file.second), expected.at(name)) << i << " " << name;
      }
      rewritten += name.rfind("poly_dir/", 0) != 0;
      renewed += isNew;
    }
    // All or none, each new one with its backup.
    EXPECT_TRUE(renewed == 0 || renewed == rewritten) << i << ": " << renewed << " of " << rewritten;
    EXPECT_EQ(backups, renewed) << i;
  }
  EXPECT_GT(stopped, 0);
}

// -clear stopped at any moment, in the renames above all (they take a good
// part of its time): every file is the old one, or every file is cleaned.
TEST(TagsProject, AClearingStoppedAtAnyMomentLeavesAllFilesOldOrAllCleaned) {
  const std::string description = WithReads(40);
  testkit::TempDir sourceDir, cleanedDir;
  const std::string source = MakeProject(sourceDir, description);
  ASSERT_EQ(Varisift(source, {"-source", "/_"}).status, 0);  // tags to clear
  const auto tagged = Snapshot(source);
  const std::string cleaned = cleanedDir / "project";
  projectfiles::CopyProject(source, cleaned);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Varisift(cleaned, {"-clear"}).status, 0);
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const auto expected = Snapshot(cleaned);
  const int kRuns = 20;
  int stopped = 0;
  for (int i = 0; i < kRuns; ++i) {
    testkit::TempDir dir;
    const std::string project = dir / "project";
    projectfiles::CopyProject(source, project);
    const int status = RunAndTerminate(project, {"-clear"}, length * (40 + 70 * i / kRuns) / 100);
    ASSERT_TRUE(status == 0 || status == SIGTERM || status == 128 + SIGTERM) << i << " " << status;
    stopped += status != 0;
    const auto after = Snapshot(project);
    ASSERT_EQ(after.size(), tagged.size()) << i;  // no temporary file, no second name
    int rewritten = 0, renewed = 0;
    for (const auto& file : after) {
      ASSERT_EQ(tagged.count(file.first), 1u) << i << " " << file.first;
      if (file.first.rfind("poly_dir/", 0) == 0) continue;
      ++rewritten;
      const bool isNew = file.second != tagged.at(file.first);
      if (isNew) {
        EXPECT_EQ(file.second, expected.at(file.first)) << i << " " << file.first;
      }
      renewed += isNew;
    }
    EXPECT_TRUE(renewed == 0 || renewed == rewritten) << i << ": " << renewed << " of " << rewritten;
  }
  EXPECT_GT(stopped, 0);
}

// Every rewritten file waits until the end of the run, but none holds a file
// descriptor meanwhile: a run of 320 reads goes through under a limit of 32
// open files, in either pipeline.
TEST(TagsProject, WaitingRewritesHoldNoOpenFile) {
  const std::string description = WithReads(40);
  for (const char* mode : {"", "-lomem", "-indel"}) {
    testkit::TempDir dir;
    const std::string project = MakeProject(dir, description);
    std::vector<std::string> args = {"-source", "/_", "-keep"};
    if (*mode != '\0') args.push_back(mode);
    testkit::RunResult run;
    {
      rlimit saved;
      getrlimit(RLIMIT_NOFILE, &saved);
      rlimit lowered = saved;
      lowered.rlim_cur = 32;
      setrlimit(RLIMIT_NOFILE, &lowered);
      run = Varisift(project, args);
      setrlimit(RLIMIT_NOFILE, &saved);
    }
    ASSERT_EQ(run.status, 0) << mode << run.err;
    EXPECT_EQ(testkit::ListDir(project + "/phd_dir").size(), 2u * 320) << mode;  // each file and its backup
  }
}

// A hang-up (the terminal closed) or a pipe closed under the run ends it by
// the signal as before, but leaves none of the run's temporary files, one
// per rewritten file so far, in the project.
TEST(TagsProject, AHangUpOrABrokenPipeLeavesNoTemporaryFile) {
  const std::string description = WithReads(10);
  const std::vector<std::string> args = {"-source", "/_"};
  testkit::TempDir doneDir;
  const std::string done = MakeProject(doneDir, description);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Varisift(done, args).status, 0);
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  for (const int signalNumber : {SIGHUP, SIGPIPE}) {
    int stopped = 0;
    for (int i = 1; i <= 8; ++i) {
      testkit::TempDir dir;
      const std::string project = MakeProject(dir, description);
      const int status = RunAndTerminate(project, args, length * i / 10, signalNumber);
      ASSERT_TRUE(status == 0 || status == 128 + signalNumber) << signalNumber << " " << i << " " << status;
      stopped += status != 0;
      int temporary = 0;
      for (const auto& file : Snapshot(project)) temporary += file.first.find("temp") != std::string::npos;
      EXPECT_EQ(temporary, 0) << signalNumber << " " << i;
    }
    EXPECT_GT(stopped, 0) << signalNumber;
  }
}

// ---- an independent reader ----

// Runs the Biopython check on a project before (copy) and after the run:
// the same contigs, reads and foreign tags, and the own consensus tags it
// saw are the file's (none after -clear, `cleared`); or skips the test.
void ExpectBiopythonReadsTheSame(const std::string& before, const std::string& after, const std::string& ace,
                                 bool cleared = false) {
  if (!testkit::HaveBiopython()) GTEST_SKIP() << "Biopython is not installed for /usr/bin/python3";
  const testkit::RunResult check = testkit::Run(
      "/usr/bin/python3", {std::string(TEST_SOURCE_DIR) + "/report/tags/interop_check.py", before, after, ace}, "");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, ConsensusTags(testkit::ReadFile(after + "/edit_dir/" + ace)));
  EXPECT_EQ(check.out.empty(), cleared);
}

// An own consensus tag of an earlier run with a data line (as an oligo tag
// has), before a tag of another program: the update and -clear drop it up to
// its closing "}", with every empty line after it (the update) or the one
// empty line after it (-clear), and Biopython reads the file they write.
TEST(TagsProject, AnOwnConsensusTagGoesWithItsDataLines) {
  const struct {
    const char* tag;  // put before the foreign tag, after an empty line
    int updateBlanks;  // empty lines before the foreign tag beyond the clean run's; -1: not own to the update
    int clearBlanks;
  } cases[] = {
      {"CT{\nctg1 oligo variSift 30 40 200101:000000\nmyoligo ACGTACGTAC 50 U\n}\n\n", 0, 0},
      {"CT{\nctg1 oligo variSift 30 40 200101:000000\nmyoligo ACGTACGTAC 50 U\nCOMMENT{\nan oligo\nC}\n}\n\n\n\n",
       0, 2},
      {"CT{\nctg1 oligo VARISIFT 30 40 200101:000000\nmyoligo ACGTACGTAC 50 U\n}\n\n", -1, 0},
  };
  for (const auto& c : cases) {
    for (const bool clear : {false, true}) {
      const int blanks = clear ? c.clearBlanks : c.updateBlanks;
      if (blanks < 0) continue;
      const std::vector<std::string> args = clear ? std::vector<std::string>{"-clear"}
                                                  : std::vector<std::string>{"-source", "/_"};
      SCOPED_TRACE(args[0] + " " + c.tag);
      testkit::TempDir cleanDir, dir;
      const std::string clean = MakeProject(cleanDir, kProject);
      const std::string project = MakeProject(dir, kProject);
      const std::string ace = project + "/edit_dir/demo.ace.1";
      std::string text = testkit::ReadFile(ace);
      text.insert(text.find("CT{"), c.tag);
      testkit::WriteFile(ace, text);
      const testkit::RunResult run = Varisift(project, args);
      ASSERT_EQ(run.status, 0) << run.err;
      ASSERT_EQ(Varisift(clean, args).status, 0);
      std::string expected = testkit::ReadFile(clean + "/edit_dir/demo.ace.1");
      expected.insert(expected.find("CT{"), std::string(static_cast<size_t>(blanks), '\n'));
      EXPECT_EQ(MaskDates(testkit::ReadFile(ace)), MaskDates(expected));
      testkit::TempDir untouched;
      ExpectBiopythonReadsTheSame(MakeProject(untouched, kProject), project, "demo.ace.1", clear);
    }
  }
}

// An own consensus tag left without its "}" right before a read tag or the
// assembler's notes: the update and -clear drop the own tag and keep the
// other block whole, as if the own tag had never been there, and Biopython
// reads the file they write.
TEST(TagsProject, AnOwnConsensusTagWithoutItsClosingLineKeepsTheNextBlock) {
  const struct {
    const char* open;   // the own tag, before `other`
    const char* other;  // a block of another program
  } cases[] = {
      {"CT{\nctg1 oligo variSift 30 40 200101:000000\nmyoligo ACGTACGTAC 50 U\n",
       "WA{\nnotes consed 261221:120000\nsome note\n}\n"},
      {"CT{\nctg1 polymorphism variSift 80 80 261220:120000\n",
       "RT{\nctg1_a_1_F comment consed 10 12 261221:120000\n}\n"},
      {"CT{\nctg1 repeat variSift 3 4 261220:120000\nCOMMENT{\n2-mer\nC}\n", "WA{\nnotes consed 261221:120000\n}\n"},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-source", "/_"}, std::vector<std::string>{"-clear"}}) {
      SCOPED_TRACE(args[0] + " " + c.open);
      testkit::TempDir cleanDir, dir;
      const std::string clean = MakeProject(cleanDir, kProject);
      const std::string project = MakeProject(dir, kProject);
      const std::string ace = project + "/edit_dir/demo.ace.1";
      const std::string text = testkit::ReadFile(ace);
      testkit::WriteFile(ace, text + "\n" + c.open + c.other);
      testkit::WriteFile(clean + "/edit_dir/demo.ace.1", text + "\n" + c.other);
      const testkit::RunResult run = Varisift(project, args);
      ASSERT_EQ(run.status, 0) << run.err;
      ASSERT_EQ(Varisift(clean, args).status, 0);
      EXPECT_EQ(MaskDates(testkit::ReadFile(ace)), MaskDates(testkit::ReadFile(clean + "/edit_dir/demo.ace.1")));
      testkit::TempDir untouched;
      const std::string before = MakeProject(untouched, kProject);
      testkit::WriteFile(before + "/edit_dir/demo.ace.1", text + "\n" + c.other);
      ExpectBiopythonReadsTheSame(before, project, "demo.ace.1", args[0] == "-clear");
    }
  }
}

TEST(TagsInterop, BiopythonReadsTheRewrittenFixture) {
  // A CA repeat at 39..52 and a site at 70, besides a tag of another program.
  const std::string description =
      "seed 7\nproject ms\ncontig ctg1\nconsensus "
      "ACGTTGCAGGCTAGCTAGGATCCGATCGATCGGCTAAGCACACACACACACAGCCGATCGATGCATGCAAGCTTGACCTAGGCATGCAATCGGATCC"
      "TAGCTAGCTACGATCGTAGCTAGGCTAAGCT\ntag comment 5 9 a user note\n"
      "individual a\n het 70 G\nindividual b\nindividual c\n";
  testkit::TempDir dir, copy;
  const std::string project = MakeProject(dir, description);
  const std::string before = MakeProject(copy, description);  // same description, same bytes
  ASSERT_EQ(Varisift(project, {"-source", "/_", "-ms", "on", "-indel", "-tag", "polymorphism"}).status, 0);
  EXPECT_EQ(ConsensusTags(testkit::ReadFile(project + "/edit_dir/ms.ace.1")),
            "ctg1 polymorphism 70 70\nctg1 repeat 39 52\n");
  ExpectBiopythonReadsTheSame(before, project, "ms.ace.1");
}

TEST(TagsInterop, BiopythonReadsTheRewrittenRealProject) {
  const std::string shared = testkit::SharedData();
  if (shared.empty()) GTEST_SKIP() << "the shared data folder is absent";
  testkit::TempDir dir;
  const std::string source = shared + "/projects/achlo";
  for (const std::string& copy : {dir / "before", dir / "after"}) projectfiles::CopyProject(source, copy);
  const testkit::RunResult run = Varisift(dir / "after", {"-source", "/_"});
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectBiopythonReadsTheSame(dir / "before", dir / "after", "achlo.ace");
}

}  // namespace
