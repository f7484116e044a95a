// Black-box tests of the chromaprep program: options, run-control file,
// directory set-up, naming, skipping and the files written.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chromaprep/chromatograms.h"
#include "support/file_size_limit.h"
#include "support/testkit.h"

namespace {

// The messages of a run begin with this text, its leading newline included, so the tests that
// compare the whole of stderr build their expected text on it.
const std::string kBanner = "\nCHROMAPREP   Version 6.15\n";
// Follows the banner in every whole-text comparison except the one for -version; the help text is
// also closed by a second one.
const std::string kRule = std::string(62, '-') + "\n";

// A project directory with the three subdirectories chromaprep needs and an
// edit directory; HOME points at an empty directory of its own.
struct Project {
  // Must stay declared before dir: members are initialised in declaration order and the
  // constructor builds dir from root.
  testkit::TempDir root;
  std::string dir;  // root/p

  Project() : dir(root / "p") {
    for (const char* sub : {"chromat_dir", "phd_dir", "poly_dir", "edit_dir"}) {
      testkit::MakeDirs(dir + "/" + sub);
    }
    testkit::MakeDirs(root / "home");
  }

  // HOME lies inside the temporary tree, so a run-control file in the home directory of whoever
  // runs the tests is not picked up. PWD is passed in because it has to name the same directory
  // the process is started in.
  std::map<std::string, std::string> Env(const std::string& cwd) const {
    return {{"PATH", "/usr/bin:/bin"}, {"HOME", root / "home"}, {"PWD", cwd}};
  }

  // An empty cwd stands for the project directory. The input text becomes the program's standard
  // input, which matters for the tests that pass "-" as the list file.
  testkit::RunResult Run(const std::vector<std::string>& args, const std::string& cwd = "",
                         const std::string& input = "") const {
    const std::string where = cwd.empty() ? dir : cwd;
    return testkit::Run(CHROMAPREP_BIN, args, where, Env(where), input);
  }

  void Trace(const std::string& name, const std::string& bytes) const {
    testkit::WriteFile(dir + "/chromat_dir/" + name, bytes);
  }
  // The argument is the name after extension handling: "r1" for r1.ab1, but "w.ab1" for w.ab1.gz
  // when -nostrip is in force.
  std::string Phd(const std::string& read) const { return dir + "/phd_dir/" + read + ".phd.1"; }
  std::string Poly(const std::string& read) const { return dir + "/poly_dir/" + read + ".poly"; }
};

// A trace with 80 bases (the quality test looks at bases 40 to 59).
chromatest::Trace Good() {
  // The last of the 80 peaks is at 10 * 79 + 5 = 795, so 810 samples hold them all. The qualities
  // follow from the index: base 45 is a G with quality 20 + 45 % 40 = 25.
  chromatest::Trace t = chromatest::Simple(std::string(20, 'A') + std::string(20, 'C') +
                                               std::string(20, 'G') + std::string(20, 'T'),
                                           810, 2000);
  t.callMethod = "KB 1.4";
  return t;
}

// The TIME line differs from run to run, so it is replaced by the fixed text that ExpectedPhd
// contains.
std::string MaskTime(const std::string& phd) {
  return testkit::Mask(phd, {"TIME: [^\n]*"}, "TIME: <time>");
}

// The read name stands in both the BEGIN_SEQUENCE and CHROMAT_FILE lines, so the expected
// CHROMAT_FILE has no extension unless it is part of the read name. The call method is taken from
// the trace and must be the one stored in the chromatogram.
std::string ExpectedPhd(const std::string& read, const chromatest::Trace& t) {
  std::string s = "BEGIN_SEQUENCE " + read + "\n\nBEGIN_COMMENT\nCHROMAT_FILE: " + read +
                  "\nABI_THUMBPRINT: 0\nPHRED_VERSION: chromaprep\nCALL_METHOD: " + t.callMethod +
                  "\nQUALITY_LEVELS: 99\nTIME: <time>\nTRACE_ARRAY_MIN_INDEX: 0\n"
                  "TRACE_ARRAY_MAX_INDEX: " + std::to_string(t.Samples() - 1) +
                  "\nCHEM: term\nDYE: big\nEND_COMMENT\n\nBEGIN_DNA\n";
  for (size_t i = 0; i < t.bases.size(); ++i) {
    // The quality is an unsigned char, which std::to_string receives promoted to an integer, so it
    // is written as a number. Base 45 of Good() gives "G 25 455".
    s += std::string(1, t.bases[i]) + " " + std::to_string(t.quality[i]) + " " +
         std::to_string(t.peaks[i]) + "\n";
  }
  return s + "END_DNA\nEND_SEQUENCE\n";
}

// The run-control file and the flag -x would each end a run with status 1, as SettingErrors shows.
// Status 0 here means that -version is honoured before either is looked at, even as the last
// argument.
TEST(ChromaprepCli, VersionWinsOverEverything) {
  Project p;
  testkit::WriteFile(p.dir + "/.chromapreprc", "chromatdir\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-version"}, {"-help", "-x", "--version"}}) {
    testkit::RunResult r = p.Run(args);
    EXPECT_EQ(r.status, 0);
    // The build stamp varies with the build, so only its place in the output is checked.
    EXPECT_EQ(testkit::Mask(r.err, {"Build [^\n]+\n"}, "Build <stamp>\n"),
              kBanner + "Build <stamp>\n\n");
    EXPECT_EQ(r.out, "");
  }
}

// Here too both the file and -x are faulty, and -x even precedes -h, yet the help must appear and
// no "Reading file" line may be printed.
TEST(ChromaprepCli, HelpBeforeTheRunControlFile) {
  Project p;
  testkit::WriteFile(p.dir + "/.chromapreprc", "chromatdir\n");
  testkit::RunResult r = p.Run({"-x", "-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kBanner + kRule +
                       " flag               function\n"
                       " ---------------    ----------------------------\n"
                       " -dir       (-d)    set the data directory\n"
                       " -help      (-h)    print this information\n"
                       " -list      (-l)    set the chromat list file\n"
                       " -overwrite (-o)    overwrite existing files\n"
                       " -nostrip   (-s)    leave extensions intact\n"
                       " -version           print Chromaprep version\n" +
                       kRule + "\n");
}

TEST(ChromaprepCli, SettingErrors) {
  const std::string terminating = "\n\nCHROMAPREP is terminating.\n\n";
  struct Case {
    const char* rc;  // contents of ./.chromapreprc, or null
    std::vector<std::string> args;
    std::string message;  // the whole ERROR line, "<rc>" for the file's path
  } cases[] = {
      {"chromatdir\n", {}, "ERROR: in <rc>line 1: `chromatdir' requires an argument\n"},
      {"\n  \nphddir\n", {}, "ERROR: in <rc>line 3: `phddir' requires an argument\n"},
      {"polydir\n", {}, "ERROR: in <rc>line 1: `polydir' requires an argument\n"},
      {"# a comment\n", {}, "ERROR: in <rc>line 1: invalid option: #\n"},
      {"flag -q\n", {}, "ERROR: in .chromapreprc file: invalid flag `-q'\n"},
      {nullptr, {"-d"}, "ERROR: in COMMAND LINE: `-d' requires an argument.\n"},
      {nullptr, {"-o", "-list"}, "ERROR: in COMMAND LINE: `-list' requires an argument.\n"},
      {nullptr, {"-x"}, "ERROR: in COMMAND LINE: invalid flag `-x'\n"},
  };
  for (const Case& c : cases) {
    Project p;
    const std::string rc = p.dir + "/.chromapreprc";
    if (c.rc != nullptr) testkit::WriteFile(rc, c.rc);
    testkit::RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    std::string expected = kBanner + kRule;
    // The file is announced before its contents are parsed, so this line is expected even when the
    // file is at fault, and must be absent when there is none.
    if (c.rc != nullptr) expected += "Reading file " + rc + "\n";
    std::string message = c.message;
    // Not every message quotes the path: the one for a bad flag inside the file names it only as
    // ".chromapreprc file", so a missing placeholder is normal.
    const size_t at = message.find("<rc>");
    if (at != std::string::npos) message.replace(at, 4, rc);
    EXPECT_EQ(r.err, expected + message + terminating);
  }
}

TEST(ChromaprepCli, RunControlFileSearchAndPrecedence) {
  Project p;
  testkit::TempDir other;
  // The relative phddir and polydir below must resolve against the -dir given in the file, which
  // is why these directories are made in the other tree and not in the project.
  for (const char* sub : {"c", "ph", "po"}) testkit::MakeDirs(other / sub);
  // The file's keyword lines and flags apply, then the command line.
  p.Trace("r1.ab1", chromatest::Abif(Good()));
  // This is the name the output would take if phddir were not applied. As overwriting is on,
  // finding "old" here afterwards shows that the output went elsewhere.
  testkit::WriteFile(p.dir + "/phd_dir/r1.ab1.phd.1", "old");
  const std::string conf = p.root / "conf";
  // Words after a directory argument have to be ignored, and one flag line may carry several flags
  // together with their arguments.
  testkit::WriteFile(conf + "/.chromapreprc",
                     "chromatdir " + p.dir + "/chromat_dir extra words\nflag -o -dir " + other.path() +
                         "\nphddir ph\npolydir po\n");
  std::map<std::string, std::string> env = p.Env(p.dir);
  // At this point neither the working directory nor HOME holds a run-control file, so the search
  // gets as far as this directory.
  env["VARISIFT_PATH"] = conf;
  std::vector<std::string> argv = {"-nostrip"};
  testkit::RunResult r = testkit::Run(CHROMAPREP_BIN, argv, p.dir, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Reading file " + conf + "/.chromapreprc\n"), std::string::npos) << r.err;
  // -dir from the file, chromatdir absolute, -nostrip and -o in force.
  EXPECT_TRUE(testkit::FileExists(other / "ph/r1.ab1.phd.1"));
  EXPECT_TRUE(testkit::FileExists(other / "po/r1.ab1.poly"));
  EXPECT_EQ(testkit::ReadFile(p.dir + "/phd_dir/r1.ab1.phd.1"), "old");

  // The working directory's file comes first, then HOME's.
  testkit::WriteFile(p.root / "home/.chromapreprc", "bogus\n");
  r = testkit::Run(CHROMAPREP_BIN, argv, p.dir, env);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("invalid option: bogus"), std::string::npos) << r.err;
  // With a valid file in the working directory the run succeeds again although HOME's file is
  // still faulty, so only the first file found is read.
  testkit::WriteFile(p.dir + "/.chromapreprc", "flag -o\n");
  r = testkit::Run(CHROMAPREP_BIN, argv, p.dir, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Reading file " + p.dir + "/.chromapreprc\n"), std::string::npos);
}

TEST(ChromaprepCli, ProjectDirectory) {
  Project p;
  p.Trace("r1.ab1", chromatest::Abif(Good()));
  // Inside the edit directory the project is its parent.
  testkit::RunResult r = p.Run({}, p.dir + "/edit_dir");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testkit::FileExists(p.Phd("r1")));
  // Only a whole last component is cut.
  testkit::MakeDirs(p.dir + "/myedit_dir");
  // The name ends in the letters edit_dir but is not that component, so the project stays
  // myedit_dir itself and its chromat_dir is reported as missing.
  r = p.Run({}, p.dir + "/myedit_dir");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: no such file or directory: " + p.dir + "/myedit_dir/chromat_dir/"),
            std::string::npos)
      << r.err;
  // An absolute -dir is taken as it is; a relative one below the working directory.
  r = p.Run({"-o", "-dir", p.dir}, p.root.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // The read r1 was already converted by the first run, so -o is needed here for the trace to be
  // converted again and not passed over.
  r = p.Run({"-o", "-d", "p"}, p.root.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // A missing PHD directory ends the run.
  testkit::RunResult missing = p.Run({"-dir", p.root / "nowhere"});
  // The message names the project directory itself with a closing slash, not one of its
  // subdirectories.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("ERROR: no such file or directory: " + p.root.path() + "/nowhere/\n"),
            std::string::npos)
      << missing.err;
}

TEST(ChromaprepCli, ConvertsTracesAndSkipsBadOnes) {
  Project p;
  const chromatest::Trace t = Good();
  p.Trace("r1.ab1", chromatest::Abif(t));
  p.Trace("r2.scf", chromatest::Scf(t, '3'));
  p.Trace("r3.ab1.gz", chromatest::Gzip(chromatest::Abif(t)));
  p.Trace("r4.ab1", "This is no chromatogram.");
  chromatest::Trace noQuality = t;
  // One called base of quality 0 among bases 40 to 59 is enough for the whole trace to be skipped.
  noQuality.quality[45] = 0;
  p.Trace("r5.ab1", chromatest::Abif(noQuality));
  chromatest::Trace nQuality = t;  // an N at 45 is not tested
  nQuality.bases[45] = 'N';
  nQuality.quality[45] = 0;
  // This value does not fit a signed byte, and it lies outside the tested bases, so it checks that
  // the number is written unchanged, not as a negative one.
  nQuality.quality[70] = 200;
  p.Trace("r6.scf", chromatest::Scf(nQuality, '2'));
  p.Trace("r7.ab1", chromatest::Abif(nQuality));
  // Neither a directory nor a hidden file counts as a trace: they must yield no output and no
  // error message either.
  testkit::MakeDirs(p.dir + "/chromat_dir/subdir");
  p.Trace(".hidden.ab1", chromatest::Abif(t));
  const std::string gz = chromatest::Gzip(chromatest::Abif(t));
  // Dropping the last 20 bytes removes the 8-byte gzip trailer and part of the compressed data, so
  // decompression fails.
  p.Trace("r8.ab1.gz", gz.substr(0, gz.size() - 20));
  p.Trace("r9.scf", chromatest::Scf(chromatest::Simple("", 0), '3'));  // no samples, no bases

  testkit::RunResult r = p.Run({});
  // Skipped traces, whether invalid or without quality values, do not change the exit status.
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string chromat = p.dir + "/chromat_dir/";
  // The warning goes to standard output while the errors for invalid traces go to standard error,
  // so each stream is compared by itself.
  EXPECT_EQ(r.out, "Warning: missing quality values in trace file " + chromat + "r5.ab1 - skipping.\n");
  const std::string err = testkit::Mask(r.err, {" *[0-9]+% done\n"}, "");
  // The errors come in name order, and r8 is named without ".gz". The progress lines were masked
  // out above because they are mixed in with these.
  EXPECT_EQ(err, kBanner + kRule + "ERROR: invalid trace file " + chromat + "r4.ab1 - skipping.\n" +
                     "ERROR: invalid trace file " + chromat + "r8.ab1 - skipping.\n" +
                     "ERROR: invalid trace file " + chromat + "r9.scf - skipping.\n");
  // The exact list also shows that the traces reported above left nothing behind.
  EXPECT_EQ(testkit::ListDir(p.dir + "/phd_dir"),
            (std::vector<std::string>{"r1.phd.1", "r2.phd.1", "r3.phd.1", "r6.phd.1", "r7.phd.1"}));
  EXPECT_EQ(testkit::ListDir(p.dir + "/poly_dir"),
            (std::vector<std::string>{"r1.poly", "r2.poly", "r3.poly", "r6.poly", "r7.poly"}));
  for (const char* read : {"r1", "r2", "r3"}) {
    EXPECT_EQ(MaskTime(testkit::ReadFile(p.Phd(read))), ExpectedPhd(read, t)) << read;
  }
  // The SCF N carries the largest of its probabilities (1, 2, 0 and 4 in
  // this file); ABIF stores the byte itself (200 is written as 200).
  chromatest::Trace scfN = nQuality;
  scfN.quality[45] = 4;
  EXPECT_EQ(MaskTime(testkit::ReadFile(p.Phd("r6"))), ExpectedPhd("r6", scfN));
  EXPECT_EQ(MaskTime(testkit::ReadFile(p.Phd("r7"))), ExpectedPhd("r7", nQuality));
  // The same trace gives the same POLY file in both formats, gzipped or not.
  const std::string poly = testkit::ReadFile(p.Poly("r1"));
  EXPECT_EQ(poly.substr(0, poly.find('\n') + 1), "r1 1 1 1 1 1\n");
  // Cutting two characters removes the read name, which here is two characters long in each file;
  // everything after it must agree.
  EXPECT_EQ(testkit::ReadFile(p.Poly("r2")), "r2" + poly.substr(2));
  EXPECT_EQ(testkit::ReadFile(p.Poly("r3")), "r3" + poly.substr(2));
  // Traces too short for the summed window: all areas 0, heights 2000 scaled
  // to 65280, second base N.
  EXPECT_NE(poly.find("\nA 5 0 0 N 0 0 0 65280 0 0 0\n"), std::string::npos) << poly;
  // The last base has its peak at 795. T is the fourth channel, so the scaled height stands in the
  // last column.
  EXPECT_NE(poly.find("\nT 795 0 0 N 0 0 0 0 0 0 65280\n"), std::string::npos) << poly;
  // No temporary file is left anywhere.
  for (const std::string& d : {p.dir, p.dir + "/phd_dir", p.dir + "/poly_dir"}) {
    for (const std::string& name : testkit::ListDir(d)) {
      EXPECT_EQ(name.find("tmp"), std::string::npos) << d << "/" << name;
      // Calling rfind with position 0 tests for a prefix only, so a name with "temp" further in
      // would be accepted.
      EXPECT_NE(name.rfind("temp", 0), 0u) << d << "/" << name;
    }
  }
}

// Started with standard streams closed (as after `2>&-`), chromaprep
// writes the same files as with them open, and none of its messages (here
// those for the traces it skips) into them.
TEST(ChromaprepCli, ClosedStandardStreamsTakeNoneOfItsFiles) {
  const chromatest::Trace t = Good();
  // On POSIX a newly opened file takes the lowest free descriptor, so with 1 or 2 closed an output
  // file could land there and receive the program's messages. The cases close stderr, stdout and
  // all three.
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{2}, {1}, {0, 1, 2}}) {
    Project p;
    p.Trace("r1.ab1", chromatest::Abif(t));
    p.Trace("r4.ab1", "This is no chromatogram.");
    p.Trace("r2.scf", chromatest::Scf(t, '3'));
    chromatest::Trace noQuality = t;
    noQuality.quality[45] = 0;
    // The names put skipped traces before, between and after the good ones: r0 and r3 cause
    // warnings on stdout, r4 an error on stderr, while r1 and r2 are converted.
    p.Trace("r0.ab1", chromatest::Abif(noQuality));
    p.Trace("r3.ab1", chromatest::Abif(noQuality));
    const testkit::RunResult r = testkit::RunWithClosed(closed, CHROMAPREP_BIN, {}, p.dir, p.Env(p.dir));
    EXPECT_EQ(r.status, 0) << closed.size() << r.err;
    EXPECT_EQ(testkit::ListDir(p.dir + "/phd_dir"), (std::vector<std::string>{"r1.phd.1", "r2.phd.1"}));
    EXPECT_EQ(testkit::ListDir(p.dir + "/poly_dir"), (std::vector<std::string>{"r1.poly", "r2.poly"}));
    for (const char* read : {"r1", "r2"}) {
      EXPECT_EQ(MaskTime(testkit::ReadFile(p.Phd(read))), ExpectedPhd(read, t)) << closed.size() << read;
      // The first line is 13 characters long: 2 for the name, 5 times " 1" and the newline.
      // Comparing from position 0 catches a message written ahead of it.
      EXPECT_EQ(testkit::ReadFile(p.Poly(read)).compare(0, 13, std::string(read) + " 1 1 1 1 1\n"), 0) << read;
    }
  }
}

TEST(ChromaprepCli, SkipsConvertedTracesUnlessOverwrite) {
  Project p;
  p.Trace("r1.ab1", chromatest::Abif(Good()));
  // The existing PHD file alone marks a trace as converted. Its content is not examined, and the
  // absent POLY file is not made up for.
  testkit::WriteFile(p.Phd("r1"), "kept");
  testkit::RunResult r = p.Run({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(testkit::ReadFile(p.Phd("r1")), "kept");
  EXPECT_FALSE(testkit::FileExists(p.Poly("r1")));
  r = p.Run({"-overwrite"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(MaskTime(testkit::ReadFile(p.Phd("r1"))), ExpectedPhd("r1", Good()));
  EXPECT_TRUE(testkit::FileExists(p.Poly("r1")));
}

TEST(ChromaprepCli, ListFileAndNames) {
  Project p;
  const chromatest::Trace t = Good();
  const std::string abif = chromatest::Abif(t);
  for (const char* name : {"r7.ab", "r7.txt", "x.s", "-dash.ab1", "u.abi", "v.scf", "w.ab1.gz"}) {
    p.Trace(name, std::string(name).find(".gz") != std::string::npos ? chromatest::Gzip(abif) : abif);
  }
  // The list covers trailing words, an empty line, a line of blanks and leading blanks, all of
  // which must be tolerated.
  const std::string list = "r7.ab extra words\n\n   \nr7.txt\n  x.s\n-dash.ab1\nu.abi\nv.scf\nw.ab1.gz\n";
  testkit::WriteFile(p.root / "list", list);
  testkit::RunResult r = p.Run({"-l", p.root / "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Known extensions are cut, so r7.ab becomes r7, while .txt is not one of them and stays. That
  // keeps r7.ab and r7.txt apart.
  EXPECT_EQ(testkit::ListDir(p.dir + "/phd_dir"),
            (std::vector<std::string>{"-dash.phd.1", "r7.phd.1", "r7.txt.phd.1", "u.phd.1",
                                      "v.phd.1", "w.phd.1", "x.phd.1"}));
  // -nostrip keeps the extension but not ".gz"; the list from standard input.
  r = p.Run({"-s", "-list", "-"}, "", "w.ab1.gz\nu.abi\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(testkit::FileExists(p.Phd("w.ab1")));
  EXPECT_TRUE(testkit::FileExists(p.Phd("u.abi")));
  // The name inside the PHD file follows the same rule as the file name: ".gz" is gone and ".ab1"
  // is kept.
  EXPECT_NE(testkit::ReadFile(p.Phd("w.ab1")).find("CHROMAT_FILE: w.ab1\n"), std::string::npos);
  // A list entry that names no file is an invalid trace; a missing list ends the run.
  r = p.Run({"-l", "-"}, "", "absent.ab1\n");
  // An unusable entry only skips that trace and leaves status 0, unlike a list file that cannot be
  // opened, which gives status 1 below.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("ERROR: invalid trace file " + p.dir + "/chromat_dir/absent.ab1 - skipping.\n"),
            std::string::npos);
  // Names that would place files outside the project's directories or break
  // the PHD lines are refused; nothing is written for them.
  p.Trace("x\ny.ab1", abif);
  // As the file exists and holds valid ABIF data, the error for ../escape.ab1 must come from its
  // name and not from a failure to read it.
  testkit::WriteFile(p.dir + "/escape.ab1", abif);  // a real trace outside chromat_dir
  r = p.Run({"-l", "-"}, "", "../escape.ab1\nsub/../../up.ab1\n..\n");
  EXPECT_EQ(r.status, 0);
  for (const char* bad : {"../escape.ab1", "sub/../../up.ab1", ".."})
    EXPECT_NE(r.err.find("ERROR: invalid trace file " + p.dir + "/chromat_dir/" + bad + " - skipping.\n"),
              std::string::npos) << bad;
  // Without a list the directory itself is scanned, which is how the name with the newline is
  // reached; a list, read line by line, could not hold it.
  r = p.Run({"-overwrite"});
  EXPECT_NE(r.err.find("ERROR: invalid trace file " + p.dir + "/chromat_dir/x\ny.ab1 - skipping.\n"),
            std::string::npos) << r.err;
  EXPECT_FALSE(testkit::FileExists(p.dir + "/escape.phd.1"));
  r = p.Run({"-l", "nolist"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: can not open the file nolist\n\nCHROMAPREP is terminating.\n\n"),
            std::string::npos)
      << r.err;
}

TEST(ChromaprepCli, AFileSizeLimitIsReportedAsAFailedWrite) {
  Project p;
  p.Trace("r1.ab1", chromatest::Abif(Good()));
  testkit::RunResult r;
  {
    // The POLY file exceeds 1024 bytes: each of its 80 base lines takes at least 28 characters,
    // 2240 in all. Unless SIGXFSZ is ignored, its default action kills the process before it can
    // report the failed write. The block ends the limit object's life before the checks run.
    FileSizeLimit limit(1024, FileSizeLimit::KeepSignal);  // the program must ignore the signal itself
    r = p.Run({});
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: can not write " + p.Poly("r1") + " - skipping.\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("CHROMAPREP is terminating."), std::string::npos) << r.err;
  EXPECT_TRUE(testkit::ListDir(p.dir + "/poly_dir").empty());
  // No PHD file may remain without its POLY file, and no partly written or temporary file either.
  EXPECT_TRUE(testkit::ListDir(p.dir + "/phd_dir").empty());
}

TEST(ChromaprepCli, UnwritablePolyFileLeavesNoPhd) {
  Project p;
  p.Trace("r1.ab1", chromatest::Abif(Good()));
  p.Trace("r2.ab1", chromatest::Abif(Good()));
  testkit::MakeDirs(p.Poly("r1"));  // no file can take this name
  testkit::RunResult r = p.Run({});
  // A failed write gives status 1 even though the other trace was converted, in contrast to an
  // invalid trace, which leaves it at 0.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: can not write " + p.Poly("r1") + " - skipping.\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("CHROMAPREP is terminating."), std::string::npos);
  // A PHD file left here would mark r1 as converted, and the next run would skip it although it
  // has no POLY file.
  EXPECT_FALSE(testkit::FileExists(p.Phd("r1")));
  EXPECT_TRUE(testkit::FileExists(p.Phd("r2")));  // the run went on
  // The r1.poly in this list is the directory made above, not a file.
  EXPECT_EQ(testkit::ListDir(p.dir + "/poly_dir"), (std::vector<std::string>{"r1.poly", "r2.poly"}));
}

}  // namespace

namespace {

// The files written load in varisift: a project assembled by hand from two
// converted reads is analysed without a read being skipped.
TEST(ChromaprepCli, OutputLoadsInVarisift) {
  Project p;
  const chromatest::Trace t = Good();
  p.Trace("a.ab1", chromatest::Abif(t));
  p.Trace("b.scf", chromatest::Scf(t, '3'));
  // The rest of the test needs both PHD files, so a failed conversion ends it here.
  ASSERT_EQ(p.Run({}).status, 0);
  const std::string seq = t.bases;
  const std::string n = std::to_string(seq.size());
  // The header announces one contig with two reads, then a contig of 80 bases, 2 reads and 1 base
  // segment. These counts must match the AF, BS and RD records added below.
  std::string ace = "AS 1 2\n\nCO Contig1 " + n + " 2 1 U\n" + seq + "\n\nBQ\n";
  // One quality of 30 per base, with a newline in place of the blank after the last.
  for (size_t i = 0; i < seq.size(); ++i) ace += i + 1 < seq.size() ? "30 " : "30\n";
  ace += "\nAF a U 1\nAF b U 1\nBS 1 " + n + " a\n";
  for (const char* read : {"a", "b"}) {
    // Both reads cover the contig from end to end without padding, so their sequence equals the
    // consensus. PHD_FILE must name the file chromaprep has just written for that read.
    ace += "\nRD " + std::string(read) + " " + n + " 0 0\n" + seq + "\n\nQA 1 " + n + " 1 " + n +
           "\nDS CHROMAT_FILE: " + read + " PHD_FILE: " + read + ".phd.1 TIME: Mon Dec 21 10:31:00 2026\n";
  }
  testkit::WriteFile(p.dir + "/edit_dir/hand.ace", ace);
  testkit::RunResult r = testkit::Run(VARISIFT_BIN, {"-dir", p.dir, "-update", "off"}, p.dir, p.Env(p.dir));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Unable to open"), std::string::npos) << r.err;
  // Leaving out the first letter matches both "Error" and "error".
  EXPECT_EQ(r.err.find("rror"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("BEGIN_SAMPLE\na "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nb "), std::string::npos) << r.out;
}

}  // namespace

// ---- signals ----

namespace {

// Runs chromaprep in the project with `bin` first on PATH, detached from the
// test's standard streams; returns its process number.
pid_t StartChromaprep(const Project& p, const std::string& bin) {
  // These strings are built before the fork and outlive the call to execve, since envp holds
  // pointers into them.
  const std::string path = "PATH=" + bin + ":/usr/bin:/bin";
  const std::string home = "HOME=" + p.root / "home";
  const std::string pwd = "PWD=" + p.dir;
  const pid_t pid = fork();
  if (pid == 0) {
    // The standard streams: an empty file of the test's own.
    const int quiet = open((p.root / "messages").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(quiet, 2);
    // From here on the child leaves through _exit, so that this copy of the test program runs no
    // exit handlers and does not flush buffers inherited from the parent.
    if (chdir(p.dir.c_str()) != 0) _exit(126);
    char* argv[] = {const_cast<char*>(CHROMAPREP_BIN), nullptr};
    char* envp[] = {const_cast<char*>(path.c_str()), const_cast<char*>(home.c_str()), const_cast<char*>(pwd.c_str()),
                    nullptr};
    execve(CHROMAPREP_BIN, argv, envp);
    // Reached only if execve fails, since on success it does not return.
    _exit(127);
  }
  // A failed fork is passed on as -1, so the caller has to check for a positive number before
  // sending signals.
  return pid;
}

TEST(ChromaprepSignals, StopRemovesTheTemporaryFilesAndEndsByTheSignal) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    Project p;
    // The trace must be compressed, because the program is caught while it waits for gunzip.
    p.Trace("r1.ab1.gz", chromatest::Gzip(chromatest::Abif(Good())));
    // A gunzip that tells its number and then waits, with the decompressed
    // copy open in the working directory.
    const std::string bin = p.root / "bin";
    const std::string started = p.root / "gunzip.pid";
    // The number is written under another name and then renamed, so the awaited file is complete
    // as soon as it exists. With exec, sleep keeps the shell's process number, so the number
    // written stays valid for the kill further down.
    testkit::WriteFile(bin + "/gunzip", "#!/bin/sh\necho $$ > " + started + ".new\nmv " + started + ".new " +
                                            started + "\nexec sleep 30\n");
    ASSERT_EQ(chmod((bin + "/gunzip").c_str(), 0755), 0);
    const pid_t pid = StartChromaprep(p, bin);
    ASSERT_GT(pid, 0);
    // Waits at most about 10 seconds, 1000 times 10 ms, and stops as soon as the script has
    // reported.
    for (int i = 0; i < 1000 && !testkit::FileExists(started); ++i) usleep(10000);
    ASSERT_TRUE(testkit::FileExists(started));
    const std::vector<std::string> dirs = {"chromat_dir", "edit_dir", "phd_dir", "poly_dir"};
    // The fifth entry proves that there is something to clean up when the signal arrives. The
    // messages file does not count, as it lies in root and not in the project.
    EXPECT_EQ(testkit::ListDir(p.dir).size(), dirs.size() + 1);  // the decompressed copy
    kill(pid, signalNumber);
    int status = 0;
    // Repeats the wait when it is interrupted, so that status is filled in before it is examined.
    while (waitpid(pid, &status, 0) < 0) {
    }
    kill(static_cast<pid_t>(std::stol(testkit::ReadFile(started))), SIGKILL);
    // The process must die by the signal itself, not exit with a code of its own, so that its
    // parent can tell it was stopped.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
    // ListDir has to return the four names in this sorted order and nothing else, so the
    // decompressed copy is gone.
    EXPECT_EQ(testkit::ListDir(p.dir), dirs);
  }
}

}  // namespace
