// Black-box tests of the varisift front end: help and version requests, the
// start banner, option errors, the run-control file and its search, the
// project set-up and the report destination.  Every run gets its own project
// directory and exactly the PWD, HOME and VARISIFT_PATH it needs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/testkit.h"

namespace {

// Front-end output on the standard error stream opens with this banner; the help and version
// answers do not. The version answer repeats the version number in its own heading, so a new
// version number has to be changed here and in `versionStart` of the help test.
const std::string kBanner =
    "\nVARISIFT  Version 6.15\n--------------------------------------------------------------\n";
// Printed once the report destination is settled. Errors about the report path therefore appear
// without it, while errors about the -group pattern or a navigation file follow it. The expected
// texts below depend on this order.
const std::string kToStdout = "Writing output to standard output.\n\n";
// Starts with two line ends of its own, so some messages in the tables end without a newline
// before it and others with one. Syntax errors of the run-control file end the run without this
// text.
const std::string kTerminating = "\n\nVARISIFT is terminating.\n\n";

using Args = std::vector<std::string>;

// A project directory proj/ with edit_dir/proj.ace, phd_dir/ and poly_dir/,
// and an empty home directory beside it.
class Project {
 public:
  // "AS 0 0" is an ACE header announcing no contigs and no reads. It gives the search in edit_dir
  // a file to find and lets a run end with status 0 without any sequence data.
  Project() : root(tmp / "proj"), home(tmp / "home") {
    testkit::MakeDirs(root + "/edit_dir");
    testkit::MakeDirs(root + "/phd_dir");
    testkit::MakeDirs(root + "/poly_dir");
    testkit::MakeDirs(home);
    testkit::WriteFile(root + "/edit_dir/proj.ace", "AS 0 0\n");
  }

  // Runs varisift in `cwd` (the project by default) with PWD naming it.
  testkit::RunResult Run(const Args& args, std::string cwd = "",
                         std::map<std::string, std::string> env = {}) const {
    // Inside the project is the common case, so an empty `cwd` stands for it. This has to come
    // before the environment is built, because PWD is filled from the same string.
    if (cwd.empty()) cwd = root;
    // Fixed values keep the settings of the machine that runs the tests out of the run-control
    // file search. The empty VARISIFT_PATH counts as not set.
    std::map<std::string, std::string> full = {
        {"PWD", cwd}, {"HOME", home}, {"VARISIFT_PATH", ""}};
    // The caller's values go in last and replace the defaults. With {"PWD", other} the program
    // still starts in `cwd` but is told it stands in `other`, which the PWD tests need.
    for (const auto& kv : env) full[kv.first] = kv.second;
    return testkit::Run(VARISIFT_BIN, args, cwd, full);
  }

  // Must stay declared before `root` and `home`: members are initialised in the order of their
  // declaration, and both paths are built from this directory.
  testkit::TempDir tmp;
  std::string root;
  std::string home;
};

// Ends with a slash, so callers append a bare file name. Used as a working directory it also gives
// the program a PWD with a trailing slash.
std::string Edit(const Project& p) { return p.root + "/edit_dir/"; }

// A run that passed the front end: status 0 and the standard error stream
// beginning with what the front end prints (later steps of the run follow).
void ExpectFrontEndPassed(const testkit::RunResult& r, const std::string& expected,
                          const std::string& label = "") {
  // The standard error stream is passed as the label, so a failed run shows its own message.
  // Neither check stops the test, and a loop over a table goes on to its next case.
  EXPECT_EQ(r.status, 0) << label << r.err;
  // Compares the beginning only. When the stream is shorter than `expected`, substr returns all of
  // it and the comparison fails instead of throwing.
  EXPECT_EQ(r.err.substr(0, expected.size()), expected) << label;
}

// The brackets keep word limits visible in a failure: {"-ace", "my file.ace"} becomes "[-ace][my
// file.ace]", which differs from three separate words.
std::string Join(const Args& args) {
  std::string joined;
  for (const auto& a : args) joined += "[" + a + "]";
  return joined;
}

TEST(HelpAndVersion, AnsweredFromAnyPositionBeforeAnythingElse) {
  Project p;
  // A run-control file that would fail is never read for a help request.
  testkit::WriteFile(p.root + "/.varisiftrc", "nonsense line\n");
  struct Case {
    Args args;
    bool help;
  };
  // The first help or version request in the line decides, so "-help -version" prints help and
  // "-version -help" the version. The request counts even where an option's argument would stand,
  // as after -rcfile or -quality, and the unknown flag -x before it is not reported.
  const Case cases[] = {
      {{"-help"}, true},           {{"--help"}, true},
      {{"-h"}, true},              {{"-x", "-help"}, true},
      {{"-rcfile", "-h"}, true},   {{"-d", "project", "--help"}, true},
      {{"-help", "-version"}, true}, {{"-version"}, false},
      {{"--version"}, false},      {{"-version", "-help"}, false},
      {{"-quality", "-version"}, false},
  };
  const std::string help = testkit::ReadFile(std::string(TEST_SOURCE_DIR) + "/app/golden/help.txt");
  // "Build Mmm dd yyyy hh:mm:ss mark": the day is blank-padded.
  const std::string versionStart = "\nVARISIFT  Version 6.15\nBuild ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " ... " + c.args.back());
    testkit::RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    if (c.help) {
      EXPECT_EQ(r.err, help);
    } else {
      // Guards the indexing below: the stamp must have more than 21 characters, since position 4
      // and positions 3 to 20 are read from it. Being an ASSERT, it leaves the whole test on
      // failure, and the remaining cases do not run.
      ASSERT_GT(r.err.size(), versionStart.size() + 21) << r.err;
      EXPECT_EQ(r.err.substr(0, versionStart.size()), versionStart);
      std::string stamp = r.err.substr(versionStart.size());
      // For a one-digit day the text is "Mmm  5 yyyy": position 3 is the separator and position 4
      // the padding. Writing '0' there gives two digits for every day, so one pattern fits the
      // whole month.
      if (stamp[4] == ' ') stamp[4] = '0';
      // With the digits levelled to 9 the expected text does not depend on when the program was
      // built. The month letters are checked by their case for the same reason.
      stamp = testkit::DigitsAsNine(stamp);
      EXPECT_TRUE(isupper(stamp[0]) && islower(stamp[1]) && islower(stamp[2])) << stamp;
      // The 18 characters from position 3 run from the blank before the day to the blank after the
      // seconds: 1 + 2 + 1 + 4 + 1 + 8 + 1. The mark starts at position 21 and its text is left
      // open.
      EXPECT_EQ(stamp.substr(3, 18), " 99 9999 99:99:99 ") << stamp;
      // `find` gives the first line end, so equality with the last position proves two things at
      // once: there is exactly one, and nothing follows it.
      EXPECT_EQ(stamp.find('\n'), stamp.size() - 1) << stamp;
    }
  }
}

TEST(HelpAndVersion, HelpTableShowsBuiltInDefaults) {
  Project p;
  testkit::RunResult r = p.Run({"-help"});
  testkit::ExpectMatchesGolden(r.err, std::string(TEST_SOURCE_DIR) + "/app/golden/help.txt");
  // Layout checks that do not depend on the golden file.
  EXPECT_NE(r.err.find("\n -flanking  (-f)    set site flanking length    0 - 50             10\n"),
            std::string::npos);
  // The trailing blanks are part of the expected row: this option has an empty default column,
  // while the -dir row further down ends right after its argument text. An editor that strips
  // blanks inside strings would break the check.
  EXPECT_NE(r.err.find("\n -group     (-g)    select reads                regular exp.       \n"),
            std::string::npos);
  EXPECT_NE(r.err.find("\n -dir       (-d)    set data directory          directory\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("(default 15)\n -----"), std::string::npos);
}

// Help and version requests are matched by case and whole word. "--h" is no request although "-h"
// and "--help" are, and "-versions" is not cut down to "-version". Such words fall through to the
// option parser, which rejects them with status 1.
TEST(HelpAndVersion, LookalikesReachTheOptionParser) {
  Project p;
  for (const std::string flag : {"-Help", "-HELP", "--h", "-versions"}) {
    testkit::RunResult r = p.Run({flag});
    EXPECT_EQ(r.status, 1) << flag;
    EXPECT_EQ(r.err, kBanner + "ERROR in COMMAND LINE : invalid flag " + flag + "\n" + kTerminating);
  }
}

TEST(Run, WithoutArgumentsPrintsBannerAndDestination) {
  Project p;
  testkit::RunResult r = p.Run({});
  ExpectFrontEndPassed(r, kBanner + kToStdout);
}

TEST(Options, AcceptedForms) {
  Project p;
  // Many entries are the accepted edge of a limit whose other side stands in the next test:
  // -window 5 against 4, -score 99 against 99.5, -source 1 127 against 1 128. Others show that an
  // optional argument may be left out at the end or before another flag, as in "-v -xml".
  const Args cases[] = {
      {"-quality", "7.9"},        {"-q", "0"},
      {"-window", "5"},           {"-w", "50"},
      {"-flanking", "50"},        {"-rank"},
      {"-r", "6"},                {"-rank", "off"},
      {"-score"},                 {"-score", "99"},
      {"-score", "1e1"},          {"-iscore", "0"},
      {"-verbosity"},             {"-v", "-xml"},
      {"-v", "3"},                {"-source", "1", "127"},
      {"-source", "/_"},          {"-source", "/"},
      {"-s", "OFF"},              {"-indel"},
      {"-i", "80"},               {"-indel", "-xml"},
      {"-md"},                    {"-md", "4", "5", "6", "-xml"},
      {"-block", "+poly", "-COVERAGE"}, {"-block", "+POLY", "-indel"},
      {"-ms", "x"},               {"-lomem", "Off"},
      {"-snp", "het"},            {"-snp", "off", "-snp", "on"},
      {"-tag", "p"},              {"-t", "rank"},
      {"-ref", "ABC"},            {"-refcomp", "on"},
      {"-group", "^AB"},          {"-g", "x|y"},
      {"-keep", "-idat"},         {"-update", "off"},
      {"-xml", "ON"},             {"-nav", "-xml"},
      {"-nav", "off"},            {"-inav", "b.nav"},
      {"-dir", "."},
      {"-rcfile", "", "-xml"},
  };
  // Only acceptance is tested here, by status 0 and the unchanged destination line; the effect of
  // an option is not looked at. The cases share one project, so whatever a run leaves behind is
  // there for the next one.
  for (const Args& args : cases) ExpectFrontEndPassed(p.Run(args), kBanner + kToStdout, Join(args));
}

TEST(Options, InvalidFlagsAndArguments) {
  Project p;
  struct Case {
    Args args;
    std::string message;  // what follows the banner, before the terminating text
  };
  // The flag follows as the user typed it, so "-q" is not reported as "-quality". The offending
  // argument stands between a backquote and an apostrophe, and a missing argument shows as an
  // empty pair.
  const std::string bad = "ERROR in COMMAND LINE : invalid argument to ";
  const std::string flag = "ERROR in COMMAND LINE : invalid flag ";
  // The second line differs by option. For text that is no number, -quality, -window and -indel
  // print an empty line, while -flanking, -rank, -score and -verbosity repeat their range.
  // 4294967297 is 2^32 + 1 and would become the valid rank 1 if cut to 32 bits, so the range has
  // to be tested on the full value; 1e400 is beyond the range of a double.
  const Case cases[] = {
      {{"-"}, flag + "-\n"},
      {{"-XML"}, flag + "-XML\n"},
      {{"xml"}, flag + "xml\n"},
      {{"-e"}, flag + "-e\n"},
      {{"-keep", "off"}, flag + "off\n"},
      {{"-ace", "my file.ace"}, flag + "file.ace\n"},
      {{"-quality"}, bad + "-quality: `'\n\n"},
      {{"-quality", "51"}, bad + "-quality: `51'\n  Must be a number from 0 to 50.\n"},
      {{"-q", "-3"}, bad + "-q: `-3'\n  Must be a number from 0 to 50.\n"},
      {{"-quality", "x"}, bad + "-quality: `x'\n\n"},
      {{"-quality", "99999999999999999999"},
       bad + "-quality: `99999999999999999999'\n  Must be a number from 0 to 50.\n"},
      {{"-window", "4"}, bad + "-window: `4'\n  Must be a number from 5 to 50.\n"},
      {{"-w", "x"}, bad + "-w: `x'\n\n"},
      {{"-flanking", "x"}, bad + "-flanking: `x'\n  Must be a number from 0 to 50.\n"},
      {{"-f", "51"}, bad + "-f: `51'\n  Must be a number from 0 to 50.\n"},
      {{"-rank", "7"}, bad + "-rank: `7'\n  Must be a number from 1 to 6.\n"},
      {{"-r", "x"}, bad + "-r: `x'\n  Must be a number from 1 to 6.\n"},
      {{"-rank", "4294967297"}, bad + "-rank: `4294967297'\n  Must be a number from 1 to 6.\n"},
      {{"-score", "99.5"}, bad + "-score: `99.5'\n  Must be a number from 0 to 99.\n"},
      {{"-score", "high"}, bad + "-score: `high'\n  Must be a number from 0 to 99.\n"},
      {{"-score", "1e400"}, bad + "-score: `1e400'\n  Must be a number from 0 to 99.\n"},
      {{"-iscore", "100"}, bad + "-iscore: `100'\n  Must be a number from 0 to 99.\n"},
      {{"-verbosity", "4"}, bad + "-verbosity: `4'\n  Verbosity must be in range 0 - 3\n"},
      {{"-v", "high"}, bad + "-v: `high'\n  Verbosity must be in range 0 - 3\n"},
      {{"-indel", "0"},
       bad + "-indel: `0'\n  Maximum insertion/deletion lengths must be positive integers\n"},
      {{"-i", "x"}, bad + "-i: `x'\n\n"},
      {{"-source", "/ab"}, bad + "-source: `/ab'\n  The -source argument must be a single character.\n"},
      {{"-source", "0", "5"}, bad + "-source: `0'\n  Must be positive integers.\n"},
      {{"-source", "3"}, bad + "-source: `'\n  Too few arguments to -source.\n"},
      {{"-s", "3", "x"}, bad + "-s: `x'\n  Too few arguments to -source.\n"},
      {{"-source", "8", "3"}, bad + "-source: `3'\n  Second must be greater than or equal to first.\n"},
      {{"-source", "1", "128"},
       bad + "-source: `128'\n  Source ID length must not be greater than 127 characters.\n"},
      {{"-source", "x"}, bad + "-source: `x'\n\n"},
      {{"-source"}, bad + "-source: `'\n\n"},
      {{"-tag", "P"}, bad + "-tag: `P'\n\n"},
      {{"-t"}, bad + "-t: `'\n\n"},
      {{"-snp", "maybe"}, bad + "-snp: `maybe'\n\n"},
      {{"-lomem", "maybe"}, bad + "-lomem: `maybe'\n\n"},
      {{"-ms", "y"}, bad + "-ms: `y'\n\n"},
      {{"-update", "maybe"}, bad + "-update: `maybe'\n\n"},
      {{"-xml", "maybe"}, bad + "-xml: `maybe'\n\n"},
      {{"-block", "POLY"}, bad + "-block: `POLY'\n\n"},
      {{"-md", "4", "x"}, bad + "-md: `x'\n\n"},
      {{"-rcfile"}, "Error: `-rcfile' requires a single argument\n"},
  };
  for (const Case& c : cases) {
    const std::string joined = Join(c.args);
    testkit::RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 1) << joined;
    // The whole stream is compared, unlike for accepted options: the run ends at the first bad
    // argument, so nothing may follow the terminating text. The empty standard output shows that
    // no part of a report was written.
    EXPECT_EQ(r.err, kBanner + c.message + kTerminating) << joined;
    EXPECT_EQ(r.out, "") << joined;
  }
}

// The pattern is not checked while options are parsed. The destination line already stands before
// the error, so a test that expected the error directly after the banner would fail.
TEST(Options, BadGroupPatternIsReportedAfterSetUp) {
  Project p;
  testkit::RunResult r = p.Run({"-group", "(AB"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + kToStdout +
                       "error: invalid regular expression `(AB' as argument to -group flag\n" +
                       kTerminating);
}

TEST(ReportDestination, StandardOutputOrFile) {
  Project p;
  // A directory under the report's name makes the open for writing fail, which gives the "cannot
  // open" case without relying on file permissions.
  testkit::MakeDirs(Edit(p) + "taken");
  struct Case {
    Args args;
    int status;
    std::string message;
    std::string file;  // created, relative to the project
  };
  // A bare name goes to edit_dir, a name with a slash is joined to the project directory, and an
  // absolute path stays as it is. Words after -output are joined with a blank up to the next flag,
  // so "my" and "file.txt" make "my file.txt"; the hyphen inside "a-b.txt" starts no flag. Of
  // several -output options the last one decides the destination.
  const Case cases[] = {
      {{"-output"}, 0, "Writing output to file " + Edit(p) + "varisift.out\n\n", "edit_dir/varisift.out"},
      {{"-o", "report.txt"}, 0, "Writing output to file " + Edit(p) + "report.txt\n\n", "edit_dir/report.txt"},
      {{"-output", "my", "file.txt", "-xml"}, 0, "Writing output to file " + Edit(p) + "my file.txt\n\n",
       "edit_dir/my file.txt"},
      {{"-output", "a-b.txt"}, 0, "Writing output to file " + Edit(p) + "a-b.txt\n\n", "edit_dir/a-b.txt"},
      {{"-output", "x.txt", "-output", "off"}, 0, kToStdout, ""},
      {{"-output", "phd_dir/r.txt"}, 0, "Writing output to file " + p.root + "/phd_dir/r.txt\n\n",
       "phd_dir/r.txt"},
      {{"-output", p.root + "/poly_dir/abs.txt"}, 0,
       "Writing output to file " + p.root + "/poly_dir/abs.txt\n\n", "poly_dir/abs.txt"},
      {{"-output", "taken"}, 1, "ERROR: cannot open `" + Edit(p) + "taken' for writing\n" + kTerminating, ""},
      {{"-output", "out/"}, 1, "ERROR: no output file specified in " + p.root + "/out/" + kTerminating, ""},
      {{"-output", "missing/r.txt"}, 1,
       "ERROR: no such file or directory: " + p.root + "/missing/\n" + kTerminating, ""},
      // The directory of a report name is tested even when the report goes to stdout.
      {{"-o", "missing/r.txt", "-o", "off"}, 1,
       "ERROR: no such file or directory: " + p.root + "/missing/\n" + kTerminating, ""},
      {{"-nav", "runs/"}, 1, kToStdout + "ERROR: no nav file specified in " + p.root + "/runs/" + kTerminating, ""},
      {{"-inav", "x/"}, 1, kToStdout + "ERROR: no indel nav file specified in " + p.root + "/x/" + kTerminating, ""},
      {{"-nav", "off", "-nav", "nowhere/a"}, 1,
       kToStdout + "ERROR: no such file or directory: " + p.root + "/nowhere/\n" + kTerminating, ""},
  };
  for (const Case& c : cases) {
    const std::string joined = Join(c.args);
    testkit::RunResult r = p.Run(c.args);
    // A successful run goes on printing after the front end, so just the beginning is compared. A
    // failed one stops at its message, and the streams must be equal.
    if (c.status == 0) {
      ExpectFrontEndPassed(r, kBanner + c.message, joined);
    } else {
      EXPECT_EQ(r.status, c.status) << joined;
      EXPECT_EQ(r.err, kBanner + c.message) << joined;
    }
    // An empty name means there is no file to look for, as for the standard output and the refused
    // destinations.
    if (!c.file.empty()) {
      EXPECT_TRUE(testkit::FileExists(p.root + "/" + c.file)) << joined;
    }
  }
}

TEST(ReportDestination, NoProjectFileIsEverEmptied) {
  Project p;
  const std::string phd = p.root + "/phd_dir/r.phd.1";
  const std::string poly = p.root + "/poly_dir/r.poly";
  testkit::WriteFile(phd, "BEGIN_SEQUENCE r\n");
  testkit::WriteFile(poly, "r 1 1 1 1 1\n");
  testkit::WriteFile(p.root + "/phd_dir/old.nav", "kept\n");
  testkit::WriteFile(p.root + "/poly_dir/old.nav", "kept\n");
  testkit::MakeDirs(p.tmp / "links");
  // The link targets are the project's own files, reached from a directory outside the project. If
  // a link can not be made, the ASSERT ends the test, because the two cases that use them would
  // then name files that do not exist.
  ASSERT_EQ(symlink(phd.c_str(), (p.tmp / "links/sym.txt").c_str()), 0);
  ASSERT_EQ(link(poly.c_str(), (p.tmp / "links/hard.txt").c_str()), 0);
  const std::string phdKind = "': it is a file of the PHD directory\n";
  const std::string polyKind = "': it is a file of the POLY directory\n";
  struct Case {
    Args args;
    std::string message;  // after the banner
  };
  // The same file is named by a detour over "..", by an absolute path, by a symbolic link and by a
  // hard link. A hard link has no trace of the other name in its path, so comparing path texts can
  // not find it. The messages repeat the path as joined, with ".." left in. For -inav the name
  // "old" is tested with its ".nav" suffix added.
  const Case cases[] = {
      {{"-output", "../proj/phd_dir/r.phd.1"},
       "ERROR: cannot write the report to `" + p.root + "/../proj/phd_dir/r.phd.1" + phdKind},
      {{"-output", poly}, "ERROR: cannot write the report to `" + poly + polyKind},
      {{"-output", p.tmp / "links/sym.txt"}, "ERROR: cannot write the report to `" + p.tmp / "links/sym.txt" + phdKind},
      {{"-output", p.tmp / "links/hard.txt"},
       "ERROR: cannot write the report to `" + p.tmp / "links/hard.txt" + polyKind},
      {{"-nav", "phd_dir/old.nav"},
       kToStdout + "ERROR: cannot write the navigation file to `" + p.root + "/phd_dir/old.nav" + phdKind},
      {{"-inav", "../proj/poly_dir/old"},
       kToStdout + "ERROR: cannot write the indel navigation file to `" + p.root + "/../proj/poly_dir/old.nav" +
           polyKind},
  };
  for (const Case& c : cases) {
    const testkit::RunResult r = p.Run(c.args);
    EXPECT_EQ(r.status, 1) << Join(c.args);
    EXPECT_EQ(r.err, kBanner + c.message + kTerminating) << Join(c.args);
  }
  // The message alone would not prove much: a file opened for writing is emptied at once, even if
  // the run then refuses it. The contents are therefore read back after all cases.
  EXPECT_EQ(testkit::ReadFile(phd), "BEGIN_SEQUENCE r\n");
  EXPECT_EQ(testkit::ReadFile(poly), "r 1 1 1 1 1\n");
  EXPECT_EQ(testkit::ReadFile(p.root + "/phd_dir/old.nav"), "kept\n");
  EXPECT_EQ(testkit::ReadFile(p.root + "/poly_dir/old.nav"), "kept\n");
  // A new file in those directories empties nothing; a navigation file
  // that is not written is not tested.
  ExpectFrontEndPassed(p.Run({"-output", "phd_dir/new.txt", "-nav", "off", "-nav", "phd_dir/old.nav", "-nav", "off"}),
                       kBanner + "Writing output to file " + p.root + "/phd_dir/new.txt\n\n");
}

// With -keep the report never takes the ".bak" name of a file the run
// rewrites, whether an earlier run left that backup or not (named through
// a link to its directory too); without backups the name is free.
TEST(ReportDestination, WithKeepTheBackupNameOfAProjectFileIsRefused) {
  Project p;
  const std::string phd = p.root + "/phd_dir/r.phd.1";
  testkit::WriteFile(phd, "BEGIN_SEQUENCE r\nBEGIN_DNA\nEND_DNA\nEND_SEQUENCE\n");
  testkit::WriteFile(Edit(p) + "proj.ace.bak", "an earlier backup\n");
  // Gives the PHD directory a second name. The backup r.phd.1.bak does not exist yet, so there is
  // no file at that path to compare; the name has to be recognised by its directory and by the
  // file it would be a backup of.
  ASSERT_EQ(symlink((p.root + "/phd_dir").c_str(), (p.tmp / "phd").c_str()), 0);
  const std::string ace = "': it is the backup of the ACE file\n";
  const std::string ofPhd = "': it is the backup of a file of the PHD directory\n";
  // Covers a backup that already exists (the ACE file's) and two names that do not exist yet. In
  // the entries built from `tmp`, the slash operator binds tighter than the plus, so the path is
  // complete before the message is appended.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"edit_dir/proj.ace.bak", p.root + "/edit_dir/proj.ace.bak" + ace},
      {phd + ".bak", phd + ".bak" + ofPhd},
      {p.tmp / "phd/r.phd.1.bak", p.tmp / "phd/r.phd.1.bak" + ofPhd}};
  for (const auto& name : refused) {
    const testkit::RunResult r = p.Run({"-keep", "-output", name.first});
    EXPECT_EQ(r.status, 1) << name.first;
    EXPECT_EQ(r.err, kBanner + "ERROR: cannot write the report to `" + name.second + kTerminating) << name.first;
  }
  // Started in the edit directory with the ACE file named bare, as its
  // backup is then.
  const testkit::RunResult bare = p.Run({"-keep", "-ace", "proj.ace", "-output", "proj.ace.bak"}, Edit(p));
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.err, kBanner + "ERROR: cannot write the report to `" + Edit(p) + "proj.ace.bak" + ace + kTerminating);
  EXPECT_EQ(testkit::ReadFile(Edit(p) + "proj.ace.bak"), "an earlier backup\n");
  // The refused runs must not have created anything under the backup names. The listing also
  // covers the name given through the link, which leads to the same directory.
  EXPECT_EQ(testkit::ListDir(p.root + "/phd_dir"), std::vector<std::string>{"r.phd.1"});
  // The name is free when no backup will be made: without -keep, or with -keep when -update off
  // leaves the project files alone. This loop has to stay last, because its runs overwrite
  // proj.ace.bak and create r.phd.1.bak, which the checks above depend on.
  for (const Args& args : {Args{"-output", "edit_dir/proj.ace.bak"}, Args{"-keep", "-update", "off", "-output",
                                                                           phd + ".bak"}}) {
    // The number of words tells the two cases apart: the first list has 2 and names the ACE
    // backup, the second has 5 and names the PHD backup.
    ExpectFrontEndPassed(p.Run(args), kBanner + "Writing output to file " +
                                          (args.size() == 2 ? p.root + "/edit_dir/proj.ace.bak" : phd + ".bak") + "\n\n",
                         Join(args));
  }
}

// A project kept in one directory (set so in the run-control file): the
// report and navigation files of an earlier run are rewritten, its PHD and
// POLY files are still refused.
TEST(ReportDestination, AOneDirectoryProjectRunsAgainOverItsOwnReport) {
  Project p;
  const std::string flat = p.tmp / "flat";
  testkit::WriteFile(flat + "/proj.ace", "AS 0 0\n");
  testkit::WriteFile(flat + "/r.phd.1", "BEGIN_SEQUENCE r\n\nBEGIN_DNA\na 10 5\nEND_DNA\nEND_SEQUENCE\n");
  testkit::WriteFile(flat + "/r.poly", "r 1 1 1 1 1\n");
  // Three times "./" puts the ACE, PHD and POLY files in one directory. It is joined to the
  // project path unchanged, which is why the refusals below expect "/./" before the file name.
  testkit::WriteFile(p.tmp / "flat.rc", "acedir ./\nphddir ./\npolydir ./\n");
  const Args common = {"-rcfile", p.tmp / "flat.rc", "-dir", flat};
  // Starts from a fresh copy of the common options each time, so the additions of one run do not
  // carry over to the next.
  auto with = [&](Args more) {
    Args args = common;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // The second round is the real test: varisift.out and varisift.nav now exist inside the
  // directory that also counts as the PHD and POLY directory, and they must still be accepted as
  // output.
  for (int run = 0; run < 2; ++run) {
    const testkit::RunResult r = p.Run(with({"-output", "varisift.out", "-nav", "-inav", "-indel"}));
    EXPECT_EQ(r.status, 0) << run << r.err;
    EXPECT_TRUE(testkit::FileExists(flat + "/varisift.out")) << run;
    EXPECT_TRUE(testkit::FileExists(flat + "/varisift.nav")) << run;
  }
  const std::string phdKind = "': it is a file of the PHD directory\n";
  const std::string polyKind = "': it is a file of the POLY directory\n";
  for (const auto& c : {std::make_pair(std::string("r.phd.1"), phdKind), std::make_pair(std::string("r.poly"), polyKind)}) {
    const testkit::RunResult r = p.Run(with({"-output", c.first}));
    EXPECT_EQ(r.status, 1) << c.first;
    // Searches for the message instead of comparing the stream, because a line about loading the
    // run-control file comes before it.
    EXPECT_NE(r.err.find("ERROR: cannot write the report to `" + flat + "/./" + c.first + c.second), std::string::npos)
        << r.err;
  }
  EXPECT_EQ(testkit::ReadFile(flat + "/r.poly"), "r 1 1 1 1 1\n");
}

TEST(ReportDestination, ExistingReportIsTruncated) {
  Project p;
  testkit::WriteFile(Edit(p) + "varisift.out", "old report\n");
  testkit::RunResult r = p.Run({"-output"});
  EXPECT_EQ(r.status, 0);
  // The run must replace the old text, not append to it. Without a file name, -output uses
  // varisift.out in edit_dir, the file prepared above.
  EXPECT_EQ(testkit::ReadFile(Edit(p) + "varisift.out").find("old report"), std::string::npos);
}

TEST(SetUp, DirectoryFailures) {
  struct Case {
    std::string name;
    // Damages the freshly made project before the run. Both this and `message` are functions
    // because the temporary path they need is not known until the case's own project exists.
    std::function<void(const Project&)> change;
    Args args;
    int status;
    std::function<std::string(const Project&)> message;
  };
  const Case cases[] = {
      {"missing phd_dir", [](const Project& p) { rmdir((p.root + "/phd_dir").c_str()); }, {}, 1,
       [](const Project& p) { return "ERROR: no such file or directory: " + p.root + "/phd_dir/\n" + kTerminating; }},
      {"missing edit_dir",
       [](const Project& p) {
         // rmdir removes empty directories only, so the ACE file has to go first.
         unlink((p.root + "/edit_dir/proj.ace").c_str());
         rmdir((p.root + "/edit_dir").c_str());
       },
       {}, 1,
       [](const Project& p) { return "ERROR: no such file or directory: " + p.root + "/edit_dir/\n" + kTerminating; }},
      {"poly_dir is a file",
       [](const Project& p) {
         rmdir((p.root + "/poly_dir").c_str());
         testkit::WriteFile(p.root + "/poly_dir", "");
       },
       {}, 1,
       [](const Project& p) { return "ERROR: no such file or directory: " + p.root + "/poly_dir/\n" + kTerminating; }},
      {"read-only poly_dir", [](const Project& p) { chmod((p.root + "/poly_dir").c_str(), 0500); }, {}, 1,
       [](const Project& p) { return "ERROR: could not write to directory: " + p.root + "/poly_dir/\n" + kTerminating; }},
      {"read-only dirs without updates",
       [](const Project& p) {
         // Mode 0500 lets the owner list and enter a directory but not write to it. With -update
         // off that is enough; with updates on, the case above is refused for one such directory.
         // The permission cases need an ordinary user, since mode bits do not hold back root.
         for (const char* d : {"/edit_dir", "/phd_dir", "/poly_dir"}) chmod((p.root + d).c_str(), 0500);
       },
       {"-update", "off"}, 0, [](const Project&) { return kToStdout; }},
      {"unreadable phd_dir", [](const Project& p) { chmod((p.root + "/phd_dir").c_str(), 0300); }, {"-update", "off"},
       1, [](const Project& p) { return "ERROR: could not read directory: " + p.root + "/phd_dir/\n" + kTerminating; }},
      {"no ACE file", [](const Project& p) { unlink((p.root + "/edit_dir/proj.ace").c_str()); }, {}, 1,
       [](const Project& p) { return "ERROR: no ACE file was found in " + Edit(p) + kTerminating; }},
      {"upper-case ACE name only",
       [](const Project& p) {
         // The search for an ACE file is case-sensitive: a file ending in ".ACE" does not count.
         rename((p.root + "/edit_dir/proj.ace").c_str(), (p.root + "/edit_dir/proj.ACE").c_str());
       },
       {}, 1, [](const Project& p) { return "ERROR: no ACE file was found in " + Edit(p) + kTerminating; }},
      {"ACE name only as a directory",
       [](const Project& p) {
         // A directory whose name ends in ".ace" must not be taken for the ACE file, so with the
         // real file gone the search finds nothing.
         unlink((p.root + "/edit_dir/proj.ace").c_str());
         testkit::MakeDirs(p.root + "/edit_dir/x.ace");
       },
       {}, 1, [](const Project& p) { return "ERROR: no ACE file was found in " + Edit(p) + kTerminating; }},
      {"missing project", [](const Project&) {}, {"-dir", "elsewhere"}, 1,
       [](const Project& p) {
         return "ERROR: no such file or directory: " + p.root + "/elsewhere/edit_dir/\n" + kTerminating;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new project for every case, because removed directories and changed modes are not
    // restored. This local `p` is the one handed to both functions of the case.
    Project p;
    c.change(p);
    testkit::RunResult r = p.Run(c.args);
    if (c.status == 0) {
      ExpectFrontEndPassed(r, kBanner + c.message(p));
    } else {
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.err, kBanner + c.message(p));
    }
  }
}

TEST(SetUp, ProjectDirectoryFromPwd) {
  Project p;
  testkit::MakeDirs(p.tmp / "elsewhere");
  struct Case {
    std::string cwd, pwd;
    Args args;
    std::string report;  // expected report path
  };
  // The report path reveals which project directory was chosen. Being started in edit_dir is
  // recognised with and without a trailing slash, but only as a whole path component: "myedit_dir"
  // ends in the same letters and is still a project of its own, with its edit_dir below it.
  const Case cases[] = {
      // A relative -dir is joined to PWD, not to the working directory.
      {p.tmp / "elsewhere", p.tmp.path(), {"-dir", "proj", "-o", "r.txt"}, Edit(p) + "r.txt"},
      {p.tmp.path(), p.tmp.path(), {"-d", "proj/", "-o", "r.txt"}, Edit(p) + "r.txt"},
      {p.tmp / "elsewhere", p.tmp / "elsewhere", {"-d", p.root, "-o", "r.txt"}, Edit(p) + "r.txt"},
      // Started inside the edit directory: the project is its parent.
      {Edit(p), Edit(p), {"-o", "r.txt"}, Edit(p) + "r.txt"},
      {p.root + "/edit_dir", p.root + "/edit_dir", {"-o", "r.txt"}, Edit(p) + "r.txt"},
      // A project whose name merely ends in the edit directory's name is not cut.
      {p.tmp.path(), p.tmp.path(), {"-dir", "myedit_dir", "-o", "r.txt"}, p.tmp / "myedit_dir/edit_dir/r.txt"},
      {p.tmp / "myedit_dir", p.tmp / "myedit_dir", {"-o", "r.txt"}, p.tmp / "myedit_dir/edit_dir/r.txt"},
  };
  // The second project needs all three directories and an ACE file of its own, since a run checks
  // them before it announces the destination.
  for (const char* d : {"/edit_dir", "/phd_dir", "/poly_dir"}) testkit::MakeDirs(p.tmp / "myedit_dir" + d);
  testkit::WriteFile(p.tmp / "myedit_dir/edit_dir/my.ace", "AS 0 0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwd + " / " + c.pwd);
    ExpectFrontEndPassed(p.Run(c.args, c.cwd, {{"PWD", c.pwd}}),
                         kBanner + "Writing output to file " + c.report + "\n\n");
  }
}

// ---- run-control file ----

TEST(RcFile, SearchOrder) {
  struct Case {
    std::string name;
    bool inCwd, inHome, inPath;
    // The slash variant checks that the file name is joined with a single slash: "path" and
    // "path/" must both be reported as "path/.varisiftrc".
    std::string pathValue;  // "" unset-equivalent, else relative to tmp ("+/" adds a slash)
    Args args;
    std::string loaded;  // which file is read: "cwd", "home", "path", "" none
  };
  // The working directory comes before HOME, and HOME before VARISIFT_PATH. The rows with several
  // files present prove the order; the others prove that each place is searched at all.
  const Case cases[] = {
      {"none", false, false, false, "", {}, ""},
      {"cwd only", true, false, false, "", {}, "cwd"},
      {"cwd before home", true, true, true, "path", {}, "cwd"},
      {"home before path", false, true, true, "path", {}, "home"},
      {"path", false, false, true, "path", {}, "path"},
      {"path with slash", false, false, true, "path/", {}, "path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    testkit::MakeDirs(p.tmp / "path");
    if (c.inCwd) testkit::WriteFile(p.root + "/.varisiftrc", "flag -output cwd.txt\n");
    if (c.inHome) testkit::WriteFile(p.home + "/.varisiftrc", "flag -output home.txt\n");
    if (c.inPath) testkit::WriteFile(p.tmp / "path/.varisiftrc", "flag -output path.txt\n");
    std::string pathValue = c.pathValue.empty() ? "" : p.tmp / c.pathValue;
    testkit::RunResult r = p.Run(c.args, "", {{"VARISIFT_PATH", pathValue}});
    std::string expected = kBanner;
    if (c.loaded == "cwd") expected += "Loading options from " + p.root + "/.varisiftrc\n";
    if (c.loaded == "home") expected += "Loading options from " + p.home + "/.varisiftrc\n";
    if (c.loaded == "path") expected += "Loading options from " + (p.tmp / "path/.varisiftrc") + "\n";
    // Every candidate file names a different report, so the destination shows whose contents were
    // used, while the "Loading options" line shows just the name that was announced.
    expected += c.loaded.empty() ? kToStdout : "Writing output to file " + Edit(p) + c.loaded + ".txt\n\n";
    ExpectFrontEndPassed(r, expected);
  }
}

TEST(RcFile, FilesThatMustOpen) {
  Project p;
  testkit::WriteFile(p.root + "/.varisiftrc", "flag -output cwd.txt\n");
  testkit::WriteFile(p.tmp / "one.rc", "flag -output one.txt\n");
  testkit::WriteFile(p.tmp / "two.rc", "flag -output two.txt\n");
  // VARISIFT_PATH naming a directory without the file ends the run.
  {
    // A separate project without a run-control file in its working or home directory. In `p` the
    // file of the working directory would be found first, and VARISIFT_PATH would not be reached.
    Project q;
    testkit::RunResult r = q.Run({}, "", {{"VARISIFT_PATH", q.tmp.path()}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kBanner + "ERROR: $VARISIFT_PATH is set, but I cannot open the .varisiftrc file:\n" +
                         q.tmp.path() + "/.varisiftrc\n" + kTerminating);
  }
  // -rcfile names the only candidate, even with a .varisiftrc at hand.
  testkit::RunResult missing = p.Run({"-rcfile", "nofile"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, kBanner + "Error: cannot open `nofile' for reading\n" + kTerminating);

  // Of several -rcfile options the last one counts, and the file of the first is not loaded. The
  // relative name is opened from the working directory, proj, and reported as given.
  ExpectFrontEndPassed(p.Run({"-rcfile", p.tmp / "one.rc", "-rcfile", "../two.rc"}), kBanner + "Loading options from ../two.rc\nWriting output to file " + Edit(p) +
                           "two.txt\n\n");

  // An empty -rcfile name leaves the search to run.
  ExpectFrontEndPassed(p.Run({"-rcfile", ""}), kBanner + "Loading options from " + p.root + "/.varisiftrc\nWriting output to file " +
                           Edit(p) + "cwd.txt\n\n");
}

TEST(RcFile, PwdNamingAnotherDirectory) {
  Project p;
  testkit::MakeDirs(p.tmp / "other/edit_dir");
  // No such file is written in `other`, so the report name cwd.txt can come from the working
  // directory alone, whatever path the loading line shows.
  testkit::WriteFile(p.root + "/.varisiftrc", "flag -output cwd.txt\n");
  // The file is found in the working directory and read from there, though it
  // is recorded and reported under PWD's name.
  ExpectFrontEndPassed(p.Run({"-d", p.root}, p.root, {{"PWD", p.tmp / "other"}}),
                       kBanner + "Loading options from " + (p.tmp / "other") +
                           "/.varisiftrc\nWriting output to file " + Edit(p) + "cwd.txt\n\n");
}

TEST(RcFile, SyntaxErrors) {
  struct Case {
    std::string contents;
    std::string message;  // "@" stands for the file's path followed by "line "
  };
  const Case cases[] = {
      {"refid X\n", "@1: unknown option `refid'"},
      {"# comment\n\n   # indented comment\nRefID x\n", "@4: unknown option `RefID'"},
      {"flag\n", "@1: `flag' requires one or more arguments"},
      {"flag   \t \n", "@1: `flag' requires one or more arguments"},
      {"acedir\n", "@1: `acedir' requires a single argument"},
      {"acedir a b\n", "@1: `acedir' requires a single argument"},
      {"acedir a #note more\n", "too many arguments to `more'"},
      {"phddir p #note\n", "@1: `phddir' requires a single argument"},
      {"polydir\n", "@1: `polydir' requires a single argument"},
      {"outputfile a b\n", "@1: `outputfile' requires a single argument"},
      {"navfile\n", "@1: `navfile' requires a single argument"},
      {"refID\n", "@1: `refID' requires a single argument"},
      {"columntag a b\n", "@1: `columntag' requires a single argument"},
      {"verifiedtag\n", "@1: `verifiedtag' requires a single argument"},
      {"manualtag\n", "@1: `manualtag' requires a single argument"},
      {"columnindeltag\n", "@1: `columnindeltag' requires a single argument"},
      {"indelhettag a b\n", "@1: `indelhettag' requires a single argument"},
      {"date\n", "@1: `date' requires a single argument"},
      {"date mdy x\n", "@1: `date' requires a single argument"},
      {"date xyz\n", "@1: invalid argument to `date' flag"},
      {"ranks 1 2 3 4\n", "@1: `ranks' requires exactly 5 values between 0 and 99"},
      {"ranks 1 2 3 4 5 6\n", "@1: `ranks' requires exactly 5 values between 0 and 99"},
      {"ranks 100 1 2 3 4\n", "@1: `ranks' requires exactly 5 values between 0 and 99"},
      {"ranks -1 1 2 3 4\n", "@1: `ranks' requires exactly 5 values between 0 and 99"},
      {"ranks 1 2 x 3 4\n", "@1: `ranks' requires exactly 5 values between 0 and 99"},
      // None of the flag lines before the error takes effect.
      {"flag -output a.txt\nflag -xml\nflag -q 3\nflag -v\nflag -keep\nflag -idat\nbogus\n",
       "@7: unknown option `bogus'"},
      {"refID\tX\nbogus", "@2: unknown option `bogus'"},  // a last line without newline
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    Project p;
    const std::string path = p.root + "/.varisiftrc";
    testkit::WriteFile(path, c.contents);
    testkit::RunResult r = p.Run({});
    EXPECT_EQ(r.status, 1);
    std::string message = c.message;
    // Replaces the leading "@" by the place of the error: "@2: unknown option" becomes "in ", the
    // path, "line " and "2: unknown option". The path is not known in the table because each case
    // has its own temporary project. A message without "@" is expected as it stands.
    if (message[0] == '@') message = "in " + path + "line " + message.substr(1);
    // There is no destination line and no terminating text here: a syntax error ends the run with
    // its message and one line end. Errors in the options of a flag line do print the terminating
    // text, as OptionErrorNamesTheFile shows.
    EXPECT_EQ(r.err, kBanner + "Loading options from " + path + "\n" + message + "\n");
  }
}

TEST(RcFile, KeywordsAndPrecedence) {
  struct Case {
    std::string contents;
    Args args;
    std::string report;  // relative to the project, "" for the standard output
  };
  // `outputfile` sets the default name but does not turn file output on; that takes -output, in a
  // flag line or on the command line, and the keyword may follow the flag line. A name given with
  // -output wins over the keyword, and the command line over the file. "#" after a flag's
  // arguments belongs to them, so it ends up in the report name.
  const Case cases[] = {
      {"", {}, ""},
      {"# only a comment\n\n", {}, ""},
      {"outputfile a.txt\n", {}, ""},
      {"outputfile a.txt\n", {"-output"}, "edit_dir/a.txt"},
      {"flag -output b.txt\noutputfile a.txt\n", {}, "edit_dir/b.txt"},
      {"flag -output\noutputfile a.txt\n", {}, "edit_dir/a.txt"},
      {"flag -output b.txt\n", {"-output", "c.txt"}, "edit_dir/c.txt"},
      {"flag -output b.txt\n", {"-output", "off"}, ""},
      {"flag -output b.txt # not a comment\n", {}, "edit_dir/b.txt # not a comment"},
      {"flag -o one.txt\nflag -o two.txt", {}, "edit_dir/two.txt"},
      {"acedir ed\n", {"-o"}, "ed/varisift.out"},
      {"acedir ed/ #note\n", {"-o"}, "ed/varisift.out"},
      {"acedir .\n", {"-o"}, "varisift.out"},
      {"phddir " + std::string("@abs") + "\n", {"-o"}, "edit_dir/varisift.out"},
      {"refID X\ncolumntag a\ncolumntag b\nverifiedtag v\nmanualtag m\ncolumnindeltag c\n"
       "indelhettag h\nranks 50 60 70 80 90\ndate yymd\n",
       {"-o"}, "edit_dir/varisift.out"},
      {"flag -rcfile elsewhere.rc\n", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    Project p;
    testkit::MakeDirs(p.root + "/ed");
    // The cases with "acedir ed" and "acedir ." look for the ACE file in those directories, so one
    // is prepared in each; without it the run would stop before the destination line.
    testkit::WriteFile(p.root + "/ed/ed.ace", "AS 0 0\n");
    testkit::WriteFile(p.root + "/root.ace", "AS 0 0\n");
    testkit::MakeDirs(p.tmp / "abs");
    std::string contents = c.contents;
    std::string::size_type at = contents.find("@abs");
    if (at != std::string::npos) {
      // Puts the real absolute path in place of the 4 characters "@abs". The table can not hold
      // it, because the temporary directory is new for each case.
      contents.replace(at, 4, p.tmp / "abs");
      rmdir((p.root + "/phd_dir").c_str());  // only the absolute one exists
    }
    const std::string path = p.root + "/.varisiftrc";
    testkit::WriteFile(path, contents);
    std::string expected = kBanner + "Loading options from " + path + "\n";
    expected += c.report.empty() ? kToStdout : "Writing output to file " + p.root + "/" + c.report + "\n\n";
    ExpectFrontEndPassed(p.Run(c.args), expected);
  }
}

TEST(RcFile, OptionErrorNamesTheFile) {
  Project p;
  const std::string path = p.root + "/.varisiftrc";
  // Inside a run-control file -help is no help request but an unknown flag. The error names the
  // file where it would otherwise say COMMAND LINE.
  testkit::WriteFile(path, "flag -help\n");
  testkit::RunResult r = p.Run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "Loading options from " + path + "\nERROR in " + path +
                       ": invalid flag -help\n" + kTerminating);
}

TEST(RcFile, NavfileGetsItsSuffixAndItsDirectoryIsTested) {
  Project p;
  // The keyword alone is enough to have the directory tested, with no -nav given. As with -nav,
  // the test comes after the destination line, and the message names the directory, not the file.
  testkit::WriteFile(p.root + "/.varisiftrc", "navfile runs/a\n");
  testkit::RunResult r = p.Run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kBanner + "Loading options from " + p.root + "/.varisiftrc\n" + kToStdout +
                       "ERROR: no such file or directory: " + p.root + "/runs/\n" + kTerminating);
}

}  // namespace
