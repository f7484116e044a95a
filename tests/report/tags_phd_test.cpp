// Read tags written into PHD files: the filtered copy of an old file, the tag
// block, the tags of a read built in memory, and the replacement of the file
// (backup, permission bits, failures).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "input/files.h"
#include "input/parameters.h"
#include "model/contig.h"
#include "model/sequence.h"
#include "support/testkit.h"
#include "support/file_size_limit.h"

namespace {

using namespace Varisift;

// ---- the filtered copy ----

struct CopyCase {
  const char* name;
  // Stands behind kHead, as copied does in the expected output, so a case begins after the bases
  // of the record.
  const char* input;
  const char* copied;   // what the copy writes
  const char* trailer;  // what it keeps for behind END_SEQUENCE
  const char* next;     // the next record's first line and what it leaves in the input
};

const char kHead[] = "BEGIN_SEQUENCE r\n\nBEGIN_DNA\na 10 5\nEND_DNA\n";

// An empty line is written only once a kept line follows it. In the first case the two at the
// start and the three after the own tag become the one before the consed tag, and the one before
// END_SEQUENCE vanishes. END_SEQUENCE itself is in none of the three results, nor is a second one
// behind it, because the update writes that line anew. An own tag without END_TAG stops before the
// next BEGIN_TAG, END_SEQUENCE or BEGIN_SEQUENCE, so the block behind it is not lost.
const CopyCase kCopyCases[] = {
    {"own tags dropped, foreign kept after one empty line",
     "\n\nBEGIN_TAG\nTYPE: x\nSOURCE: variSift\nEND_TAG\n\n\n\nBEGIN_TAG\nTYPE: y\nSOURCE: consed\nEND_TAG\n\n"
     "END_SEQUENCE\n",
     "\nBEGIN_TAG\nTYPE: y\nSOURCE: consed\nEND_TAG\n", "", ""},
    {"the source may stand on any line of the block",
     "BEGIN_TAG\nTYPE: x\nDATE: 1\n  SOURCE:   variSift  \nEND_TAG\nEND_SEQUENCE\n", "", "", ""},
    {"another source that begins with the name is foreign",
     "BEGIN_TAG\nSOURCE: variSiftX\nEND_TAG\nEND_SEQUENCE\n", "BEGIN_TAG\nSOURCE: variSiftX\nEND_TAG\n", "", ""},
    {"other lines are kept, blank runs become one empty line",
     "WR{\nx\n}\n  \n\t\nfoo bar\n\n", "WR{\nx\n}\n\nfoo bar\n", "", ""},
    {"tags behind END_SEQUENCE are filtered and stay behind it",
     "END_SEQUENCE\n\nBEGIN_TAG\nSOURCE: variSift\nEND_TAG\n\nBEGIN_TAG\nSOURCE: user\nEND_TAG\nEND_SEQUENCE\n"
     "WR{\n}\n\n",
     "", "\nBEGIN_TAG\nSOURCE: user\nEND_TAG\nWR{\n}\n", ""},
    {"a further record is left as it is",
     "\nEND_SEQUENCE\n\nBEGIN_SEQUENCE s\nBEGIN_TAG\nSOURCE: variSift\nEND_TAG\n", "", "",
     "\nBEGIN_SEQUENCE s\nBEGIN_TAG\nSOURCE: variSift\nEND_TAG\n"},
    {"an unclosed tag ends before a further record", "BEGIN_TAG\nSOURCE: variSift\nBEGIN_SEQUENCE s\nx", "", "",
     "BEGIN_SEQUENCE s\nx"},
    {"an unclosed own tag ends before the next tag",
     "BEGIN_TAG\nSOURCE: variSift\nfoo\nBEGIN_TAG\nSOURCE: user\nEND_TAG\n",
     "BEGIN_TAG\nSOURCE: user\nEND_TAG\n", "", ""},
    {"an unclosed own tag ends before END_SEQUENCE",
     "BEGIN_TAG\nSOURCE: variSift\nEND_SEQUENCE\nafter\n", "", "after\n", ""},
    {"carriage returns are kept and do not hide the words",
     "\r\nBEGIN_TAG\r\nSOURCE: variSift\r\nEND_TAG\r\nnote\r\nEND_SEQUENCE\r\nrest\r\n", "\nnote\r\n", "rest\r\n",
     ""},
    {"a last line without a line end gets one", "note", "note\n", "", ""},
};

TEST(PhdCopy, KeepsAllButOwnTagsOfTheFirstRecord) {
  Files files;
  for (const CopyCase& c : kCopyCases) {
    std::istringstream in(std::string(kHead) + c.input);
    std::ostringstream out;
    const Files::PhdCopy copy = files.CopyPhdWithoutOwnTags(in, out);
    EXPECT_EQ(out.str(), std::string(kHead) + c.copied) << c.name;
    EXPECT_EQ(copy.trailer, c.trailer) << c.name;
    std::ostringstream rest;
    // Inserting an empty stream buffer sets the fail bit of rest, hence the look ahead.
    if (in.peek() != EOF) rest << in.rdbuf();
    // The copy can only see that the record is over by reading the next BEGIN_SEQUENCE line, so it
    // hands that line over in nextRecord. Together with the unread input it must give the next
    // record without a gap or a repeat.
    EXPECT_EQ(copy.nextRecord + rest.str(), c.next) << c.name;
  }
}

TEST(PhdCopy, TellsTheNextRecordAndWhetherTheBasesAreComplete) {
  Files files;
  const struct {
    const char* input;
    // begun needs a BEGIN_DNA and ended an END_DNA after it: bases without their end give true and
    // false, and an END_DNA that comes first leaves both false.
    bool begun, ended;
    // Counts the lines read, with the first line of the next record but nothing behind it: seven
    // in the first case, where the line "more" is still unread.
    long lines;
    const char* nextRecord;
  } cases[] = {
      {"BEGIN_SEQUENCE r\nBEGIN_DNA\na 1 1\nEND_DNA\nEND_SEQUENCE\n\nBEGIN_SEQUENCE s\nmore\n", true, true, 7,
       "\nBEGIN_SEQUENCE s\n"},
      {"BEGIN_DNA\nEND_DNA\nBEGIN_SEQUENCE s", true, true, 3, "BEGIN_SEQUENCE s"},
      {"BEGIN_DNA\nEND_DNA\n", true, true, 2, ""},
      {"BEGIN_SEQUENCE r\nBEGIN_DNA\na 1 1\n", true, false, 3, ""},
      {"BEGIN_SEQUENCE r\n\nBEGIN_TAG\nEND_TAG\n", false, false, 4, ""},
      {"END_DNA\nBEGIN_DNA\n", false, false, 2, ""},
      {"", false, false, 0, ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out;
    const Files::PhdCopy copy = files.CopyPhdWithoutOwnTags(in, out);
    EXPECT_EQ(copy.begun, c.begun) << c.input;
    EXPECT_EQ(copy.ended, c.ended) << c.input;
    EXPECT_EQ(copy.lines, c.lines) << c.input;
    EXPECT_EQ(copy.nextRecord, c.nextRecord) << c.input;
  }
}

// ---- tags of a read ----

// A contig of ten columns with reads placed on it as the loader would leave
// them, each with a PHD file of its own in a scratch directory.
class PhdTags : public ::testing::Test {
 protected:
  PhdTags() : contig(&settings) {
    files.parameters = &settings;
    // Carries its closing slash; together with a read's phdFileName it has to lead to the file
    // that PhdPath names.
    files.phdDir = (dir.path() + "/").c_str();
    files.tempFile = (dir.path() + "/temp261221120000").c_str();
    files.updateFiles = true;
    files.tagType = "genotype";
    contig.consensus.SetName("c1", 0, false);
    contig.SetConsensus("ACGTACGTAC");
    date = files.runDate.Format("%M/%D/%y %h:%m:%s").data;
  }

  // A read over the columns start.. with its bases clipped to all of them.
  Sequence& AddRead(const std::string& name, const std::string& padded, long start = 0, bool complemented = false) {
    Sequence* read = new Sequence(&settings);
    read->SetName(Str(name.c_str()), start, complemented, &files);
    // Taken before the name is added, so it is the index that name is about to get: 0 for the
    // first read.
    read->readIndex = static_cast<long>(contig.readNames.names.size());
    contig.readNames.names.push_back(name);
    // Has to come before the uses of unpaddedLength below: G*TACGTA covers 8 columns but has 7
    // bases, so its clip range ends at 7.
    read->SetPaddedSequence(Str(padded.c_str()));
    read->AllocateBaseArrays();
    read->contig = &contig;
    read->clipStart = 1;
    read->clipEnd = read->unpaddedLength;
    read->phdFileName = (name + ".phd.1").c_str();
    read->phdRead = true;
    contig.push_back(read);
    testkit::WriteFile(PhdPath(*read), Head(*read) + kTail);
    return *read;
  }

  std::string PhdPath(const Sequence& read) const { return dir / (read.name + ".phd.1"); }

  static std::string Head(const Sequence& read) {
    std::string text = "BEGIN_SEQUENCE " + read.name + "\n\nBEGIN_DNA\n";
    // One line per base, without the pads. The letter is a whatever the read's sequence is; only
    // the number of lines agrees with the read.
    for (long i = 1; i <= read.unpaddedLength; ++i) text += "a 20 " + std::to_string(10 * i) + "\n";
    return text + "END_DNA\n";
  }

  // One expected tag block.
  std::string Tag(const std::string& type, long start, long end, const std::string& comment = "") const {
    std::string text = "\nBEGIN_TAG\nTYPE: " + type + "\nSOURCE: variSift\nUNPADDED_READ_POS: " + std::to_string(start) +
                       " " + std::to_string(end) + "\nDATE: " + date + "\n";
    if (!comment.empty()) text += "BEGIN_COMMENT\n" + comment + "\nEND_COMMENT\n";
    return text + "END_TAG\n";
  }

  // Rewrites the read's PHD file and puts it in place, as the end of a run does.
  void Rewrite(Sequence& read) {
    // The two steps fail for different reasons: a missing file or a failed write stops this one, a
    // blocked backup name the next.
    files.UpdatePhdFile(contig, read);
    files.CommitReplacements(Files::KeepBackupsIfAsked);
  }

  // Rewrites the read's file and returns what was written after its bases.
  std::string Update(Sequence& read) {
    Rewrite(read);
    const std::string text = testkit::ReadFile(PhdPath(read));
    // Checking both ends here lets each test that uses this function also show that the bases are
    // untouched. What is returned is only the part between them, so a file without tags gives an
    // empty string. It needs END_SEQUENCE to be the last line; the test with a second record
    // behind it calls Rewrite and compares the whole file.
    const std::string head = Head(read);
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string end = "\nEND_SEQUENCE\n";
    EXPECT_GE(text.size(), head.size() + end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    return text.substr(head.size(), text.size() - head.size() - end.size());
  }

  // The read's genotype at contig index u, as the genotype call leaves it.
  static void SetCall(Sequence& read, long u, char c1, char c2, Sequence::Genotype_t type, float posterior) {
    // u counts the read's bases from 1 in contig order, without pads. A site at column 4 of a read
    // that starts at column 0 has u = 5.
    read.primaryCalls[u] = c1;
    read.secondaryCalls[u] = c2;
    read.genotypes[u] = type;
    read.genotypePosterior[u] = posterior;
  }

  static constexpr const char* kTail = "\nEND_SEQUENCE\n";
  // Members are destroyed from the last to the first, so contig goes before files and settings, to
  // which it and its reads point.
  testkit::TempDir dir;
  Parameters settings;
  Files files;
  Contig contig;
  std::string date;
};

struct GenotypeCase {
  Sequence::Genotype_t type;
  char c1, c2;
  const char* tagType;
  const char* expectedType;
  const char* expectedComment;
};

// The class of the call decides the wording, not its letters: ChangedToSecond with T is called the
// minor allele though the site has A and G. With the tag type rank, a heterozygote's type shows
// the rank and its genotype moves to the comment.
TEST_F(PhdTags, GenotypeTagsByClassAndTagType) {
  const GenotypeCase cases[] = {
      {Sequence::HomozygousFirst, 'A', 'A', "genotype", "homozygoteAA", ""},
      {Sequence::HomozygousSecond, 'G', 'G', "genotype", "homozygoteGG", "minor allele"},
      {Sequence::Heterozygous, 'A', 'G', "genotype", "heterozygoteAG", "97"},
      {Sequence::Heterozygous, 'A', 'G', "rank", "variSiftRank2", "genotype AG"},
      {Sequence::ChangedToFirst, 'C', 'C', "genotype", "changedGenotype", "homozygoteCC"},
      {Sequence::ChangedToSecond, 'T', 'T', "genotype", "changedGenotype", "homozygoteTT  minor allele"},
  };
  contig.snpSites.Insert(SnpSite(4, 0.9f, 'A', 'G'));
  for (const GenotypeCase& c : cases) {
    files.tagType = c.tagType;
    // Both changedGenotype cases give the same name and so the same file, which AddRead writes
    // anew for the second.
    Sequence& read = AddRead(std::string("r") + c.expectedType + c.tagType, "ACGTACGTAC");
    // The posterior is cut, not rounded: 97.5 percent is written as 97.
    SetCall(read, 5, c.c1, c.c2, c.type, 0.975f);
    EXPECT_EQ(Update(read), Tag(c.expectedType, 5, 5, c.expectedComment)) << c.expectedType;
  }
}

TEST_F(PhdTags, PositionsInTheReadsOwnOrderAndOnlyCoveredBases) {
  // Sites at column 1 (before the read), 3 (a pad of the read), 5 and 9;
  // the complemented read starts at column 2, so column 5 is its contig
  // index 3 of 7 and read position 5, column 9 its last base.
  for (long column : {1L, 3L, 5L, 9L}) contig.snpSites.Insert(SnpSite(column, 0.9f, 'A', 'C'));
  Sequence& read = AddRead("rc", "G*TACGTA", 2, true);
  // A complemented read counts from its other end, so index u becomes 7 + 1 - u: 3 gives position
  // 5, and 7, at column 9, gives position 1.
  SetCall(read, 3, 'A', 'A', Sequence::HomozygousFirst, 0.9f);
  SetCall(read, 7, 'C', 'C', Sequence::HomozygousSecond, 0.9f);
  // The tags stay in column order although the positions then run downwards; columns 1 and 3,
  // where the read has no base, give none.
  EXPECT_EQ(Update(read), Tag("homozygoteAA", 5, 5) + Tag("homozygoteCC", 1, 1, "minor allele"));
}

TEST_F(PhdTags, IndelAndManualIndelTags) {
  Sequence& read = AddRead("r1", "ACGTACGTAC");
  const struct {
    long posn;
    // Code L gives ++, H gives +- and S gives --, each with score and length. The codes x and w
    // give a heterozygote and a homozygote with only the position, N gives NN without a comment,
    // and X gives no tag.
    char code;
  } loci[] = {{120, 'L'}, {130, 'H'}, {140, 'S'}, {150, 'x'}, {160, 'w'}, {170, 'X'}, {180, 'N'}};
  for (const auto& locus : loci) {
    indelGtResults result;
    result.code = locus.code;
    result.posn = locus.posn;
    result.readPosn = locus.posn / 10 - 11;
    result.score = 85;
    result.indelLen = 2;
    contig.indelGenotypes[locus.posn][Str("r1")] = result;
    // The same locus holds a second read's result, which must not reach the file of r1.
    contig.indelGenotypes[locus.posn][Str("other")] = result;
  }
  // Manual indel tags at columns 2 and 6, both within 14 bases of the
  // read's marked site at column 9: they take the run's tag type.
  for (long column : {6L, 2L}) {
    ManualSite tag;
    tag.position = column;
    tag.tagType = "userIndel";
    contig.manualIndelSites.Insert(tag);
  }
  // The tags are 3 and 7 columns away from it, so both lose their own type userIndel.
  read.nearSiteColumn = 9;
  files.indelHetTag = "hetIndelHere";

  EXPECT_EQ(Update(read), Tag("homozygoteIndel", 1, 1, "120 ++ Score: 85 Length: 2") +
                              Tag("heterozygoteIndel", 2, 2, "130 +- Score: 85 Length: 2") +
                              Tag("homozygoteIndel", 3, 3, "140 -- Score: 85 Length: 2") +
                              Tag("heterozygoteIndel", 4, 4, "150") + Tag("homozygoteIndel", 5, 5, "160") +
                              Tag("NN", 7, 7) + Tag("hetIndelHere", 3, 3) + Tag("hetIndelHere", 7, 7));
}

TEST_F(PhdTags, ManualIndelTagAwayFromTheMarkedSite) {
  contig.SetConsensus(std::string(40, 'A'));
  Sequence& read = AddRead("r1", std::string(40, 'A'));
  ManualSite tag;
  tag.position = 30;
  tag.tagType = "userIndel";
  contig.manualIndelSites.Insert(tag);
  read.nearSiteColumn = 5;  // 25 bases away
  EXPECT_EQ(Update(read), Tag("userIndel", 31, 31));
  read.nearSiteColumn = 0;  // no marked site
  EXPECT_EQ(Update(read), Tag("userIndel", 31, 31));
}

TEST_F(PhdTags, DataNeededOutsideTheClipRange) {
  // The two ends follow different rules: one base before the clip range gets no tag, two do, while
  // behind the range one base is enough. indelHet drops the tag behind the range, as the fourth
  // case shows.
  const struct {
    long clipStart, clipEnd;
    bool indelHet;
    const char* expected;  // "s-e" tags
  } cases[] = {
      {2, 10, false, ""},      {3, 10, false, "1-2"}, {1, 9, false, "10-10"},
      {1, 9, true, ""},        {4, 7, false, "1-3 8-10"},
  };
  for (const auto& c : cases) {
    // The h keeps the two cases with the range 1 to 9 apart, which would otherwise share a file.
    Sequence& read = AddRead("r" + std::to_string(c.clipStart) + std::to_string(c.clipEnd) + (c.indelHet ? "h" : ""),
                             "ACGTACGTAC");
    read.clipStart = c.clipStart;
    read.clipEnd = c.clipEnd;
    read.indelHet = c.indelHet;
    std::string expected;
    std::istringstream ranges(c.expected);
    long start = 0, end = 0;
    char dash = 0;
    while (ranges >> start >> dash >> end) expected += Tag("dataNeeded", start, end);
    EXPECT_EQ(Update(read), expected) << read.name;
  }
}

TEST_F(PhdTags, InvalidReadGetsOneDataTagOnly) {
  contig.snpSites.Insert(SnpSite(4, 0.9f, 'A', 'G'));
  Sequence& read = AddRead("r1", "ACGTACGTAC");
  read.valid = false;
  // On a valid read this would ask for a tag over 1 to 2, and the site for a genotype tag; one tag
  // over all ten bases replaces both.
  read.clipStart = 3;
  EXPECT_EQ(Update(read), Tag("dataNeeded", 1, 10));
}

TEST_F(PhdTags, RerunReplacesOwnTagsAndKeepsForeignOnesAndTheRest) {
  contig.snpSites.Insert(SnpSite(4, 0.9f, 'A', 'G'));
  Sequence& read = AddRead("r1", "ACGTACGTAC");
  const std::string foreign = "\nBEGIN_TAG\nTYPE: note\nSOURCE: consed\nEND_TAG\n";
  const std::string trailer = "\nBEGIN_SEQUENCE second\nBEGIN_DNA\nc 1 1\nEND_DNA\nEND_SEQUENCE\n";
  // Puts an old own tag behind the foreign one with blank lines after it, so the first rewrite has
  // to remove it, join the blank lines and leave the second record behind END_SEQUENCE alone.
  testkit::WriteFile(PhdPath(read), Head(read) + foreign + Tag("old", 1, 1, "x") + "\n\n\nEND_SEQUENCE\n" + trailer);
  Rewrite(read);
  const std::string once = testkit::ReadFile(PhdPath(read));
  // No call was set, so the read keeps the reference genotype and gets homozygoteAA.
  EXPECT_EQ(once, Head(read) + foreign + Tag("homozygoteAA", 5, 5) + "\nEND_SEQUENCE\n" + trailer);
  Rewrite(read);
  // A second run must change nothing: no tag doubled and no empty line added.
  EXPECT_EQ(testkit::ReadFile(PhdPath(read)), once);
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"r1.phd.1"});
}

TEST_F(PhdTags, RealPhdFilesKeepTheirRecords) {
  const std::string shared = testkit::SharedData();
  if (shared.empty()) GTEST_SKIP() << "the shared data folder is absent";
  Sequence& read = AddRead("r1", "ACGTACGTAC");  // no tags to add
  const auto count = [](const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  for (const std::string& name : testkit::ListDir(shared + "/phd")) {
    const std::string old = testkit::ReadFile(shared + "/phd/" + name);
    testkit::WriteFile(PhdPath(read), old);
    Rewrite(read);
    const std::string now = testkit::ReadFile(PhdPath(read));
    // The first record up to its bases' end and everything from the next
    // record's BEGIN_SEQUENCE line on stay as they were.
    const size_t bases = old.find("END_DNA\n") + 8;
    ASSERT_NE(old.find("END_SEQUENCE", bases), std::string::npos) << name;
    // The line end in front makes sure the word starts a line; after leaves it out again with next
    // + 1 and is empty for a file with a single record.
    const size_t next = old.find("\nBEGIN_SEQUENCE", bases);
    const std::string after = next == std::string::npos ? "" : old.substr(next + 1);
    EXPECT_EQ(now.substr(0, bases), old.substr(0, bases)) << name;
    ASSERT_GE(now.size(), after.size()) << name;
    EXPECT_EQ(now.substr(now.size() - after.size()), after) << name;
    EXPECT_EQ(count(now, "BEGIN_SEQUENCE"), count(old, "BEGIN_SEQUENCE")) << name;
    EXPECT_EQ(count(now, "END_SEQUENCE"), count(old, "END_SEQUENCE")) << name;
    EXPECT_EQ(count(now, "BEGIN_TAG"), count(old, "BEGIN_TAG")) << name;
  }
}

TEST(ReadTagBlock, StreamAndWriterGiveTheSameBytes) {
  testkit::TempDir dir;
  Files files;
  files.currentTagType = "heterozygoteAG";
  // The text holds its own line end and label; the tag writers put it in as it is.
  files.currentTagDate = "\nDATE: 12/15/26 10:30:55";
  files.currentTagComment = "97";
  std::ostringstream out;
  files.WriteReadTag(out, 12, 14);
  files.currentTagComment = " \t";  // white space only: no comment part
  files.WriteReadTag(out, 1, 1);
  const std::string expected =
      "\nBEGIN_TAG\nTYPE: heterozygoteAG\nSOURCE: variSift\nUNPADDED_READ_POS: 12 14\nDATE: 12/15/26 10:30:55\n"
      "BEGIN_COMMENT\n97\nEND_COMMENT\nEND_TAG\n"
      "\nBEGIN_TAG\nTYPE: heterozygoteAG\nSOURCE: variSift\nUNPADDED_READ_POS: 1 1\nDATE: 12/15/26 10:30:55\n"
      "END_TAG\n";
  EXPECT_EQ(out.str(), expected);

  ASSERT_TRUE(files.tempWriter.Open((dir / "w").c_str()));
  files.currentTagComment = "97";
  files.WriteReadTagToWriter(12, 14);
  files.currentTagComment.Clear();
  files.WriteReadTagToWriter(1, 1);
  files.tempWriter.Close();
  EXPECT_EQ(testkit::ReadFile(dir / "w"), expected);
}

// ---- the replacement ----

TEST_F(PhdTags, BackupOnlyWithKeepAndPermissionBitsKept) {
  Sequence& read = AddRead("r1", "ACGTACGTAC");
  const std::string original = testkit::ReadFile(PhdPath(read));
  // Not the mode a new file usually gets, so seeing it afterwards means that it was carried over
  // from the old file.
  ASSERT_EQ(chmod(PhdPath(read).c_str(), 0640), 0);
  Rewrite(read);
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"r1.phd.1"});
  struct stat status;
  ASSERT_EQ(stat(PhdPath(read).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);

  testkit::WriteFile(PhdPath(read), original);
  settings.keepBackups = true;
  Rewrite(read);
  EXPECT_EQ(testkit::ListDir(dir.path()), (std::vector<std::string>{"r1.phd.1", "r1.phd.1.bak"}));
  EXPECT_EQ(testkit::ReadFile(PhdPath(read) + ".bak"), original);
}

TEST_F(PhdTags, NothingWrittenWhenOffOrWhenThePhdFileWasNotRead) {
  contig.snpSites.Insert(SnpSite(4, 0.9f, 'A', 'G'));
  Sequence& read = AddRead("r1", "ACGTACGTAC");
  const std::string original = testkit::ReadFile(PhdPath(read));
  files.updateFiles = false;
  Rewrite(read);
  files.updateFiles = true;
  // With updating on again, only this flag is left to stop the rewrite. It is asked for on the
  // path through the read, which is why the read's own UpdatePhdFile is called and not Rewrite.
  read.phdRead = false;
  read.UpdatePhdFile();
  files.CommitReplacements(Files::KeepBackupsIfAsked);
  EXPECT_EQ(testkit::ReadFile(PhdPath(read)), original);
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"r1.phd.1"});
  // Through the read, with its PHD file read, the file is rewritten: the
  // read's genotype at the site (left at the reference call) is tagged.
  read.phdRead = true;
  SetCall(read, 5, 'A', 'A', Sequence::HomozygousFirst, 0.9f);
  read.UpdatePhdFile();
  files.CommitReplacements(Files::KeepBackupsIfAsked);
  EXPECT_EQ(testkit::ReadFile(PhdPath(read)), Head(read) + Tag("homozygoteAA", 5, 5) + kTail);
}

TEST_F(PhdTags, MissingPhdFileIsReported) {
  Sequence& read = AddRead("r1", "ACGTACGTAC");
  ASSERT_EQ(unlink(PhdPath(read).c_str()), 0);
  testing::internal::CaptureStderr();
  // A missing PHD file ends in a std::exception, while a missing ACE file and the failed writes
  // throw an int, so a caller has to be ready for both.
  EXPECT_THROW(files.UpdatePhdFile(contig, read), std::exception);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open file `" + PhdPath(read) + "' for reading\n");
  EXPECT_TRUE(testkit::ListDir(dir.path()).empty());
}

TEST_F(PhdTags, WriteFailureLeavesTheOriginalAndNoTemporaryFile) {
  contig.SetConsensus(std::string(200, 'A'));
  Sequence& read = AddRead("r1", std::string(200, 'A'));
  const std::string original = testkit::ReadFile(PhdPath(read));
  read.clipStart = 5;  // one tag more than the old file held
  testing::internal::CaptureStderr();
  {
    // As large as the old file: the copied bases fit, and the new text is longer by the tag over
    // bases 1 to 4, so only its last bytes go past the limit.
    FileSizeLimit limit(original.size());
    EXPECT_THROW(files.UpdatePhdFile(contig, read), int);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ERROR: can not write file " + dir.path() + "/temp261221120000"), std::string::npos) << err;
  EXPECT_NE(err.find(PhdPath(read) + " is left unchanged"), std::string::npos) << err;
  EXPECT_EQ(testkit::ReadFile(PhdPath(read)), original);
  EXPECT_EQ(testkit::ListDir(dir.path()), std::vector<std::string>{"r1.phd.1"});
}

TEST_F(PhdTags, BackupNameBlockedLeavesTheOriginal) {
  settings.keepBackups = true;  // only a kept backup needs the ".bak" name
  contig.snpSites.Insert(SnpSite(4, 0.9f, 'A', 'G'));
  Sequence& read = AddRead("r1", "ACGTACGTAC");
  const std::string original = testkit::ReadFile(PhdPath(read));
  testkit::WriteFile(PhdPath(read) + ".bak/x", "");  // a directory: nothing can be renamed onto it
  testing::internal::CaptureStderr();
  EXPECT_THROW(Rewrite(read), int);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: can not rename " + PhdPath(read) + " to " + PhdPath(read) +
                ".bak\nERROR: none of the run's 1 rewritten files was put in place\n");
  EXPECT_EQ(testkit::ReadFile(PhdPath(read)), original);
  EXPECT_EQ(testkit::ListDir(dir.path()), (std::vector<std::string>{"r1.phd.1", "r1.phd.1.bak"}));
}

}  // namespace
