// The ACE reader on small hand-written ACE files: the index pass, the contig
// pass (consensus, reads, reference read, filter, tags) and its errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/ace_reader.h"
#include "input/files.h"
#include "input/parameters.h"
#include "lib/parse_error.h"
#include "lib/predicates.h"
#include "model/contig.h"
#include "support/testkit.h"

namespace {

using namespace Varisift;

// Accepts every name except the ones listed.
class RejectNames : public StringPredicate {
 public:
  explicit RejectNames(std::vector<std::string> names) : names_(std::move(names)) {}
  bool operator()(const std::string& name) const override {
    for (const std::string& n : names_)
      if (n == name) return false;
    return true;
  }

 private:
  std::vector<std::string> names_;
};

const char kTwoContigs[] =
    "AS 2 3\n"
    "\n"
    "CO ctg1 8 2 1 U\n"
    "ACGT*ACG\n"
    "t\n"
    "\n"
    "BQ\n"
    "20 20 20\n"
    "\n"
    "AF r1 U 1\n"
    "AF r2.REF C -4\n"
    "AF r3 C 3\n"
    "AF r4.REF U 2\n"
    "\n"
    "RD r1 4 0 0\n"
    "ACGT\n"
    "\n"
    "QA 1 4 1 4\n"
    "DS PHD_FILE: r1.phd.1\n"
    "\n"
    "RD r2.REF 5 0 0\n"
    "AC*G\n"
    "T\n"
    "\n"
    "QA 1 4 1 4\n"
    "DS PHD_FILE: r2.phd.1\n"
    "\n"
    "RD r3 3 0 0\n"
    "CGT\n"
    "\n"
    "QA 1 3 1 3\n"
    "DS PHD_FILE: r3.phd.1\n"
    "\n"
    "RD r4.REF 3 0 0\n"
    "CGT\n"
    "\n"
    "QA 1 3 1 3\n"
    "DS PHD_FILE: r4.phd.1\n"
    "\n"
    "CO ctg2 4 1 0 U\n"
    "ACGT\n"
    "\n"
    "AF r9 U 1\n"
    "RD r9 4 0 0\n"
    "ACGT\n"
    "\n"
    "QA 1 4 1 4\n"
    "DS PHD_FILE: r9.phd.1\n"
    "\n"
    "CT{\n"
    "ctg1 snp consed 3 3 020101:120000\n"
    "COMMENT{\n"
    "first line\n"
    "second line\n"
    "C}\n"
    "}\n"
    "\n"
    "CT{\n"
    "ctg1 snp consed 3 4 020101:120000\n"
    "}\n"
    "\n"
    "CT{\n"
    "ctg1 verified variSift 5 5\n"
    "}\n"
    "CT{\n"
    "ctg1 verified other 5 6\n"
    "}\n"
    "CT{\n"
    "ctg2 snp consed 1 1\n"
    "}\n"
    "CT{\n"
    "ctg1 other consed 1 1\n"
    "}\n";

struct Fixture {
  testkit::TempDir dir;
  Parameters parameters;
  Files files;
  std::string path;

  explicit Fixture(const std::string& ace) {
    path = dir / "test.ace";
    testkit::WriteFile(path, ace);
    parameters.refId = ".REF";
    files.parameters = &parameters;
  }

  // Runs `pass` with the standard error stream captured into *err, also
  // when it throws.
  template <class Pass>
  auto Captured(std::string* err, Pass pass) -> decltype(pass()) {
    testing::internal::CaptureStderr();
    try {
      auto result = pass();
      const std::string text = testing::internal::GetCapturedStderr();
      if (err) *err = text;
      return result;
    } catch (...) {
      const std::string text = testing::internal::GetCapturedStderr();
      if (err) *err = text;
      throw;
    }
  }

  std::vector<ContigSpec> Index(std::string* err = nullptr, const StringPredicate* filter = nullptr) {
    AceReader reader(path.c_str(), parameters, files, filter);
    return Captured(err, [&] { return *std::unique_ptr<std::vector<ContigSpec> >(reader.ContigSpecs()); });
  }

  std::unique_ptr<Contig> Read(const ContigSpec& entry, std::string* err = nullptr,
                               const StringPredicate* filter = nullptr) {
    StringTrue all;
    AceReader reader(path.c_str(), parameters, files, filter ? filter : &all);
    return Captured(err, [&] { return std::unique_ptr<Contig>(reader.ReadContig(entry)); });
  }
};

std::vector<std::string> Names(const Contig& contig) {
  std::vector<std::string> names;
  for (const Sequence* s : contig) names.push_back(s->name);
  return names;
}

TEST(AceReader, IndexPass) {
  Fixture f(kTwoContigs);
  std::string err;
  std::vector<ContigSpec> contigIndex = f.Index(&err);
  EXPECT_EQ(err, "Reading the ACE file " + f.path + "\n");
  ASSERT_EQ(contigIndex.size(), 2u);
  EXPECT_EQ(contigIndex[0].name, "ctg1");
  EXPECT_EQ(contigIndex[0].line, 3);
  EXPECT_EQ(contigIndex[0].offset, 8);
  EXPECT_EQ(contigIndex[1].name, "ctg2");
  EXPECT_EQ(contigIndex[1].line, 40);
}

TEST(AceReader, ContigPass) {
  Fixture f(kTwoContigs);
  f.files.columnTags.insert("snp");
  f.files.verifiedTags.insert("verified");
  std::vector<ContigSpec> contigIndex = f.Index();
  std::string err;
  std::unique_ptr<Contig> c = f.Read(contigIndex[0], &err);
  EXPECT_EQ(err, "Reading contig `ctg1'\nWarning: skipping reference sequence r2.REF\n");
  EXPECT_EQ(c->consensus.name, "ctg1");
  EXPECT_EQ(c->paddedLength, 9);
  EXPECT_STREQ(c->consensus.GetBases(), "ACGTACGT");

  // The first read holding the reference ID is the reference; a second is a read.
  EXPECT_EQ(Names(*c), (std::vector<std::string>{"r1", "r3", "r4.REF"}));
  EXPECT_EQ(c->readNames.names, (std::vector<std::string>{"r1", "r3", "r4.REF"}));
  EXPECT_EQ(c->readNames.longest, 6);
  EXPECT_EQ(c->reference.name, "r2.REF");
  EXPECT_EQ(c->reference.offset, -5);
  EXPECT_TRUE(c->reference.complemented);
  EXPECT_STREQ(c->reference.GetBases(), "ACGT");
  EXPECT_EQ(c->reference.paddedLength, 5);

  const Sequence* r1 = c->GetSequence("r1");
  const Sequence* r3 = c->GetSequence("r3");
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r3, nullptr);
  EXPECT_EQ(r1->paddedStart, 0);
  EXPECT_FALSE(r1->complemented);
  EXPECT_EQ(r3->paddedStart, 2);
  EXPECT_TRUE(r3->complemented);
  EXPECT_EQ(r3->readIndex, 1);
  EXPECT_EQ(r1->files, &f.files);
  EXPECT_TRUE(r1->valid);
  const std::string ace = testkit::ReadFile(f.path);
  EXPECT_EQ(ace.substr(static_cast<std::size_t>(r1->aceRecordPosition), 5), "ACGT\n");
  EXPECT_EQ(ace.substr(static_cast<std::size_t>(r3->aceRecordPosition), 4), "CGT\n");

  // Column tags: the last at a start wins; verified tags are all kept.
  ASSERT_EQ(c->manualSites.size(), 1u);
  const ManualSite& snp = c->manualSites.sites.begin()->second;
  EXPECT_EQ(snp.position, 2);
  EXPECT_EQ(snp.end, 3);
  EXPECT_STREQ(snp.comment.data, "");
  ASSERT_EQ(c->verifiedSites.size(), 2u);
  EXPECT_EQ(c->verifiedSites.sites.begin()->second.position, 4);
  EXPECT_TRUE(c->manualIndelSites.empty());

  std::unique_ptr<Contig> c2 = f.Read(contigIndex[1]);
  EXPECT_EQ(Names(*c2), (std::vector<std::string>{"r9"}));
  EXPECT_EQ(c2->manualSites.size(), 1u);
  EXPECT_EQ(c2->manualSites.sites.begin()->second.position, 0);
}

TEST(AceReader, TagCommentAndIndelSet) {
  Fixture f(kTwoContigs);
  f.files.columnIndelTags.insert("snp");
  f.files.verifiedTags.insert("snp");
  std::unique_ptr<Contig> c = f.Read(f.Index()[0]);
  ASSERT_EQ(c->verifiedSites.size(), 2u);
  EXPECT_STREQ(c->verifiedSites.sites.begin()->second.comment.data, "first line\nsecond line\n");
  EXPECT_STREQ(c->verifiedSites.sites.begin()->second.tagType.data, "snp");
  EXPECT_EQ(c->manualIndelSites.size(), 1u);
  EXPECT_TRUE(c->manualSites.empty());
}

TEST(AceReader, ReferenceModeFilterAndVerbosity) {
  Fixture f(kTwoContigs);
  f.parameters.referenceMode = 1;
  f.parameters.verbosity = 3;
  RejectNames filter({"r3"});
  std::string err;
  std::unique_ptr<Contig> c = f.Read(f.Index()[0], &err, &filter);
  EXPECT_EQ(err,
            "Reading contig `ctg1'\n"
            "Adding sequence r1 to contig ctg1\n"
            "Using sequence r2.REF as reference sequence.\n"
            "Adding sequence r4.REF to contig ctg1\n"
            "\ncontig ctg1\n  verified tags: 0\n  manual tags:   0\n  manualindel tags: 0");
  EXPECT_EQ(Names(*c), (std::vector<std::string>{"r1", "r4.REF"}));
  EXPECT_EQ(c->GetSequence("r4.REF")->readIndex, 1);

  // A complemented reference with indel detection is refused.
  f.parameters.verbosity = 0;
  f.parameters.indelSearch = true;
  EXPECT_THROW(f.Read(f.Index()[0], &err), int);
  EXPECT_EQ(err,
            "Reading contig `ctg1'\n"
            "Complemented reference sequences are not currently supported with indel detection.\n");

  // No reference found, and an empty reference ID matches no name.
  f.parameters.indelSearch = false;
  f.parameters.refId = "";
  c = f.Read(f.Index()[1], &err);
  EXPECT_EQ(err, "Reading contig `ctg2'\nWarning: ref sequence requested, but no sequence containing `' found\n");
  c = f.Read(f.Index()[0], &err);
  EXPECT_EQ(Names(*c).size(), 4u);
}

TEST(AceReader, ReadsWithoutRdRecordStayInvalid) {
  // The CO line counts the one RD record: a last contig with fewer RD
  // records than its CO line counts is refused as cut short.
  Fixture f(
      "AS 1 3\n"
      "CO c 4 1 0 U\n"
      "ACGT\n"
      "\n"
      "AF a U 1\n"
      "AF a U 2\n"
      "AF b U 1\n"
      "RD a 4 0 0\n"
      "ACGT\n"
      "\n"
      "QA 1 4 1 4\n"
      "DS PHD_FILE: a.phd.1\n");
  std::string err;
  std::unique_ptr<Contig> c = f.Read(f.Index()[0], &err);
  EXPECT_EQ(err,
            "Reading contig `c'\n"
            "Warning: no RD record found for sequence a in contig c - skipping.\n"
            "Warning: no RD record found for sequence b in contig c - skipping.\n");
  std::vector<bool> valid;
  for (const Sequence* s : *c) valid.push_back(s->valid);
  EXPECT_EQ(valid, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(c->GetSequence("a"), c->front());
}

TEST(AceReader, RepeatedNameTakesTheRdRecordsInOrder) {
  Fixture f(
      "AS 1 2\n"
      "CO c 4 2 0 U\n"
      "ACGT\n"
      "\n"
      "AF a U 1\n"
      "AF a C 2\n"
      "RD a 4 0 0\n"
      "ACGT\n"
      "\n"
      "QA 1 4 1 4\n"
      "DS PHD_FILE: a.phd.1\n"
      "RD a 3 0 0\n"
      "CGT\n"
      "\n"
      "QA 1 3 1 3\n"
      "DS PHD_FILE: a.phd.2\n"
      "RD a 3 0 0\n"
      "TTT\n");
  std::unique_ptr<Contig> c = f.Read(f.Index()[0]);
  const std::string ace = testkit::ReadFile(f.path);
  ASSERT_EQ(c->size(), 2u);
  EXPECT_EQ(ace.substr(static_cast<std::size_t>(c->front()->aceRecordPosition), 4), "ACGT");
  EXPECT_EQ(ace.substr(static_cast<std::size_t>(c->back()->aceRecordPosition), 4), "CGT\n");
  EXPECT_TRUE(c->back()->valid);
}

// The index pass over a file holding `ace`, and -clear's check of it, both
// throw the ParseError `what` ("%s" standing for the path), or pass when
// `what` is empty.
void ExpectIndexPass(const std::string& ace, const std::string& what) {
  Fixture f(ace);
  std::string expected = what;
  const std::size_t at = expected.find("%s");
  if (at != std::string::npos) expected.replace(at, 2, f.path);
  for (const bool clear : {false, true}) {
    try {
      if (clear) {
        CheckAceFile(f.path);
      } else {
        f.Index();
      }
      EXPECT_EQ(expected, "") << ace << (clear ? " (-clear)" : "");
    } catch (const ParseError& e) {
      EXPECT_EQ(std::string(e.what()), expected) << ace << (clear ? " (-clear)" : "");
    }
  }
}

TEST(AceReader, IndexErrors) {
  struct Case {
    const char* ace;
    const char* what;
  } cases[] = {
      {"", "in %s: unexpected EOF"},
      {"\n  \n\t\n", "in %sline 3: unexpected EOF"},
      {"\nCO c 1\nAS 1 1\n", "in %sline 2: expecting `AS' line"},
      {"A", "in %sline 1: expecting `AS' line"},
      {"AS 1 1\nCO\n", "invalid `CO' line"},
  };
  // -clear's check refuses each file with the index pass's words.
  for (const Case& c : cases) ExpectIndexPass(c.ace, c.what);
  Fixture none("AS 0 0\n\nWA{\n}\n");
  EXPECT_TRUE(none.Index().empty());
}

// A file that is cut short is refused by the index pass and by -clear's
// check alike: it ends short of what its AS, CO and RD lines count, inside
// one of those lines before its counts, or inside a block.  The AS line must
// give two counts; other counts that are missing or not numbers, and short
// records before the end, are not checked; lines inside blocks are no
// records.
TEST(AceReader, FileCutShort) {
  const std::string contig = "CO c 4 1 0 U\nACGT\n\nAF r U 1\n\n";
  const std::string whole = "AS 1 1\n" + contig + "RD r 4 0 0\nACGT\n\nQA 1 4 1 4\n";  // 10 lines
  struct Case {
    std::string ace;
    const char* what;
  } cases[] = {
      {"AS 2 1\n" + contig + "RD r 4 0 0\nACGT\n\nQA 1 4 1 4\n",
       "in %sline 10: unexpected EOF after 1 of the 2 contigs of the AS line"},
      {"AS 1 1\n" + contig, "in %sline 6: unexpected EOF in contig `c' after 0 of its 1 reads"},
      // The words of a base line count without the blanks between them.
      {"AS 1 1\n" + contig + "RD r 4 0 0\nA C\nG\n\n", "in %sline 10: unexpected EOF in read `r' after 3 of its 4 bases"},
      {"AS 1 1\n" + contig + "RD r 4 0 0\nAC\nGT\n", ""},
      // The next record ends a read's bases: only the last read is judged.
      {"AS 1 2\nCO c 4 2 0 U\nACGT\n\nRD a 9 0 0\nAC\nRD r 2 0 0\nAC\n", ""},
      {"AS 1 1\nCO c 4\nACGT\n\nRD r x 0 0\nA\n", ""},
      {"AS 0 0\n" + contig + "RD r 4 0 0\nACGT\n", ""},
      {"AS 0 0\n", ""},
      {"AS 1 1\r\nCO c 4 1 0 U\r\nACGT\r\n\r\nAF r U 1\r\nRD r 4 0 0\r\nACGT\r\nCT{\r\nc snp x 1 1\r\n}\r\n", ""},
      // The AS line without its two counts, at the end or before more lines.
      {"AS", "in %sline 1: unexpected EOF in the `AS' line"},
      {"AS ", "in %sline 1: unexpected EOF in the `AS' line"},
      {"AS 1", "in %sline 1: unexpected EOF in the `AS' line"},
      {"\nAS x y\n\n", "in %sline 3: unexpected EOF in the `AS' line"},
      {"AS x\n" + contig, "in %sline 1: invalid `AS' line"},
      {"\nAS 1 -1\n" + contig, "in %sline 2: invalid `AS' line"},
      // The last CO or RD line before its counts.
      {"AS 1 1\nCO c 4", "in %sline 2: unexpected EOF in the `CO' line of contig `c'"},
      {"AS 1 1\n" + contig + "RD r", "in %sline 7: unexpected EOF in the `RD' line of read `r'"},
      {"AS 1 1\n" + contig + "RD r\n\n", "in %sline 8: unexpected EOF in the `RD' line of read `r'"},
      {"AS 1 1\n" + contig + "RD ", "in %sline 7: unexpected EOF in an `RD' line"},
      // Inside a block: after its opening line, its header, inside or after
      // its comment, among its further lines.
      {whole + "CT{\n", "in %sline 11: unexpected EOF in the `CT{' block of line 11"},
      {whole + "CT{\nc snp consed 1 1\n", "in %sline 12: unexpected EOF in the `CT{' block of line 11"},
      {whole + "\nCT{\nc snp consed 1 1\nCOMMENT{\nRD r 9 looks fine\n",
       "in %sline 15: unexpected EOF in the comment of the `CT{' block of line 12"},
      {whole + "CT{\nc snp consed 1 1\nCOMMENT{\nx\nC}\n", "in %sline 15: unexpected EOF in the `CT{' block of line 11"},
      {whole + "RT{\nr tag phrap 1 2 x\n", "in %sline 12: unexpected EOF in the `RT{' block of line 11"},
      {whole + "WA{\nnotes phrap x\nphrap -new_ace\n", "in %sline 13: unexpected EOF in the `WA{' block of line 11"},
      // Lines inside blocks are passed over, whatever their first word.
      {whole + "CT{\nc snp consed 1 1\nCOMMENT{\nRD r 420 looks fine\nCO c 500 10 3 U was the old header\nC}\n}\n", ""},
      {whole + "CT{\nc comment consed 1 1\nRD r 420 looks fine\nCO c 9 9\n}\nWA{\nnotes phrap x\nRD r 9\n}\n", ""},
      {"AS 1 1\nCO c 4 1 0 U\nACGT\n\nAF r U 1\nCT{\nc snp x 1 1\nCOMMENT{\nCO d 9 9\nC}\n}\nRD r 4 0 0\nACGT\n", ""},
      // A block without its closing line ends at a blank line outside its
      // comment or at a new block.
      {"AS 1 1\n" + contig + "CT{\nc snp x 1 1\n\nRD r 4 0 0\nAC\n", "in %sline 11: unexpected EOF in read `r' after 2 of its 4 bases"},
      {"AS 1 1\n" + contig + "CT{\nc snp x 1 1\nCOMMENT{\nx\n\nC}\ndata\n\nRD r 4 0 0\nAC\n",
       "in %sline 16: unexpected EOF in read `r' after 2 of its 4 bases"},
      {"AS 1 1\n" + contig + "CT{\nc snp x 1 1\nCOMMENT{\nx\nC}\nRD r 4 0 0\nAC\n",
       "in %sline 13: unexpected EOF in the `CT{' block of line 7"},
      {whole + "WA{\nnotes phrap x\nRD r 9\nCT{\nc snp x 1 1\n}\n", ""},
      {"AS 1 1\n" + contig + "WA{\nnotes phrap x\nphrap -new_ace\n\nRD r 4 0 0\nAC\n",
       "in %sline 12: unexpected EOF in read `r' after 2 of its 4 bases"},
  };
  for (const Case& c : cases) ExpectIndexPass(c.ace, c.what);
}

TEST(AceReader, ContigErrors) {
  // The CO line counts no read, so that the file is whole without an RD record.
  const std::string head = "AS 1 1\nCO c 4 0 0 U\nACGT\n\n";
  struct Case {
    std::string body;
    const char* message;
    long line;
  } cases[] = {
      {"AF r1 U\n", "invalid `AF' line", 5},
      {"AF r1 X 1\n", "invalid `AF' line", 5},
      {"AF r1 U x\n", "invalid `AF' line", 5},
      // Starts so far out that column arithmetic on them would overflow.
      {"AF r1 U -9223372036854775800\n", "invalid `AF' line", 5},
      {"AF r1 U 4611686018427387904\n", "invalid `AF' line", 5},
      {"\nRD\n", "invalid `RD' line", 6},
      {"CT{\n", "unexpected EOF after `CT{'", 5},
      {"CT{\nc snp consed 1\n}\n", "invalid CT block", 6},
      {"CT{\nc snp consed x 1\n}\n", "invalid CT block", 6},
      {"CT{\nc snp consed 1 -9223372036854775800\n}\n", "invalid CT block", 6},
      {"CT{\nc snp consed 1 1\n", "unexpected EOF in CT block.", 6},
  };
  // The contig pass alone, as an entry of the index pass would start it:
  // the index pass refuses the files that end inside a block.
  const ContigSpec first{"c", 7, 2};
  for (const Case& c : cases) {
    Fixture f(head + c.body);
    try {
      f.Read(first);
      ADD_FAILURE() << "no error for " << c.body;
    } catch (const ParseError& e) {
      EXPECT_EQ(e.message, c.message) << c.body;
      EXPECT_EQ(e.line, c.line) << c.body;
      EXPECT_EQ(e.where, f.path);
    }
  }
  // A comment that the file ends inside ends there.
  Fixture open(head + "CT{\nc snp consed 1 1\nCOMMENT{\nno end\n");
  open.files.columnTags.insert("snp");
  std::unique_ptr<Contig> c = open.Read(first);
  EXPECT_STREQ(c->manualSites.sites.begin()->second.comment.data, "no end\n");

  // A entry whose offset does not hold a CO line.
  Fixture wrong(head);
  ContigSpec entry = wrong.Index()[0];
  entry.offset = 0;
  entry.line = 1;
  try {
    wrong.Read(entry);
    ADD_FAILURE();
  } catch (const ParseError& e) {
    EXPECT_EQ(e.message, "expecting `CO' line");
    EXPECT_EQ(e.line, 1);
  }
}

// What a contig pass filed, as one text.
std::string Summary(const Contig& c) {
  std::string out = c.consensus.name + " reads";
  for (const Sequence* s : c) out += " " + s->name + "@" + std::to_string(static_cast<long>(s->aceRecordPosition));
  const MarkedSites<ManualSite>* sets[] = {&c.verifiedSites, &c.manualSites, &c.manualIndelSites};
  for (const MarkedSites<ManualSite>* set : sets) {
    out += " |";
    for (const auto& entry : set->sites)
      out += " " + std::to_string(entry.first) + "-" + std::to_string(entry.second.end) + ":" +
             entry.second.tagType.data + ":" + entry.second.comment.data;
  }
  return out;
}

// The contig pass with the index of the same reader gives what reading the
// rest of the file gives, also for tags in odd places and malformed blocks.
TEST(AceReader, IndexedTagsMatchReadingOn) {
  const std::string contigs =
      "AS 2 1\n"
      "CT{\n"
      "c2 snp consed 1 1\n"  // before its contig: never filed
      "}\n"
      "CO c1 4 1 0 U\n"
      "ACGT\n"
      "\n"
      "AF r1 U 1\n"
      "RD r1 4 0 0\n"
      "ACGT\n"
      "\n"
      "QA 1 4 1 4\n"
      "DS PHD_FILE: r1.phd.1\n"
      "CT{\n"
      "c1 snp consed 2 2\n"  // inside the contig's own records
      "}\n"
      "CO c2 4 0 0 U\n"
      "ACGT\n"
      "\n";
  const std::string tags =
      "CT{\n"
      "c1 snp consed 3 3\n"
      "COMMENT{\n"
      "CT{\n"                 // comment text, not a block
      "c1 snp consed 4 4\n"
      "CO c3 is a comment line\n"  // the index takes it as a contig
      "C}\n"
      "}\n"
      "CT{\n"
      "c2 snp consed 1 2\n"
      "}\n"
      "CT{\n"
      "c1 verified consed 1 4\n"
      "}\n";
  const std::string endings[] = {"", "CT{\nc9 snp x 1\n}\nCT{\nc1 snp consed 1 1\n}\n", "CT{\n}\n"};
  StringTrue all;
  // A project on the text with snp column tags and verified tags, and a
  // reader that has run its index pass.
  struct Indexed {
    Fixture f;
    AceReader reader;
    std::unique_ptr<std::vector<ContigSpec> > contigIndex;
    Indexed(const std::string& text, const StringPredicate* filter)
        : f(text), reader(f.path.c_str(), f.parameters, f.files, filter) {
      f.files.columnTags.insert("snp");
      f.files.verifiedTags.insert("verified");
      testing::internal::CaptureStderr();
      contigIndex.reset(reader.ContigSpecs());
      testing::internal::GetCapturedStderr();
    }
  };
  for (const std::string& ending : endings) {
    Indexed run(contigs + tags + ending, &all);
    Fixture& f = run.f;
    AceReader& indexed = run.reader;
    const std::vector<ContigSpec>* contigIndex = run.contigIndex.get();
    ASSERT_EQ(contigIndex->size(), 3u);
    for (const ContigSpec& entry : *contigIndex) {
      AceReader fresh(f.path.c_str(), f.parameters, f.files, &all);
      std::string expected, actual;
      testing::internal::CaptureStderr();
      try {
        expected = Summary(*std::unique_ptr<Contig>(fresh.ReadContig(entry)));
      } catch (const ParseError& e) {
        expected = e.what();
      }
      try {
        actual = Summary(*std::unique_ptr<Contig>(indexed.ReadContig(entry)));
      } catch (const ParseError& e) {
        actual = e.what();
      }
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(actual, expected) << entry.name << " with ending " << ending;
    }
  }
  // The plain file: c1 gets its own tag at 2, the last snp tag at 3 (with the
  // comment), the verified tag; c2 its tag after its CO line.
  Indexed run(contigs + tags, &all);
  testing::internal::CaptureStderr();
  std::unique_ptr<Contig> c1(run.reader.ReadContig((*run.contigIndex)[0]));
  std::unique_ptr<Contig> c2(run.reader.ReadContig((*run.contigIndex)[1]));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Summary(*c1), "c1 reads r1@" + std::to_string(contigs.find("ACGT\n\nQA")) +
                              " | 0-3:verified: | 1-1:snp: 2-2:snp:CT{\nc1 snp consed 4 4\nCO c3 is a comment line\n |");
  EXPECT_EQ(Summary(*c2), "c2 reads | | 0-1:snp: |");
}

TEST(AceReader, UnopenableFile) {
  Parameters parameters;
  Files files;
  StringTrue all;
  AceReader reader("/nonexistent/x.ace", parameters, files, &all);
  testing::internal::CaptureStderr();
  EXPECT_THROW(reader.ContigSpecs(), int);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: can not open the ACE file /nonexistent/x.ace");
  ContigSpec entry;
  testing::internal::CaptureStderr();
  EXPECT_THROW(reader.ReadContig(entry), int);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: can not open the ACE file /nonexistent/x.ace");
}

}  // namespace
