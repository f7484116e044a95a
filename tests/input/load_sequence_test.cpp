// The per-read loader and Sequence::Load on small hand-written projects: the
// ACE record, the PHD reader (DNA lines, read tags), the POLY reader (scale
// factors, matching by peak position, channels of complemented reads), the
// quality clipping and the exact messages of every failure.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/ace_reader.h"
#include "input/files.h"
#include "input/parameters.h"
#include "lib/predicates.h"
#include "model/contig.h"
#include "support/testkit.h"

namespace {

using namespace Varisift;

// Describes one read, from which Project writes the ACE records, the PHD file and the POLY file.
// An empty string selects the default text, so a truly empty PHD or POLY file cannot be asked for
// here: a test that needs one clears the write flag and writes the file itself.
struct ReadFiles {
  std::string name;
  std::string padded;          // the RD bases
  long start = 1;              // AF start (1-based)
  bool complemented = false;
  std::string qa;              // "" = "1 P 1 P"
  std::string ds;              // "" = "DS CHROMAT_FILE: <name> PHD_FILE: <name>.phd.1 TIME: x"
  std::string phd;             // "" = made from `qualities`
  std::string poly;            // "" = one line per base at its peak
  // Taken in the order of the PHD lines, which is read order; for a complemented read the first
  // entry belongs to the last contig base.
  std::vector<int> qualities;  // per PHD line; default 30
  bool writePhd = true;
  bool writePoly = true;
  std::string phdTags;         // appended after END_SEQUENCE of a made PHD file
};

// Counts the bases without the pads `*`. PHD and POLY files know no pads, so this gives their
// number of lines: "AC*GTA" has 6 columns but 5 lines.
long Unpadded(const std::string& padded) {
  long n = 0;
  for (char c : padded) n += c != '*';
  return n;
}

// Writes one DNA line per unpadded base, with peaks at 10, 20, 30 and so on. The base letter is
// `a` throughout, whatever the read holds; reads made with Bases still load, so these tests rely
// on the count of lines and not on the letters.
std::string MakePhd(const ReadFiles& r) {
  std::ostringstream out;
  out << "BEGIN_SEQUENCE " << r.name << "\n\nBEGIN_COMMENT\n\nCHROMAT_FILE: " << r.name
      << "\nEND_COMMENT\n\nBEGIN_DNA\n";
  const long n = Unpadded(r.padded);
  for (long i = 1; i <= n; ++i) {
    // Bases past the end of `qualities` get 30, above the limit of 25 that Project sets, so a read
    // without explicit qualities is not clipped for quality.
    const int q = i <= static_cast<long>(r.qualities.size()) ? r.qualities[static_cast<std::size_t>(i - 1)] : 30;
    out << "a " << q << " " << 10 * i << "\n";
  }
  out << "END_DNA\n\nEND_SEQUENCE\n" << r.phdTags;
  return out.str();
}

// The peaks lie at the same 10 * i as in MakePhd, since the loader pairs POLY lines with bases by
// peak position. Secondary base N with area 0 means no secondary peak, and 10 20 30 40 are the
// amplitudes of A, C, G and T, told apart by their values.
std::string MakePoly(const ReadFiles& r) {
  std::ostringstream out;
  out << r.name << " 1.0 1.0 1.0 1.0 1.0\n";
  const long n = Unpadded(r.padded);
  for (long i = 1; i <= n; ++i) out << "A " << 10 * i << " 100 1.0 N -1 0 0.0 10 20 30 40\n";
  return out.str();
}

// A project with one contig holding the given reads.
struct Project {
  testkit::TempDir dir;
  Parameters parameters;
  // `files.parameters` points at the member above, so a Project has to stay where it was built.
  // Members are destroyed in reverse order, so the contig goes before the settings and the
  // directory it was read from.
  Files files;
  StringTrue all;
  std::unique_ptr<Contig> contig;
  std::string err;

  // Writes all input files and parses the contig, but loads no read. Tests may therefore still
  // change `files` or the files on disk before calling Load. Verbosity 2 reports the files being
  // read, 1 only the skipped and invalid reads, and 0 leaves warnings about tags and errors.
  explicit Project(const std::vector<ReadFiles>& reads, long verbosity = 0) {
    parameters.refId = ".REF";
    parameters.verbosity = verbosity;
    parameters.qualityLimit = 25;
    parameters.windowLength = 20;
    files.parameters = &parameters;
    files.verbosity = static_cast<int>(verbosity);
    files.aceFile = dir / "edit_dir/p.ace";
    files.phdDir = Str((dir / "phd_dir/").c_str());
    files.polyDir = Str((dir / "poly_dir/").c_str());
    testkit::MakeDirs(dir / "phd_dir");
    testkit::MakeDirs(dir / "poly_dir");

    long longest = 0;
    // `start` is 1-based, so a read's last column is start + size - 1; the contig is made one
    // column longer than that. A 6-column read at start 3 ends in column 8 and the contig gets 9.
    for (const ReadFiles& r : reads) longest = std::max<long>(longest, r.start + static_cast<long>(r.padded.size()));
    std::ostringstream ace;
    ace << "AS 1 " << reads.size() << "\n\nCO c " << longest << " " << reads.size() << " 0 U\n"
        << std::string(static_cast<std::size_t>(longest), 'A') << "\n\n";
    // The AF lines of all reads come before the first RD record, in the same order. With a
    // repeated name, this order is all that tells which RD record belongs to which AF line.
    for (const ReadFiles& r : reads) ace << "AF " << r.name << (r.complemented ? " C " : " U ") << r.start << "\n";
    for (const ReadFiles& r : reads) {
      const std::size_t p = r.padded.size();
      ace << "\nRD " << r.name << " " << p << " 0 0\n" << r.padded << "\n\n";
      // The default QA line spans the whole padded length in both pairs, so it takes nothing off
      // the read's start.
      ace << "QA " << (r.qa.empty() ? "1 " + std::to_string(p) + " 1 " + std::to_string(p) : r.qa) << "\n";
      ace << (r.ds.empty() ? "DS CHROMAT_FILE: " + r.name + " PHD_FILE: " + r.name + ".phd.1 TIME: x" : r.ds)
          << "\n";
      // File names follow the read name, so two reads of one name share their files and the later
      // one overwrites the earlier.
      if (r.writePhd) testkit::WriteFile(dir / ("phd_dir/" + r.name + ".phd.1"), r.phd.empty() ? MakePhd(r) : r.phd);
      if (r.writePoly) testkit::WriteFile(dir / ("poly_dir/" + r.name + ".poly"), r.poly.empty() ? MakePoly(r) : r.poly);
    }
    testkit::WriteFile(files.aceFile, ace.str());

    AceReader reader(files.aceFile.c_str(), parameters, files, &all);
    // Keeps the reader's own messages out of the test output. Googletest allows only one stderr
    // capture at a time, so this one has to end before Load starts the next.
    testing::internal::CaptureStderr();
    std::unique_ptr<std::vector<ContigSpec> > contigIndex(reader.ContigSpecs());
    contig.reset(reader.ReadContig(contigIndex->front()));
    testing::internal::GetCapturedStderr();
    // Load adds the read's calls to these counts by column, so they need one zeroed entry per
    // padded column before the first read is loaded.
    for (std::vector<long>& counts : contig->baseCounts) counts.assign(static_cast<std::size_t>(contig->paddedLength), 0);
  }

  // The name has to be one of the project's reads, as the result is dereferenced unchecked. Reads
  // that share a name cannot be told apart this way; use front() and back() of the contig.
  Sequence& Read(const std::string& name) { return *contig->GetSequence(name); }

  // Loads one read; returns false when it threw.  `err` gets the messages.
  bool Load(const std::string& name) {
    // Returning true does not mean that the read is usable: a skipped or invalid read also returns
    // normally, with `valid` false. Only an int is caught, so the test that expects a
    // std::runtime_error calls Sequence::Load directly.
    testing::internal::CaptureStderr();
    bool ok = true;
    try {
      Read(name).Load(contig.get(), parameters.qualityLimit, parameters.windowLength);
    } catch (int) {
      ok = false;
    }
    err = testing::internal::GetCapturedStderr();
    return ok;
  }

  std::string Path(const std::string& relative) { return dir / relative; }
};

// Repeats ACGT without pads, so padded and unpadded positions agree and the expected clip values
// can be read straight from the base numbers.
std::string Bases(long n) {
  std::string s;
  for (long i = 0; i < n; ++i) s += "ACGT"[i % 4];
  return s;
}

TEST(Loader, LoadsAllThreeFilesWithMessages) {
  ReadFiles r;
  r.name = "r1";
  r.padded = Bases(10) + "*" + Bases(30);
  Project p({r}, 2);
  ASSERT_TRUE(p.Load("r1"));
  EXPECT_EQ(p.err, "    Reading sequence r1 from ACE file\n"
                   "    Reading file " + p.Path("phd_dir/r1.phd.1") + "\n"
                   "    Reading file " + p.Path("poly_dir/r1.poly") + "\n");
  Sequence& s = p.Read("r1");
  EXPECT_TRUE(s.valid);
  EXPECT_TRUE(s.phdRead);
  EXPECT_STREQ(s.phdFileName.data, "r1.phd.1");
  EXPECT_EQ(s.unpaddedLength, 40);
  EXPECT_EQ(s.paddedLength, 41);
  EXPECT_EQ(s.clipStart, 1);
  // The QA line ends at 41, the padded length, and the clip range ends one below it, just as 500
  // becomes 499 in the pad-free case of ClipValuesFromTheQaLine.
  EXPECT_EQ(s.clipEnd, 40);
  EXPECT_EQ(s.averageQuality, 30);
  EXPECT_EQ(s.peakPositions[40], 400);
  EXPECT_EQ(s.amplitudeT[7], 40);
  // Columns are 0-based and the end is exclusive: start 1 with 41 padded bases covers [0, 41).
  EXPECT_EQ(s.firstColumn, 0);
  EXPECT_EQ(s.endColumn, 41);
  // Primary calls count 2 in their column; the pad column gets nothing.
  EXPECT_EQ(p.contig->baseCounts[Contig::BaseA][0], 2);
  EXPECT_EQ(p.contig->baseCounts[Contig::BaseC][1], 2);
  EXPECT_EQ(p.contig->baseCounts[Contig::BaseA][10] + p.contig->baseCounts[Contig::BaseC][10] +
                p.contig->baseCounts[Contig::BaseG][10] + p.contig->baseCounts[Contig::BaseT][10],
            0);
}

TEST(Loader, ClipValuesFromTheQaLine) {
  // The clip range is the overlap of the two QA pairs: 10..400 with 20..500 gives 20..400. A pair
  // of -1 sets no bounds, and an end at the last base is lowered by one. An invalid read is left
  // with the empty range 1..0.
  struct Case {
    const char* qa;
    long length;
    bool valid;
    long clipStart, clipEnd;
  } cases[] = {
      {"10 400 1 350", 400, true, 10, 350},
      {"10 400 20 500", 500, true, 20, 400},
      {"-1 -1 1 500", 500, true, 1, 499},
      {"0 10 1 400", 400, false, 1, 0},
  };
  for (const Case& c : cases) {
    ReadFiles r;
    r.name = "r";
    r.padded = Bases(c.length);
    r.qa = c.qa;
    // Every quality equals the limit of 25, which is enough to pass, so any change to the range
    // comes from the QA line alone.
    r.qualities.assign(static_cast<std::size_t>(c.length), 25);
    Project p({r}, 1);
    ASSERT_TRUE(p.Load("r"));
    Sequence& s = p.Read("r");
    EXPECT_EQ(s.valid, c.valid) << c.qa;
    EXPECT_EQ(s.clipStart, c.clipStart) << c.qa;
    EXPECT_EQ(s.clipEnd, c.clipEnd) << c.qa;
    EXPECT_EQ(p.err, c.valid ? "" : "Warning: invalid sequence r\n");
  }
}

TEST(Loader, QualityClipping) {
  // Q = 25 (m = 18), W = 20, qualities 30 unless changed; the clip range
  // before clipping is 1..L-1.
  struct Case {
    long length;
    std::vector<std::pair<long, int> > changes;  // base, quality
    bool valid;
    long clipStart, clipEnd;
  } cases[] = {
      {20, {}, false, 1, 0},                    // exactly W bases
      {21, {}, true, 1, 20},                    // W + 1 bases; the last base stays out
      {60, {{1, 17}}, true, 2, 59},             // below 0.75 Q: trimmed
      {60, {{1, 18}, {59, 18}}, true, 1, 59},   // at 0.75 Q: kept
      {60, {{59, 17}, {58, 10}}, true, 1, 57},
      {60, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, true, 6, 59},  // weak first windows
  };
  // The trimming limit 0.75 * 25 = 18.75 is cut to 18, so a base of 18 stays and one of 17 goes.
  // With five leading zeros, the windows at bases 1 and 2 average 22.5 and 24, below 25; the one
  // at base 3 averages 25.5 but still starts with zeros, so the range begins at 6.
  for (const Case& c : cases) {
    ReadFiles r;
    r.name = "r";
    r.padded = Bases(c.length);
    r.qa = "-1 -1 1 " + std::to_string(c.length);
    r.qualities.assign(static_cast<std::size_t>(c.length), 30);
    // Base numbers in the table count from 1, the vector from 0.
    for (const auto& change : c.changes) r.qualities[static_cast<std::size_t>(change.first - 1)] = change.second;
    Project p({r});
    ASSERT_TRUE(p.Load("r"));
    Sequence& s = p.Read("r");
    EXPECT_EQ(s.valid, c.valid) << c.length;
    EXPECT_EQ(s.clipStart, c.clipStart) << c.length;
    EXPECT_EQ(s.clipEnd, c.clipEnd) << c.length;
  }
  // A read without any window of sufficient quality.
  ReadFiles weak;
  weak.name = "w";
  weak.padded = Bases(40);
  // One below the limit everywhere, so no window reaches 25 although every base is above the
  // trimming limit of 18.
  weak.qualities.assign(40, 24);
  Project p({weak}, 1);
  ASSERT_TRUE(p.Load("w"));
  EXPECT_FALSE(p.Read("w").valid);
  EXPECT_EQ(p.err, "Warning: invalid sequence w\n");
}

TEST(Loader, UnopenableFilesSkipTheRead) {
  ReadFiles noPhd;
  noPhd.name = "a";
  noPhd.padded = Bases(30);
  noPhd.writePhd = false;
  ReadFiles noPoly;
  noPoly.name = "b";
  noPoly.padded = Bases(30);
  noPoly.writePoly = false;
  // Position 3 lies inside the read and the type is registered below, so the tag is accepted
  // before the missing POLY file is noticed.
  noPoly.phdTags = "BEGIN_TAG\nTYPE: polymorphism\nSOURCE: consed\nUNPADDED_READ_POS: 3 3\nEND_TAG\n";
  ReadFiles dotted;
  dotted.name = "c";
  dotted.padded = Bases(30);
  // The file named here does exist, as Project writes c.phd.1 into phd_dir. The read is skipped
  // all the same, which shows that the name itself is refused and not merely a failed open.
  dotted.ds = "DS PHD_FILE: ../phd_dir/c.phd.1";
  ReadFiles dots;
  dots.name = "d";
  dots.padded = Bases(30);
  dots.ds = "DS PHD_FILE: ..";
  ReadFiles noName;
  noName.name = "e";
  noName.padded = Bases(30);
  // A DS line without a PHD_FILE field gives an empty name and the read is skipped, whereas a
  // PHD_FILE field with nothing after it is an error (see AceRecordErrors).
  noName.ds = "DS CHROMAT_FILE: e";
  Project p({noPhd, noPoly, dotted, dots, noName}, 1);
  // Works after construction because the PHD files are read only in Load; it has to come before
  // the load of `b`.
  p.files.manualTags.insert("polymorphism");

  ASSERT_TRUE(p.Load("a"));
  EXPECT_EQ(p.err, "    Unable to open file " + p.Path("phd_dir/a.phd.1") +
                       " - skipping.\nWarning: invalid sequence a\n");
  EXPECT_FALSE(p.Read("a").valid);

  ASSERT_TRUE(p.Load("b"));
  EXPECT_EQ(p.err, "    Unable to open file " + p.Path("poly_dir/b.poly") +
                       " - skipping.\nWarning: invalid sequence b\n");
  EXPECT_EQ(p.contig->manualGenotypes.size(), 1u);  // the PHD tags stay

  // Only a bare name is looked up in the PHD directory.
  const char* names[] = {"c", "d", "e"};
  const char* paths[] = {"phd_dir/../phd_dir/c.phd.1", "phd_dir/..", "phd_dir/"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(p.Load(names[i]));
    EXPECT_EQ(p.err, "    Unable to open file " + p.Path(paths[i]) + " - skipping.\nWarning: invalid sequence " +
                         names[i] + "\n");
  }
}

TEST(Loader, AceRecordErrors) {
  // An empty `qa` or `ds` selects the valid default, so each case breaks one line only. A null
  // message stands for the DS error, whose text holds a path known only once the project exists.
  struct Case {
    const char* qa;
    const char* ds;
    const char* message;
  } cases[] = {
      {"1 2 3", "", "Error reading quality limits\n"},
      {"1 x 3 4", "", "Error reading quality limits\n"},
      {"", "DS PHD_FILE:", nullptr},
      {"", "XX PHD_FILE: r.phd.1", nullptr},
  };
  for (const Case& c : cases) {
    ReadFiles r;
    r.name = "r";
    r.padded = Bases(30);
    r.qa = c.qa;
    r.ds = c.ds;
    Project p({r});
    EXPECT_FALSE(p.Load("r")) << c.qa << c.ds;
    const std::string expected =
        c.message ? c.message
                  : "ERROR: no DS line with a PHD file name for sequence r in ACE file " + p.files.aceFile + "\n";
    EXPECT_EQ(p.err, expected);
  }
  // Blank lines between the QA and the DS line (as MIRA writes them) are passed over.
  ReadFiles r;
  r.name = "r";
  r.padded = Bases(30);
  r.ds = "\n  \nDS PHD_FILE: r.phd.1";
  Project p({r});
  EXPECT_TRUE(p.Load("r"));
  EXPECT_TRUE(p.Read("r").valid);
}

TEST(Loader, PhdFileErrors) {
  const std::string head = "BEGIN_SEQUENCE r\nBEGIN_DNA\n";
  // The line number counts ended lines: `head` gives 2, and an unended END_DNA after one base
  // leaves the count at 3. END_DNA has to start its line; with a leading space it is taken as a
  // fourth base of a three-base read.
  struct Case {
    std::string phd;
    const char* defect;  // "%s" stands for the path
    int line;
  } cases[] = {
      {"BEGIN_SEQUENCE r\n", "ERROR: invalid PHD file %s", 1},
      {"x\nBEGIN_DNA\n", "ERROR: invalid PHD file %s", 2},
      {head + "a 20 10\na 20 20\na 20 30\nc 20 40\n", "ERROR: sequence in PHD file %s is longer than in ACE file.", 6},
      {head + "a 20 10\na 20\n", "ERROR: Missing data in PHD file %s", 4},
      {head + "a 20 10\na 20 20\na 20 30\n END_DNA\n", "ERROR: sequence in PHD file %s is longer than in ACE file.", 6},
      // Cut short inside the DNA section (no END_DNA line, or only an unended one).
      {head + "a 20 10\na 20 20\n", "ERROR: no END_DNA line in PHD file %s", 4},
      {head + "a 20 10\n\n", "ERROR: no END_DNA line in PHD file %s", 4},
      {head + "a 20 10\nEND_DNA", "ERROR: no END_DNA line in PHD file %s", 3},
      {head + "x", "ERROR: no END_DNA line in PHD file %s", 2},
      // Numbers beyond the int range, which the reader would otherwise cap.
      {head + "a 99999999999999999999 10\nEND_DNA\n", "ERROR: number out of range in PHD file %s", 3},
      {head + "a 20 -2147483649\nEND_DNA\n", "ERROR: number out of range in PHD file %s", 3},
  };
  for (const Case& c : cases) {
    ReadFiles r;
    r.name = "r";
    r.padded = "ACG";
    r.phd = c.phd;
    Project p({r});
    EXPECT_FALSE(p.Load("r"));
    std::string defect = c.defect;
    const std::string path = p.Path("phd_dir/r.phd.1");
    defect.replace(defect.find("%s"), 2, path);
    // The reader's message and the loader's line message follow each other without a line break,
    // and none ends the output.
    EXPECT_EQ(p.err, defect + "ERROR: invalid PHD file " + path + ", line " + std::to_string(c.line)) << c.phd;
  }
}

TEST(Loader, PhdDnaLinesAndTags) {
  ReadFiles r;
  r.name = "r";
  r.padded = "AC*GTA";
  r.complemented = true;
  r.phd =
      "BEGIN_DNA\n"
      "a 75 10\n"
      "\n"
      "c x 20 extra\n"
      "g 95 30\n"
      "END_DNA\n"
      "BEGIN_TAG\n"  // before END_SEQUENCE
      "TYPE: manual\n"
      "SOURCE: consed\n"
      "UNPADDED_READ_POS: 1 1\n"
      "BEGIN_COMMENT\n"
      "one\n"
      "two\n"
      "END_COMMENT\n"
      "END_TAG\n"
      "END_SEQUENCE\n"
      "BEGIN_TAG\n"
      "TYPE: manual\n"
      "SOURCE: variSift\n"
      "UNPADDED_READ_POS: 2 2\n"
      "END_TAG\n"
      "BEGIN_TAG\n"
      "TYPE: other\n"
      "SOURCE: consed\n"
      "UNPADDED_READ_POS: 2 2\n"
      "END_TAG\n"
      "BEGIN_TAG\n"
      "TYPE: manual\n"
      "SOURCE: consed\n"
      "UNPADDED_READ_POS: 9 9\n"
      "END_TAG\n"
      "BEGIN_TAG\n"
      "TYPE: manual\n"
      "SOURCE: consed\n"
      "UNPADDED_READ_POS: 0 0\n"
      "UNPADDED_READ_POS: 5 5\n";  // the file ends inside the tag
  r.start = 3;
  // Start 3 puts the read's first padded base in column 2, the offset behind the columns expected
  // at the end.
  r.qa = "-1 -1 1 6";
  Project p({r});
  p.files.manualTags.insert("manual");
  ASSERT_TRUE(p.Load("r"));
  const std::string path = p.Path("phd_dir/r.phd.1");
  // Only the position out of range is dropped: 9 exceeds the five bases and 0 lies before the
  // first, but the 5 that follows the 0 in the same tag is still recorded. Tags of other types or
  // with the source variSift are passed over without a message.
  EXPECT_EQ(p.err, "Warning: UNPADDED_READ_POS out of range in `" + path + "', line 30  - skipping this tag.\n"
                   "Warning: UNPADDED_READ_POS out of range in `" + path + "', line 35  - skipping this tag.\n");
  Sequence& s = p.Read("r");
  // Three DNA lines of five bases; complemented: read index i is contig index 6 - i.
  EXPECT_EQ(s.qualities[5], 59);
  // Read base 2 has `x` as its quality, which reads as 0. The blank line before it is not counted
  // as a base.
  EXPECT_EQ(s.qualities[4], 0);
  // Read base 3 has quality 95 and is stored as 0, whereas the 75 of read base 1 became 59.
  EXPECT_EQ(s.qualities[3], 0);
  EXPECT_EQ(s.qualities[2], 0);  // no DNA line: zero
  // Peak positions stay in read order while the qualities are turned to contig order: index 2 is
  // the second DNA line here, though its quality sits at index 4.
  EXPECT_EQ(s.peakPositions[2], 20);
  EXPECT_EQ(s.peakPositions[4], 0);

  std::vector<std::string> found;
  // The key is the contig column. Read position 5 is contig base 1 in column 2, and its empty
  // comment leaves two spaces in the text.
  for (auto& entry : p.contig->manualGenotypes.sites) {
    const ManualGenotype& g = entry.second;
    found.push_back(std::to_string(entry.first) + " " + g.comment.data + " " + std::to_string(g.readPosition) + " " +
                    g.readName.data + " " + g.tagType.data);
  }
  // Read position 1 of a complemented read is contig base 5 at column 2 + 5.
  EXPECT_EQ(found, (std::vector<std::string>{"2  5 r manual", "7 onetwo 1 r manual"}));
}

TEST(Loader, PolyMatchingAndScaling) {
  ReadFiles r;
  r.name = "r";
  r.padded = "ACGTA";
  r.poly =
      "r 2 4 2 0 1\n"                                  // factors 2, 1, 1, 0.5
      "\n"
      "A 10 12.7 x G 11 30 x 100.9 10 10 -3.5\n"      // base 1
      "A 15 1 x N 0 0 x 1 1 1 1\n"                   // between bases: dropped
      "C 20 100 x n 99 99 x 1 1 1 1\n"               // base 2
      "C 20 100 x T 20 5 x 9 9 9 9\n"                // same position again: compared with base 3
      "G 40 100 x A 40 50 x 1 2 3 4\n"               // base 4 (base 3 has no line)
      "T 50 100 x\n";                                // base 5: missing data
  Project p({r});
  EXPECT_FALSE(p.Load("r"));
  const std::string path = p.Path("poly_dir/r.poly");
  EXPECT_EQ(p.err, "ERROR: missing data in POLY file " + path + "ERROR: invalid poly file " + path + ", line 8");
  Sequence& s = p.Read("r");
  EXPECT_EQ(s.amplitudeA[1], 201);
  EXPECT_EQ(s.amplitudeC[1], 10);
  EXPECT_EQ(s.amplitudeT[1], -1);
  EXPECT_EQ(s.secondaryCalls[1], 'G');
  EXPECT_FLOAT_EQ(s.areaRatio[1], 30.0f / 12.0f);
  EXPECT_EQ(s.secondaryCalls[2], 'N');
  EXPECT_EQ(s.amplitudeA[3], 0);  // empty record
  EXPECT_EQ(s.secondaryCalls[3], 'N');
  EXPECT_EQ(s.secondaryCalls[4], 'A');
  EXPECT_EQ(s.amplitudeT[4], 2);

  // Complemented: channels and secondary bases complemented; the file runs in
  // read order, so its first line belongs to contig index L.
  ReadFiles c;
  c.name = "c";
  c.padded = "ACG";
  c.complemented = true;
  c.poly = "c 0\nx 10 100 x a 10 10 x 10 20 30 40\n";
  Project q({c});
  ASSERT_TRUE(q.Load("c"));
  Sequence& t = q.Read("c");
  EXPECT_EQ(t.amplitudeA[3], 40);
  EXPECT_EQ(t.amplitudeC[3], 30);
  EXPECT_EQ(t.amplitudeG[3], 20);
  EXPECT_EQ(t.amplitudeT[3], 10);
  EXPECT_EQ(t.secondaryCalls[3], 'T');
  EXPECT_EQ(t.amplitudeA[1], 0);
}

// A POLY file without a peak line (empty, blank lines only, only an unended
// line, or a header alone) holds no peaks: refused as an empty PHD file is,
// in place of a read without secondary peaks.
TEST(Loader, PolyFileWithoutAPeakLineIsRefused) {
  struct Case {
    const char* poly;
    int line;  // the loader's line count
  } cases[] = {
      {"", 0},
      {"\n \n\t\n", 3},
      {"e 1 1 1 1 1", 0},
      {"e 1 1 1 1 1\n", 1},
      {"\ne 1 1 1 1 1\n\n \n", 4},
      {"e 1 1 1 1 1\nA 10 100 x N 0 0 x 1 2 3 4", 1},  // the unended peak line is not read
  };
  for (const Case& c : cases) {
    ReadFiles e;
    e.name = "e";
    e.padded = "ACG";
    e.writePoly = false;
    Project p({e});
    testkit::WriteFile(p.Path("poly_dir/e.poly"), c.poly);
    EXPECT_FALSE(p.Load("e")) << c.poly;
    const std::string path = p.Path("poly_dir/e.poly");
    EXPECT_EQ(p.err, "ERROR: invalid POLY file " + path + "ERROR: invalid poly file " + path + ", line " +
                         std::to_string(c.line))
        << c.poly;
  }
}

// Peak lines that end before the read's last base, in the walk's order,
// leave the bases after them empty records, with a warning that names the
// file and counts those bases; a line left out before the last base is no
// reason for one.
TEST(Loader, PolyLinesEndingBeforeTheLastBaseGiveAWarning) {
  auto peak = [](int position) { return "A " + std::to_string(position) + " 100 x N 0 0 x 1 2 3 4\n"; };
  struct Case {
    bool complemented;
    std::string lines;  // after the header; the PHD peaks are 10, 20, 30
    long missing;       // bases after the last line
    const char* given;  // by contig index: '+' the base got a line
  } cases[] = {
      {false, peak(10) + peak(20) + peak(30), 0, "+++"},
      {false, peak(10) + peak(30), 0, "+-+"},
      {false, peak(10) + peak(20), 1, "++-"},
      {false, peak(10), 2, "+--"},
      {false, peak(15), 2, "---"},  // the line belongs to no base
      {true, peak(10) + peak(20), 1, "-++"},
  };
  for (const Case& c : cases) {
    ReadFiles r;
    r.name = "r";
    r.padded = "ACG";
    r.complemented = c.complemented;
    r.poly = "r 1 1 1 1 1\n" + c.lines;
    Project p({r});
    ASSERT_TRUE(p.Load("r")) << c.lines << p.err;
    const std::string path = p.Path("poly_dir/r.poly");
    EXPECT_EQ(p.err, c.missing == 0 ? std::string()
                                    : "Warning: POLY file " + path + " ends before the last base of its read: " +
                                          std::to_string(c.missing) + (c.missing == 1 ? " base has" : " bases have") +
                                          " no line\n")
        << c.lines;
    for (long u = 1; u <= 3; ++u)
      EXPECT_EQ(p.Read("r").amplitudeA[u] != 0, c.given[u - 1] == '+') << c.lines << " base " << u;
  }
}

TEST(Loader, PolyNumbersThatDoNotFitTheirFieldAreRefused) {
  const std::string good = "A 10 100 x G 11 30 x 10 20 30 40\n";
  struct Case {
    const char* name;
    std::string poly;
    int line;
  } cases[] = {
      {"amplitude", "r 1 1 1 1 1\n" + good + "C 20 100 x G 21 30 x 10 999999999999999999999999 30 40\n", 3},
      {"negative amplitude", "r 1 1 1 1 1\nA 10 100 x G 11 30 x 10 20 30 -2147483648.5\n", 2},
      {"amplitude without end", "r 1 1 1 1 1\nA 10 100 x G 11 30 x 1e999 20 30 40\n", 2},
      {"scale factor", "r 1e-300 1 1 1 1\n" + good, 2},
      {"peak position", "r 1 1 1 1 1\nA 99999999999 100 x G 11 30 x 10 20 30 40\n", 2},
      {"area", "r 1 1 1 1 1\nA 10 2147483648 x G 11 30 x 10 20 30 40\n", 2},
      {"secondary position", "r 1 1 1 1 1\nA 10 100 x G 99999999999 30 x 10 20 30 40\n", 2},
  };
  for (const Case& c : cases) {
    ReadFiles r;
    r.name = "r";
    r.padded = "AC";
    r.poly = c.poly;
    Project p({r});
    EXPECT_FALSE(p.Load("r")) << c.name;
    const std::string path = p.Path("poly_dir/r.poly");
    EXPECT_EQ(p.err, "ERROR: number out of range in POLY file " + path + "ERROR: invalid poly file " + path +
                         ", line " + std::to_string(c.line))
        << c.name;
  }
  // The limits themselves fit.
  ReadFiles r;
  r.name = "r";
  r.padded = "AC";
  r.poly = "r 1 1 1 1 1\nA 10 2147483647 x G 11 -2147483648 x 2147483647 20 30 -2147483647\n";
  Project p({r});
  ASSERT_TRUE(p.Load("r")) << p.err;
  EXPECT_EQ(p.Read("r").amplitudeA[1], 2147483647L);
  EXPECT_EQ(p.Read("r").amplitudeT[1], -2147483647L);
}

TEST(Loader, PolyNumbersAreLeadingDecimals) {
  ReadFiles r;
  r.name = "r";
  r.padded = "AC";
  r.poly =
      "r 1 1 1 1 1\n"
      "A 10 7x x N 0 0 x 0x10 inf .5e1 -2.5e\n"
      "C 20 9 x G 20 3 x 1e2 +3 12abc 2E+1\n";
  Project p({r});
  ASSERT_TRUE(p.Load("r"));
  Sequence& s = p.Read("r");
  // Reading stops at the first character that does not continue a decimal number: `0x10` gives 0,
  // `inf` has no digits and gives 0, `-2.5e` gives -2.5 and is cut to -2. Complete exponents
  // count, so `.5e1` is 5 and `2E+1` is 20.
  const long expected[2][4] = {{0, 0, 5, -2}, {100, 3, 12, 20}};
  for (long u = 1; u <= 2; ++u) {
    EXPECT_EQ(s.amplitudeA[u], expected[u - 1][0]) << u;
    EXPECT_EQ(s.amplitudeC[u], expected[u - 1][1]) << u;
    EXPECT_EQ(s.amplitudeG[u], expected[u - 1][2]) << u;
    EXPECT_EQ(s.amplitudeT[u], expected[u - 1][3]) << u;
  }
  EXPECT_FLOAT_EQ(s.areaRatio[2], 3.0f / 9.0f);
}

TEST(Loader, RepeatedNamesAndReadsWithoutRdRecord) {
  ReadFiles r;
  r.name = "r";
  r.padded = Bases(30);
  ReadFiles shorter = r;
  shorter.padded = Bases(25);
  shorter.writePoly = false;  // both read the longer read's POLY file
  Project p({r, shorter});  // two AF lines and two RD records of one name
  ASSERT_EQ(p.contig->size(), 2u);
  Sequence& first = *p.contig->front();
  Sequence& second = *p.contig->back();
  testing::internal::CaptureStderr();
  first.Load(p.contig.get(), 25, 20);
  second.Load(p.contig.get(), 25, 20);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(first.unpaddedLength, 30);
  EXPECT_EQ(second.unpaddedLength, 25);
  EXPECT_TRUE(second.valid);

  // A read that never got an RD position is not loaded from the file's start.
  std::unique_ptr<Sequence> stray(new Sequence(&p.parameters));
  stray->SetName(Str("r"), 0, false, &p.files);
  testing::internal::CaptureStderr();
  stray->Load(p.contig.get(), 25, 20);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(stray->valid);
  EXPECT_EQ(stray->unpaddedLength, 0);
}

TEST(Loader, UnreadableAceFile) {
  ReadFiles r;
  r.name = "r";
  r.padded = Bases(30);
  Project p({r});
  // Load opens the ACE file anew by this path, so changing it after the contig was parsed is
  // enough to make the load fail.
  p.files.aceFile = p.Path("missing.ace");
  testing::internal::CaptureStderr();
  try {
    p.Read("r").Load(p.contig.get(), 25, 20);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    // This failure arrives as a std::runtime_error carrying its own text; stderr gets only the
    // line that names the read.
    EXPECT_EQ(std::string(e.what()), "unable to seek in ACE file " + p.files.aceFile);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "While loading sequence r:\n");
}

}  // namespace
