// Consensus tags written into the ACE file: the filtered copy of the old
// file, the tag blocks of the per-contig records, and the replacement of the
// file (backup, failures, updating off).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/files.h"
#include "input/parameters.h"
#include "model/consensus_tags.h"
#include "support/testkit.h"
#include "support/file_size_limit.h"

namespace {

using namespace Varisift;

// Each test gets a scratch directory and a Files object filled in by hand. Update takes an ACE
// text through the whole path: it writes the old file, has UpdateAceFile produce the new text,
// lets CommitReplacements put it in place and reads it back. Tests of a failure make these calls
// themselves, to see which step stops.
class AceTags : public ::testing::Test {
 protected:
  AceTags() {
    // Files holds a pointer, so a test that sets keepBackups after this constructor still changes
    // what the update sees.
    files.parameters = &settings;
    files.aceFile = dir / "p.ace.1";
    files.tempFile = (dir.path() + "/temp261221120000").c_str();
    files.updateFiles = true;
    files.tagType = "genotype";
    // Taken from the run date that the tags are written with, so the expected blocks do not depend
    // on the clock.
    date = files.runDate.Format("%y%M%D:%h%m%s").data;
  }

  // One expected tag block.
  std::string Tag(const std::string& contig, const std::string& type, long start, long end,
                  const std::string& comment) const {
    // Columns count from 1 here, while the sites count from 0: the site at 11 is expected as 12
    // 12.
    std::string text = "\nCT{\n" + contig + " " + type + " variSift " + std::to_string(start) + " " +
                       std::to_string(end) + " " + date;
    if (!comment.empty()) text += "\nCOMMENT{\n" + comment + "\nC}";
    return text + "\n}\n";
  }

  // Rewrites `ace` with the records; the new file, with stderr in `err`.
  std::string Update(const std::string& ace, const std::vector<ContigConsensusTags>& records = {}) {
    testkit::WriteFile(files.aceFile, ace);
    testing::internal::CaptureStderr();
    files.UpdateAceFile(records);
    // UpdateAceFile alone leaves the old file in its place; without this call the text read back
    // would be the old one.
    files.CommitReplacements(Files::KeepBackupsIfAsked);
    err = testing::internal::GetCapturedStderr();
    return testkit::ReadFile(files.aceFile);
  }

  testkit::TempDir dir;
  Parameters settings;
  Files files;
  std::string date;
  std::string err;
};

// Holds no tag and no blank line at its end, so the copy must give it back byte for byte and a
// difference can only come from a case's tail.
const char kBody[] = "AS 1 1\n\nCO c1 10 1 0 U\nACGTACGTAC\n\nBQ\n 20 20\n";

struct CopyCase {
  const char* name;
  const char* tail;      // after kBody
  const char* expected;  // after kBody, before the new tags
};

// An own tag takes one empty line with it, the one after it: in the second case two empty lines
// surround the dropped tag and one is left before the foreign tag. An own tag without its closing
// line must not swallow what follows, so the cases put another tag, a read and a QA line behind
// it.
const CopyCase kCopyCases[] = {
    {"a foreign tag is kept whole", "\nCT{\nc1 comment consed 5 9 201221:120000\nCOMMENT{\nnote\nC}\n}\n",
     "\nCT{\nc1 comment consed 5 9 201221:120000\nCOMMENT{\nnote\nC}\n}\n"},
    {"an own tag goes with the empty line after it",
     "\nCT{\nc1 repeat variSift 1 2 201221:120000\nCOMMENT{\n2-mer\nC}\n}\n\nCT{\nc1 x consed 1 1 201221:120000\n}\n",
     "\nCT{\nc1 x consed 1 1 201221:120000\n}\n"},
    {"a closing line with trailing blanks or a carriage return ends an own tag",
     "\nCT{\nc1 repeat variSift 1 2 d\n}  \r\nkept\n\nCT{\nc1 repeat variSift 1 2 d\n}\r\nkept too\n",
     "\nkept\n\nkept too\n"},
    {"an unclosed own tag ends before the next tag",
     "\nCT{\nc1 repeat variSift 1 2 d\nCOMMENT{\nCT{\nc1 x consed 1 1 d\n}\nWA{\n}\n",
     "\nCT{\nc1 x consed 1 1 d\n}\nWA{\n}\n"},
    {"an own tag that lost its closing line ends after its comment or its header",
     "\nCT{\nc1 repeat variSift 1 2 d\nCOMMENT{\n2-mer\nC}\n\nRD r1 4 0 0\nACGT\n\nCT{\nc1 x variSift 1 1 d\n\nQA 1 4 1 4\n",
     "\nRD r1 4 0 0\nACGT\n\nQA 1 4 1 4\n"},
    {"the name must stand as a word of its own; other spellings are foreign",
     "\nCT{\nc1 x VARISIFT 1 1 d\n}\n\nCT{\nc1 x variSiftX 1 1 d\n}\n",
     "\nCT{\nc1 x VARISIFT 1 1 d\n}\n\nCT{\nc1 x variSiftX 1 1 d\n}\n"},
    {"blank lines at the end are cut", "\nWA{\n}\n\n  \n\t\n\n", "\nWA{\n}\n"},
    {"blank lines inside the file are kept", "\n \n\nWA{\n}\n", "\n \n\nWA{\n}\n"},
    {"a tag opened on the last line", "\nCT{", "\nCT{\n"},
};

TEST_F(AceTags, CopyKeepsAllButOwnTags) {
  for (const CopyCase& c : kCopyCases) {
    EXPECT_EQ(Update(std::string(kBody) + c.tail), std::string(kBody) + c.expected) << c.name;
  }
}

TEST_F(AceTags, RealAceFilesComeBackWithTheirBytes) {
  const std::string shared = testkit::SharedData();
  if (shared.empty()) GTEST_SKIP() << "the shared data folder is absent";
  for (const char* name : {"acefile.ace.1", "consed_sample.ace", "contig1.ace", "seq.cap.ace"}) {
    std::string old = testkit::ReadFile(shared + "/ace/" + name);
    ASSERT_FALSE(old.empty()) << name;
    // A text ending in x and three line ends is cut to x and one. Only bare line ends are counted,
    // though the copy also cuts lines of blanks and tabs. The comparison holds for files without
    // tags of the program's own, which the copy would drop.
    std::string kept = old;  // all but the blank lines at the end
    while (kept.size() > 1 && kept.back() == '\n' && kept[kept.size() - 2] == '\n') kept.pop_back();
    // Compared inside EXPECT_TRUE so that a mismatch prints the name and not two whole files.
    EXPECT_TRUE(Update(old) == kept) << name;
  }
}

TEST_F(AceTags, TagsOfTheRecordsInOrder) {
  ContigConsensusTags first;
  first.contigName = "c1";
  SnpSite listed(41, 0.97f, 'A', 'G');
  SnpSite unlisted(44, 0.99f, 'A', 'G');
  unlisted.genotypeListed = false;
  // Inserted last but expected first: the tags follow the column, not the order of insertion.
  SnpSite weak(11, 0.40f, 'C', 'T');
  first.snpSites.Insert(listed);
  first.snpSites.Insert(unlisted);
  first.snpSites.Insert(weak);
  RepeatSite repeat;
  repeat.position = 10;
  // The end passes into the tag unchanged while the position gains 1: 10 and 22 become 11 22, as
  // the end is the column behind the last one, counted from 0.
  repeat.end = 22;
  repeat.unitLength = 2;
  first.microsatellites.Insert(repeat);
  indelLocResults locus;
  locus.posn = 45;
  // The tag stands at the padded column, 49 + 1 = 50; the comment gives posn as it is, 45.
  locus.paddedPosn = 49;
  locus.score = 85;
  locus.indelLen = 2;
  first.indelLoci.push_back(locus);
  ContigConsensusTags empty;
  empty.contigName = "c2";
  ContigConsensusTags second;
  second.contigName = "c3";
  // A score of 1.0 is written as 99, not 100, and has rank 1.
  second.snpSites.Insert(SnpSite(0, 1.0f, 'A', 'C'));

  const std::string old = std::string(kBody) + "\nCT{\nc1 variSiftRank1 variSift 1 1 d\n}\n";
  const std::string common = Tag("c1", "repeat", 11, 22, "2-mer") + Tag("c1", "indelSite", 50, 50, "45 Score: 85 Length: 2");
  // For each contig the SNP tags come first, then repeats, then indel sites. The record of c2 is
  // empty and adds nothing, and the rank tag of the old file is gone instead of standing beside
  // the new ones.
  EXPECT_EQ(Update(old, {first, empty, second}),
            std::string(kBody) + Tag("c1", "variSiftRank6", 12, 12, "40") + Tag("c1", "variSiftRank2", 42, 42, "97") +
                common + Tag("c3", "variSiftRank1", 1, 1, "99"));
  EXPECT_EQ(err, "Updating the ACE file " + files.aceFile + "\n");

  files.rankLimit = 3;  // -rank: the comment is the rank too
  // The site of rank 6 is tagged although the limit is 3: here the limit only switches the comment
  // from the score to the rank.
  EXPECT_EQ(Update(old, {first}), std::string(kBody) + Tag("c1", "variSiftRank6", 12, 12, "6") +
                                      Tag("c1", "variSiftRank2", 42, 42, "2") + common);
  files.rankLimit = 0;
  files.tagType = "polymorphism";
  EXPECT_EQ(Update(old, {first}), std::string(kBody) + Tag("c1", "polymorphism", 12, 12, "40") +
                                      Tag("c1", "polymorphism", 42, 42, "97") + common);
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"p.ace.1"});
}

TEST_F(AceTags, KeepLeavesTheOldFileAsBackup) {
  const std::string old = std::string(kBody) + "\nCT{\nc1 x variSift 1 1 d\n}\n";
  settings.keepBackups = true;
  // Nothing follows the dropped tag, so the empty line before it is now at the end of the file and
  // is cut too.
  EXPECT_EQ(Update(old), kBody);
  EXPECT_EQ(testkit::ListDir(dir.path()), (std::vector<std::string>{"p.ace.1", "p.ace.1.bak"}));
  EXPECT_EQ(testkit::ReadFile(files.aceFile + ".bak"), old);
}

TEST_F(AceTags, UpdatingOffTouchesNothing) {
  files.updateFiles = false;
  const std::string old = std::string(kBody) + "\nCT{\nc1 x variSift 1 1 d\n}\n\n";
  ContigConsensusTags record;
  record.contigName = "c1";
  record.snpSites.Insert(SnpSite(0, 1.0f, 'A', 'C'));
  EXPECT_EQ(Update(old, {record}), old);
  EXPECT_EQ(err, "Not updating the ACE file.\n");
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"p.ace.1"});
}

TEST_F(AceTags, MissingAceFileStopsBeforeAnyRename) {
  files.aceFile = dir / "gone.ace";
  testing::internal::CaptureStderr();
  EXPECT_THROW(files.UpdateAceFile({}), int);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Updating the ACE file " + files.aceFile + "\nERROR: cannot open the ACE file " + files.aceFile + "\n");
  EXPECT_TRUE(testkit::ListDir(dir.path()).empty());
}

TEST_F(AceTags, WriteFailureLeavesTheOriginalAndNoTemporaryFile) {
  std::string old = kBody;
  for (int i = 0; i < 100; ++i) old += "RD r" + std::to_string(i) + " 10 0 0\nACGTACGTAC\n\n";
  testkit::WriteFile(files.aceFile, old);
  testing::internal::CaptureStderr();
  bool thrown = false;
  {
    FileSizeLimit limit(512);  // every write past 512 bytes fails
    try {
      files.UpdateAceFile({});
    } catch (int) {
      thrown = true;
    }
  }
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(thrown);
  EXPECT_NE(err.find("ERROR: cannot write file " + dir.path() + "/temp261221120000"), std::string::npos) << err;
  EXPECT_NE(err.find(files.aceFile + " is left unchanged"), std::string::npos) << err;
  EXPECT_EQ(testkit::ReadFile(files.aceFile), old);
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"p.ace.1"});
}

TEST_F(AceTags, BackupNameBlockedLeavesTheOriginal) {
  settings.keepBackups = true;  // only a kept backup needs the ".bak" name
  const std::string old = std::string(kBody) + "\nCT{\nc1 x variSift 1 1 d\n}\n";
  testkit::WriteFile(files.aceFile, old);
  testkit::WriteFile(files.aceFile + ".bak/x", "");  // a directory: nothing can be renamed onto it
  testing::internal::CaptureStderr();
  // Succeeds, as the new text only goes to the temporary file; the blocked name is first met when
  // the files are put in place.
  files.UpdateAceFile({});
  EXPECT_THROW(files.CommitReplacements(Files::KeepBackupsIfAsked), int);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Updating the ACE file " + files.aceFile + "\nERROR: cannot rename " + files.aceFile + " to " +
                files.aceFile +
                ".bak\nERROR: none of the run's 1 rewritten files was put in place\n");
  EXPECT_EQ(testkit::ReadFile(files.aceFile), old);
  EXPECT_EQ(testkit::ListDir(dir.path()), (std::vector<std::string>{"p.ace.1", "p.ace.1.bak"}));
}

}  // namespace
