// Black-box tests of fauxtrace: the exact bytes of every file it writes, its
// progress lines and exit status, for small FASTA inputs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fauxtrace/faux_expect.h"
#include "fauxtrace/faux_project.h"
#include "support/testkit.h"

namespace {

using fauxexpect::Project;

// What one record should turn into. CheckRead and ExpectedFiles build their paths from the name,
// so a reference read carries its suffix here.
struct Read {
  std::string name;     // read name as written (suffix included)
  std::string letters;  // upper-case letters
  // Kept as text because the value must reach the PHD file as typed, "20.5" included; 59 is what a
  // run without -q gives.
  std::string quality = "59";
};

// Checks the files of one read and returns its progress lines.
std::string CheckRead(const Project& p, const Read& r, bool abif, bool poly,
                      const std::string& label) {
  SCOPED_TRACE(label + ": read " + r.name);
  // An ABIF file has the bare read name, an SCF file adds ".scf". The PHD file names its
  // chromatogram, so the same string goes into the expected PHD text below.
  const std::string chromat = abif ? r.name : r.name + ".scf";
  const std::string chromatPath = p / ("chromat_dir/" + chromat);
  EXPECT_EQ(testkit::ReadFile(chromatPath),
            abif ? fauxexpect::Abif(r.letters) : fauxexpect::Scf(r.letters));
  const std::string phdPath = p / ("phd_dir/" + r.name + ".phd.1");
  // The PHD file holds a time that differs between runs, so it goes through MaskTime before the
  // comparison.
  EXPECT_EQ(fauxexpect::MaskTime(testkit::ReadFile(phdPath)),
            fauxexpect::Phd(r.name, chromat, r.letters, r.quality));
  // The lines follow the order of writing, chromatogram, PHD, POLY, and only the first has an
  // empty line before it. The caller joins the results of several reads without adding anything.
  std::string lines = "\nWriting chromat file " + chromatPath + "\nWriting " + phdPath + "\n";
  if (poly) {
    const std::string polyPath = p / ("poly_dir/" + r.name + ".poly");
    EXPECT_EQ(testkit::ReadFile(polyPath), fauxexpect::Poly(r.name, r.letters));
    lines += "Writing " + polyPath + "\n";
  }
  return lines;
}

// Lists the whole project, the input included, so that a stray file fails as well as a missing
// one. For s1 in SCF format with POLY this gives chromat_dir/s1.scf, phd_dir/s1.phd.1,
// poly_dir/s1.poly and seqs.fa.
std::vector<std::string> ExpectedFiles(const std::vector<Read>& reads, bool abif, bool poly) {
  std::vector<std::string> files = {"seqs.fa"};
  for (const Read& r : reads) {
    files.push_back("chromat_dir/" + (abif ? r.name : r.name + ".scf"));
    files.push_back("phd_dir/" + r.name + ".phd.1");
    if (poly) files.push_back("poly_dir/" + r.name + ".poly");
  }
  // The list is compared element by element with Files(), so the order matters.
  std::sort(files.begin(), files.end());
  return files;
}

// One row of the table below. Rows are filled by position, so fields must keep their order; the
// defaults let a row for a successful SCF run stop after its reads.
struct Case {
  const char* label;
  std::string fasta;
  std::vector<std::string> options;  // after the FASTA file's name
  std::vector<Read> reads;           // expected, in writing order
  // Set by hand to match the options and not derived from them: a row that passes -abi without it
  // would look for ".scf" files.
  bool abif = false;
  // A reference run writes only the first record and no POLY file.
  bool reference = false;
  int status = 0;
  std::string error = "";            // expected part of the error stream; "" for none
};

TEST(FauxtraceOutput, FastaInputsGiveExactFiles) {
  // Some rows need tracing. Lines before the first header join the first record, so "AC", "",
  // ">r1", "GT" give ACGT under r1. From "ac gt*-12\tn" and "RY" the letters ACGTNRY remain, with
  // N and the ambiguity codes kept. "-q 30  -abi" is a single argument that the program splits
  // into words. A refused name costs only its own record: the others are still written, but the
  // status becomes 1.
  const std::vector<Case> cases = {
      {"one record, lower case and N", ">s1\nacgN\n", {}, {{"s1", "ACGN"}}},
      {"blanks around the '>' of a header", "  > chr2 second\nAC\n", {}, {{"chr2", "AC"}}},
      {"two records and a trailing empty line", ">r1\nAC\nGT\n>r2\nTTA\n\n", {},
       {{"r1", "ACGT"}, {"r2", "TTA"}}},
      {"last line without a line end", ">r1\nAC\nGT", {}, {{"r1", "ACGT"}}},
      {"lines before the first header belong to the first record", "AC\n\n>r1\nGT\n>r2\nA\n",
       {}, {{"r1", "ACGT"}, {"r2", "A"}}},
      {"a file without headers writes nothing", "ACGT\nACGT\n", {}, {}},
      {"only letters are kept", ">r1\nac gt*-12\tn\nRY\n", {}, {{"r1", "ACGTNRY"}}},
      {"adjacent identical letters share a sample", ">aa\nAAGGGT\n", {}, {{"aa", "AAGGGT"}}},
      {"empty sequence", ">e\n>f\nC\n", {}, {{"e", ""}, {"f", "C"}}},
      {"quality written as typed", ">r1\nAC\n", {"-q", "20.5"}, {{"r1", "AC", "20.5"}}},
      {"a later -q replaces an earlier one", ">r1\nA\n", {"-q", "10", "-q", "0"},
       {{"r1", "A", "0"}}},
      {"an argument holding blanks gives several words", ">r1\nA\n", {"-q 30  -abi"},
       {{"r1", "A", "30"}}, true},
      {"ABIF, also with another letter first", ">s1\nNacgt\n", {"-abi"}, {{"s1", "NACGT"}}, true},
      {"reference with the default suffix", ">chr1\nAC\n>chr2\nGT\n", {"-r"},
       {{"chr1.REF", "AC"}}, false, true},
      {"reference with its own suffix", ">chr1\nAC\n>chr2\nGT\n", {"-r", "_ref"},
       {{"chr1_ref", "AC"}}, false, true},
      {"-abi after -r is no suffix", ">chr1\nAC\n>chr2\nGT\n", {"-r", "-abi"},
       {{"chr1.REF", "AC"}}, true, true},
      {"a later -r with a suffix replaces it, one without keeps it", ">c\nA\n",
       {"-r", "_a", "-r", "_b", "-r"}, {{"c_b", "A"}}, false, true},
      {"reference from the last line without a line end", ">chr1\nAC", {"-r", "-q", "7"},
       {{"chr1.REF", "AC", "7"}}, false, true},
      {"names that could leave the directory are refused",
       ">a/b\nA\n>\nC\n> \nC\n>.\nG\n>..\nT\n>ok\nAC\n", {}, {{"ok", "AC"}}, false, false, 1,
       "\nERROR: invalid sequence name \"a/b\" in seqs.fa, line 1"},
      {"the empty name is refused too", ">\nC\n>ok\nA\n", {}, {{"ok", "A"}}, false, false, 1,
       "\nERROR: invalid sequence name \"\" in seqs.fa, line 1"},
      {"\"..\" is refused", ">..\nC\n", {}, {}, false, false, 1,
       "\nERROR: invalid sequence name \"..\" in seqs.fa, line 1"},
      {"a suffix holding '/' is refused", ">chr1\nAC\n", {"-r", "/x"}, {}, false, true, 1,
       "\nERROR: invalid sequence name \"chr1\" in seqs.fa, line 1"},
      {"control characters in a name are refused", ">a\x01z\nA\n>b\x1b[2J\nC\n>c\x7f\nG\n>ok\nT\n", {},
       {{"ok", "T"}}, false, false, 1,
       "\nERROR: invalid sequence name \"a\x01z\" in seqs.fa, line 1 (a name must not be empty, \".\" or \"..\", nor "
       "hold '/' or a control character) - skipping."},
      {"a suffix holding a control character is refused", ">chr1\nAC\n", {"-r", "_\x02"}, {}, false, true, 1,
       "\nERROR: invalid sequence name \"chr1\" in seqs.fa, line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row gets a new project, so files of one row cannot hide or spoil those of another.
    Project p;
    testkit::WriteFile(p / "seqs.fa", c.fasta);
    std::vector<std::string> args = {"seqs.fa"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testkit::RunResult r = p.Run(args);
    EXPECT_EQ(r.status, c.status);
    // A run without an expected error must leave the error stream empty. Otherwise one message is
    // searched for, since a row with several bad names prints more than the one given.
    if (c.error.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(p.Files(), ExpectedFiles(c.reads, c.abif, !c.reference));
    std::string out;
    for (const Read& read : c.reads) out += CheckRead(p, read, c.abif, !c.reference, c.label);
    // One empty line closes the output, so a file without headers gives just that line.
    EXPECT_EQ(r.out, out + "\n");
  }
}

// The numbers of one case written out, so that the layout is visible.
TEST(FauxtraceOutput, ScfOfOneLetterByteForByte) {
  Project p;
  testkit::WriteFile(p / "seqs.fa", ">a\nA\n");
  ASSERT_EQ(p.Run({"seqs.fa"}).status, 0);
  const std::string scf = testkit::ReadFile(p / "chromat_dir/a.scf");
  // One letter gives 12 * 1 + 12 = 24 samples of four 2-byte channels behind a 128-byte header,
  // 320 bytes in all. The size is asserted first so that the substr calls below stay in range.
  ASSERT_EQ(scf.size(), 128u + 24 * 8);
  // Numbers are big-endian: 0x18 is the 24 samples, 0x80 their offset 128, and the final 2 the
  // bytes per value. The length 44 is passed because the text holds zero bytes. The literal is
  // split before "2.00" since \02 would be read as one octal escape.
  const std::string header(
      ".scf\0\0\0\x18\0\0\0\x80\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "2.00\0\0\0\x02",
      44);
  EXPECT_EQ(scf.substr(0, 44), header);
  // The other 84 bytes of the 128-byte header are zero.
  EXPECT_EQ(scf.substr(44, 84), std::string(84, '\0'));
  // Sample 12, the top of the A peak: A = 640 (0x0280), C, G and T 0.
  EXPECT_EQ(scf.substr(128 + 12 * 8, 8), std::string("\x02\x80\0\0\0\0\0\0", 8));
  // Sample 6, the first of the shape: 32.
  EXPECT_EQ(scf.substr(128 + 6 * 8, 8), std::string("\0\x20\0\0\0\0\0\0", 8));
}

TEST(FauxtraceOutput, AbifDirectoryByteForByte) {
  Project p;
  testkit::WriteFile(p / "seqs.fa", ">a\nA\n");
  ASSERT_EQ(p.Run({"seqs.fa", "-abi"}).status, 0);
  const std::string abif = testkit::ReadFile(p / "chromat_dir/a");
  // The 128-byte header and six directory entries of 28 bytes make 296. Then come four separate
  // traces of 24 two-byte samples, where SCF interleaves the channels.
  ASSERT_EQ(abif.size(), 296u + 4 * 24 * 2);
  // In the header 0x1c is the entry size 28, 6 the number of entries and 0x80 the directory's
  // offset 128.
  EXPECT_EQ(abif.substr(0, 34),
            std::string("ABIF\0\0\0\0\0\0\0\0\0\0\0\0\0\x1c\0\0\0\x06\0\0\0\0\0\0\0\x80\0\0\0\0", 34));
  EXPECT_EQ(abif.substr(34, 94), std::string(94, '\xFF'));
  // Data of at most four bytes stands in the entry itself, in place of an offset: "ACGT" fills the
  // field, and the lane 0x0050 = 80 takes its first two bytes. "ACGT" is a literal of its own
  // because \x04 would otherwise swallow the A and C as hex digits.
  EXPECT_EQ(abif.substr(128, 56),
            std::string("FWO_\0\0\0\x01\0\x02\0\x01\0\0\0\x04\0\0\0\x04" "ACGT\0\0\0\0"
                        "LANE\0\0\0\x01\0\x04\0\x02\0\0\0\x01\0\0\0\x02\0\x50\0\0\0\0\0\0",
                        56));
  // DATA 12: 24 samples, 48 bytes, at 296 + 3 * 48 = 440 (0x1b8).
  EXPECT_EQ(abif.substr(128 + 5 * 28, 28),
            std::string("DATA\0\0\0\x0c\0\x04\0\x02\0\0\0\x18\0\0\0\x30\0\0\x01\xb8\0\0\0\0", 28));
}

TEST(FauxtraceOutput, WorkingDirectoryChoosesTheOutputDirectories) {
  struct DirCase {
    const char* label;
    const char* cwd;                // below the project, "" for the project itself
    std::vector<std::string> dirs;  // made below the project
    std::vector<std::string> files;
  };
  // Output directories are looked for beside edit_dir, and a missing one sends its files to the
  // project directory, as s1.poly shows. From myedit_dir the directories beside it are not used,
  // although they exist, and everything lands in the working directory.
  const std::vector<DirCase> cases = {
      {"started in edit_dir",
       "edit_dir",
       {"edit_dir", "chromat_dir", "phd_dir", "poly_dir"},
       {"chromat_dir/s1.scf", "edit_dir/seqs.fa", "phd_dir/s1.phd.1", "poly_dir/s1.poly"}},
      {"poly_dir missing",
       "edit_dir",
       {"edit_dir", "chromat_dir", "phd_dir"},
       {"chromat_dir/s1.scf", "edit_dir/seqs.fa", "phd_dir/s1.phd.1", "s1.poly"}},
      {"only a whole last component edit_dir is left out",
       "myedit_dir",
       {"myedit_dir", "chromat_dir", "phd_dir", "poly_dir"},
       {"myedit_dir/s1.phd.1", "myedit_dir/s1.poly", "myedit_dir/s1.scf", "myedit_dir/seqs.fa"}},
      {"no output directories",
       "",
       {},
       {"s1.phd.1", "s1.poly", "s1.scf", "seqs.fa"}},
      {"edit_dir in the middle of the path stays",
       "edit_dir/sub",
       {"edit_dir/sub", "chromat_dir"},
       {"edit_dir/sub/s1.phd.1", "edit_dir/sub/s1.poly", "edit_dir/sub/s1.scf",
        "edit_dir/sub/seqs.fa"}},
  };
  for (const DirCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The row's own list must decide which directories exist, so the project is built with false
    // and they are made here.
    Project p(false);
    for (const std::string& d : c.dirs) testkit::MakeDirs(p / d);
    const std::string cwd = std::string(c.cwd).empty() ? p.path() : p / c.cwd;
    testkit::WriteFile(cwd + "/seqs.fa", ">s1\nAC\n");
    const testkit::RunResult r = p.Run({"seqs.fa"}, cwd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(p.Files(), c.files);
  }
}

TEST(FauxtraceOutput, ReplacesFilesWholeKeepingTheirPermissions) {
  Project p;
  testkit::WriteFile(p / "seqs.fa", ">s1\nAC\n");
  // The old file is far longer than the new one, so any rest of it would break the comparison.
  testkit::WriteFile(p / "phd_dir/s1.phd.1", std::string(100000, 'x'));
  // 0640 differs from the 0644 that a new file gets under the common umask 022, so a kept mode can
  // be told from a default one.
  ASSERT_EQ(chmod((p / "phd_dir/s1.phd.1").c_str(), 0640), 0);
  ASSERT_EQ(p.Run({"seqs.fa"}).status, 0);
  EXPECT_EQ(fauxexpect::MaskTime(testkit::ReadFile(p / "phd_dir/s1.phd.1")),
            fauxexpect::Phd("s1", "s1.scf", "AC", "59"));
  struct stat st;
  ASSERT_EQ(stat((p / "phd_dir/s1.phd.1").c_str(), &st), 0);
  // The mask drops the file type and keeps the permission, set-ID and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(FauxtraceOutput, FileThatCannotBeWrittenIsReportedAndFailsTheRun) {
  Project p;
  testkit::WriteFile(p / "seqs.fa", ">s1\nAC\n>s2\nG\n");
  // A directory where the PHD file of s1 should go.
  testkit::MakeDirs(p / "phd_dir/s1.phd.1");
  // A file cannot be renamed over a directory, even by root, so this write fails whatever user
  // runs the test. The directory itself does not appear in the Files() list below.
  const testkit::RunResult r = p.Run({"seqs.fa"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\nERROR: can not write file " + (p / "phd_dir/s1.phd.1")),
            std::string::npos)
      << r.err;
  // Everything else is written, and no temporary file is left behind.
  EXPECT_EQ(p.Files(), (std::vector<std::string>{"chromat_dir/s1.scf", "chromat_dir/s2.scf",
                                                 "phd_dir/s2.phd.1", "poly_dir/s1.poly",
                                                 "poly_dir/s2.poly", "seqs.fa"}));
}

TEST(FauxtraceOutput, LongSequenceIsStreamed) {
  // 200000 letters: 2.4 million samples, written through the program's buffer.
  std::string seq;
  // No two neighbours are equal, and every fifth letter is an N.
  for (int i = 0; i < 200000; ++i) seq += "ACGTN"[i % 5];
  std::string fasta = ">big\n";
  // Lines of 60 letters; substr cuts the last one to the 20 that remain.
  for (size_t i = 0; i < seq.size(); i += 60) fasta += seq.substr(i, 60) + "\n";
  for (bool abif : {false, true}) {
    SCOPED_TRACE(abif ? "ABIF" : "SCF");
    Project p;
    testkit::WriteFile(p / "seqs.fa", fasta);
    std::vector<std::string> args = {"seqs.fa"};
    if (abif) args.push_back("-abi");
    ASSERT_EQ(p.Run(args).status, 0);
    const std::string chromat = testkit::ReadFile(p / (abif ? "chromat_dir/big" : "chromat_dir/big.scf"));
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of about 19 million
    // bytes.
    EXPECT_TRUE(chromat == (abif ? fauxexpect::Abif(seq) : fauxexpect::Scf(seq)));
    EXPECT_TRUE(testkit::ReadFile(p / "poly_dir/big.poly") == fauxexpect::Poly("big", seq));
  }
}

}  // namespace
