// The option parser and the settings record, tested in-process: what each
// option form leaves in the record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "input/parameters.h"
#include "lib/str.h"
#include "support/app_defaults.h"

namespace {

using Varisift::Parameters;
using Varisift::Str;

// Parses `options` as the command line does (each word followed by a blank).
bool ParseOk(Parameters& p, const std::string& options) {
  // The parser's messages are swallowed here, so this helper shows only whether the options were
  // accepted. Tests that check the wording call Parse directly.
  testing::internal::CaptureStderr();
  bool ok = true;
  try {
    p.Parse(Str("COMMAND LINE "), Str(options.c_str()));
  } catch (int) {
    // An int is how Parse signals a refused option. An exception of another type is not caught and
    // fails the running test.
    ok = false;
  }
  // Both paths reach this call, which ends the capture. Googletest permits one stderr capture at a
  // time, and the next case starts its own.
  testing::internal::GetCapturedStderr();
  return ok;
}

// This is the record as constructed, before the program's defaults are stored: names are empty and
// the quality and window limits are 0.
TEST(Parameters, RecordDefaults) {
  Parameters p;
  EXPECT_EQ(p.aceDir, "");
  EXPECT_EQ(p.navFile, "");
  EXPECT_EQ(p.tagType, "");
  EXPECT_EQ(p.qualityLimit, 0);
  EXPECT_EQ(p.windowLength, 0);
  EXPECT_EQ(p.flankingLength, 0);
  EXPECT_FLOAT_EQ(p.scoreLimit, 70.0f);
  EXPECT_FLOAT_EQ(p.indelScoreLimit, 80.0f);
  EXPECT_EQ(p.snpText, "on");
  EXPECT_EQ(p.snpMode, 3);
  EXPECT_EQ(p.maxIndelLength, 15);
  EXPECT_TRUE(p.updateFiles);
  EXPECT_TRUE(p.lowMemory);
  EXPECT_FALSE(p.extendedGenotype);
  // The parentheses matter: (8, 8) makes eight elements of value 8, while braces would make two.
  EXPECT_EQ(p.repeatMinCopies, std::vector<int>(8, 8));
  for (bool block : p.outputBlocks) EXPECT_TRUE(block);
  // Nonzero starting values, so the zeros expected below can come only from GetSource writing to
  // both arguments.
  char length = 'x';
  long start = 9;
  p.GetSource(length, start);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(start, 0);
}

// These are the values the option cases below start from. They differ from the bare record:
// qualityLimit is 25 instead of 0, for example, and navFile is already named.
TEST(Parameters, BuiltInDefaults) {
  Parameters p = testkit::AppDefaults();
  EXPECT_EQ(p.version, "6.15");
  EXPECT_EQ(p.aceDir, "edit_dir/");
  EXPECT_EQ(p.phdDir, "phd_dir/");
  EXPECT_EQ(p.polyDir, "poly_dir/");
  EXPECT_EQ(p.outputFile, "varisift.out");
  EXPECT_EQ(p.navFile, "varisift.nav");
  EXPECT_EQ(p.indelNavFile, "indel.nav");
  EXPECT_EQ(p.refId, ".REF");
  EXPECT_EQ(p.tagType, "genotype");
  EXPECT_EQ(p.qualityLimit, 25);
  EXPECT_EQ(p.windowLength, 20);
  EXPECT_EQ(p.flankingLength, 10);
}

TEST(Parameters, EnsureSuffix) {
  // The suffix is added unless the name already ends in it. Finding it earlier in the name does
  // not count, so "x.nav.old" gains a second one, and an empty name becomes the bare suffix.
  const std::pair<std::string, std::string> cases[] = {
      {"report", "report.nav"}, {"x.nav", "x.nav"}, {"abc", "abc.nav"},
      {"", ".nav"},             {".nav", ".nav"},   {"x.nav.old", "x.nav.old.nav"},
  };
  for (const auto& c : cases) EXPECT_EQ(Varisift::EnsureSuffix(c.first, ".nav"), c.second) << c.first;
  Parameters p;
  // The setter completes the name, whereas the -inav option in the table below stores "i" just as
  // typed.
  p.SetIndelNavFile("indels");
  EXPECT_EQ(p.indelNavFile, "indels.nav");
}

TEST(OptionParser, Effects) {
  struct Case {
    std::string options;
    // A null check means that the parser must refuse the options.
    std::function<void(const Parameters&)> check;
  };
  // Most strings end in a blank, as the command line builds them, but "-output r.txt" shows that
  // the last word needs none. Whole-number options stop at the first character that cannot belong
  // to an integer, so 7.9 gives 7 and 1e3 gives 1, while -score reads a real number and takes 1e1
  // as 10.
  const Case cases[] = {
      {"", [](const Parameters& p) { EXPECT_EQ(p.navFile, "varisift.nav"); }},
      {"   ", [](const Parameters& p) { EXPECT_FALSE(p.navOutput); }},
      {"-nav my file.nav -xml ",
       [](const Parameters& p) {
         // A file name may contain blanks: it runs on until a blank followed by a dash. A dash
         // inside a word, as in "a-b.nav", or after a tab does not end it.
         EXPECT_TRUE(p.navOutput);
         EXPECT_EQ(p.navFile, "my file.nav");
         EXPECT_TRUE(p.xmlOutput);
       }},
      {"-nav a-b.nav ", [](const Parameters& p) { EXPECT_EQ(p.navFile, "a-b.nav"); }},
      {"-nav my -x ", nullptr},  // -x is read as a flag: invalid
      {"-nav my\t-z ", [](const Parameters& p) { EXPECT_EQ(p.navFile, "my\t-z"); }},
      {"-nav -xml ",
       [](const Parameters& p) {
         // With no name given, the option still turns the output on, keeps the current name and
         // leaves -xml to be read as an option.
         EXPECT_TRUE(p.navOutput);
         EXPECT_EQ(p.navFile, "varisift.nav");
         EXPECT_TRUE(p.xmlOutput);
       }},
      {"-nav x -nav OFF ",
       [](const Parameters& p) {
         // The word "off" is matched without regard to case. It clears the switch but not the
         // name, so a later bare -n can turn the output on again with "x".
         EXPECT_FALSE(p.navOutput);
         EXPECT_EQ(p.navFile, "x");
       }},
      {"-n x -n off -n ",
       [](const Parameters& p) {
         EXPECT_TRUE(p.navOutput);
         EXPECT_EQ(p.navFile, "x");
       }},
      {"-nav on ", [](const Parameters& p) { EXPECT_EQ(p.navFile, "varisift.nav"); }},
      {"-output r.txt", [](const Parameters& p) { EXPECT_EQ(p.outputFile, "r.txt"); }},
      {"-inav i ", [](const Parameters& p) { EXPECT_EQ(p.indelNavFile, "i"); }},
      {"-indel ", [](const Parameters& p) { EXPECT_EQ(p.maxIndelLength, 30); }},
      {"-indel 12 ", [](const Parameters& p) { EXPECT_EQ(p.maxIndelLength, 12); }},
      {"-i 80 ", [](const Parameters& p) { EXPECT_EQ(p.maxIndelLength, 50); }},
      {"-indel -xml ",
       [](const Parameters& p) {
         // Without a number the length becomes 30, not the 15 of a fresh record. A number that is
         // too large is cut rather than refused: 80 gives 50.
         EXPECT_TRUE(p.indelSearch);
         EXPECT_EQ(p.maxIndelLength, 30);
         EXPECT_TRUE(p.xmlOutput);
       }},
      {"-quality 7.9 ", [](const Parameters& p) { EXPECT_EQ(p.qualityLimit, 7); }},
      {"-q 1e3 ", [](const Parameters& p) { EXPECT_EQ(p.qualityLimit, 1); }},
      {"-rank ", [](const Parameters& p) { EXPECT_EQ(p.rankLimit, 4); }},
      {"-rank 6 ", [](const Parameters& p) { EXPECT_EQ(p.rankLimit, 6); }},
      {"-rank 2 -rank off ", [](const Parameters& p) { EXPECT_EQ(p.rankLimit, 0); }},
      {"-rank 2 -score 80 ",
       [](const Parameters& p) {
         // Rank and score limits exclude each other here: a later -score sets the rank limit back
         // to 0.
         EXPECT_EQ(p.rankLimit, 0);
         EXPECT_FLOAT_EQ(p.scoreLimit, 80.0f);
       }},
      {"-rank 2 -score ",
       [](const Parameters& p) {
         // Even without a number, -score cancels the rank limit, and the score limit is then 70.
         EXPECT_EQ(p.rankLimit, 0);
         EXPECT_FLOAT_EQ(p.scoreLimit, 70.0f);
       }},
      {"-score 1e1 ", [](const Parameters& p) { EXPECT_FLOAT_EQ(p.scoreLimit, 10.0f); }},
      {"-iscore 12.5 ", [](const Parameters& p) { EXPECT_FLOAT_EQ(p.indelScoreLimit, 12.5f); }},
      {"-verbosity 2 ", [](const Parameters& p) { EXPECT_EQ(p.verbosity, 2); }},
      {"-v -xml ",
       [](const Parameters& p) {
         EXPECT_EQ(p.verbosity, 0);
         EXPECT_TRUE(p.xmlOutput);
       }},
      {"-source 3 8 ",
       [](const Parameters& p) {
         // The two numbers are first and last columns, counted from 1 and both included. For 3 and
         // 8 the start is 3 - 1 = 2 and the length is 8 - 3 + 1 = 6.
         EXPECT_EQ(p.sourceIdStart, 2);
         EXPECT_EQ(p.sourceIdLength, 6);
       }},
      {"-source 1 127 ", [](const Parameters& p) { EXPECT_EQ(p.sourceIdLength, 127); }},
      {"-s /_ ",
       [](const Parameters& p) {
         // A slash selects the delimiter form: the start becomes -1 as a marker and the length
         // field holds the delimiter character itself. With "/ " the blank after the slash is the
         // delimiter, so trailing blanks are significant here.
         EXPECT_EQ(p.sourceIdStart, -1);
         EXPECT_EQ(p.sourceIdLength, '_');
       }},
      {"-s / ", [](const Parameters& p) { EXPECT_EQ(p.sourceIdLength, ' '); }},
      {"-s 3 8 -s off ",
       [](const Parameters& p) {
         EXPECT_EQ(p.sourceIdStart, 0);
         EXPECT_EQ(p.sourceIdLength, 0);
       }},
      {"-block +poly -COVERAGE ",
       [](const Parameters& p) {
         // Plus switches a block on and minus switches it off, with names matched in either case.
         // When a block is named twice, the later word wins.
         EXPECT_TRUE(p.outputBlocks[Parameters::BLOCK_POLY]);
         EXPECT_FALSE(p.outputBlocks[Parameters::BLOCK_COVERAGE]);
       }},
      {"-block -poly +poly ", [](const Parameters& p) { EXPECT_TRUE(p.outputBlocks[Parameters::BLOCK_POLY]); }},
      {"-block +POLY -xml ", [](const Parameters& p) { EXPECT_TRUE(p.xmlOutput); }},
      {"-block +POLY -indel ",
       [](const Parameters& p) {
         // Inside a -block list, a word that names a block belongs to the list, so -indel switches
         // that block off and does not start the indel search. A word such as -xml, which names no
         // block, ends the list.
         EXPECT_FALSE(p.outputBlocks[Parameters::BLOCK_INDEL]);
         EXPECT_FALSE(p.indelSearch);
       }},
      {"-block ", [](const Parameters& p) { EXPECT_TRUE(p.outputBlocks[Parameters::BLOCK_SAMPLE]); }},
      {"-md 4 5 6 -xml ",
       [](const Parameters& p) {
         // The numbers replace the whole list rather than overwrite its first entries: three
         // numbers leave three elements, not eight. A bare -md leaves it empty.
         EXPECT_EQ(p.repeatMinCopies, (std::vector<int>{4, 5, 6}));
         EXPECT_TRUE(p.xmlOutput);
       }},
      {"-md ", [](const Parameters& p) { EXPECT_TRUE(p.repeatMinCopies.empty()); }},
      {"-tag p ", [](const Parameters& p) { EXPECT_EQ(p.tagType, "polymorphism"); }},
      {"-t rank ", [](const Parameters& p) { EXPECT_EQ(p.tagType, "rank"); }},
      {"-t genotype ", [](const Parameters& p) { EXPECT_EQ(p.tagType, "genotype"); }},
      {"-snp het ",
       [](const Parameters& p) {
         // The mode is a number, 0 for off, 2 for het and 3 for on, and the text is kept beside it
         // in lower case.
         EXPECT_EQ(p.snpMode, 2);
         EXPECT_EQ(p.snpText, "het");
       }},
      {"-snp HOM ", [](const Parameters& p) { EXPECT_EQ(p.snpText, "hom"); }},
      {"-snp off -snp on ",
       [](const Parameters& p) {
         EXPECT_EQ(p.snpMode, 3);
         EXPECT_EQ(p.snpText, "on");
       }},
      {"-snp off ", [](const Parameters& p) { EXPECT_EQ(p.snpMode, 0); }},
      {"-ms x ", [](const Parameters& p) { EXPECT_EQ(p.microsatelliteMode, 2); }},
      {"-ms ", [](const Parameters& p) { EXPECT_EQ(p.microsatelliteMode, 1); }},
      {"-lomem Off ", [](const Parameters& p) { EXPECT_FALSE(p.lowMemory); }},
      {"-update off -xml on ",
       [](const Parameters& p) {
         EXPECT_FALSE(p.updateFiles);
         EXPECT_TRUE(p.xmlOutput);
       }},
      {"-dir . ", [](const Parameters& p) { EXPECT_EQ(p.projectDir, ""); }},
      {"-dir data ", [](const Parameters& p) { EXPECT_EQ(p.projectDir, "data/"); }},
      {"-d data/ ", [](const Parameters& p) { EXPECT_EQ(p.projectDir, "data/"); }},
      {"-ace -xml ",
       [](const Parameters& p) {
         // Unlike -nav, -ace takes the next word as its value even if it starts with a dash, so
         // -xml becomes the file name and is not acted on.
         EXPECT_EQ(p.aceFile, "-xml");
         EXPECT_FALSE(p.xmlOutput);
       }},
      {"-ace ", [](const Parameters& p) { EXPECT_EQ(p.aceFile, ""); }},
      {"-ref ID1 ",
       [](const Parameters& p) {
         EXPECT_EQ(p.refId, "ID1");
         EXPECT_EQ(p.referenceMode, 1);
       }},
      {"-ref ID1 -refcomp on ",
       [](const Parameters& p) {
         // -refcomp raises the mode from 1 to 2 and leaves the ID set by -ref alone.
         EXPECT_EQ(p.refId, "ID1");
         EXPECT_EQ(p.referenceMode, 2);
       }},
      {"-refcomp off ", [](const Parameters& p) { EXPECT_EQ(p.referenceMode, 0); }},
      {"-group ^AB ", [](const Parameters& p) { EXPECT_EQ(p.groupRegex, "^AB"); }},
      {"-rcfile -x ", [](const Parameters& p) { EXPECT_EQ(p.rcFile, "-x"); }},
      {"-keep -idat -clear ",
       [](const Parameters& p) {
         EXPECT_TRUE(p.keepBackups);
         EXPECT_TRUE(p.showIndelData);
         EXPECT_TRUE(p.clearTags);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Each case needs a fresh record, because Parse changes only what its options name and earlier
    // settings would carry over.
    Parameters p = testkit::AppDefaults();
    bool ok = ParseOk(p, c.options);
    EXPECT_EQ(ok, c.check != nullptr);
    // The check runs only after a successful parse, and calling an empty std::function would
    // throw.
    if (ok && c.check) c.check(p);
  }
}

TEST(OptionParser, MessagesAndSettingsKeptBeforeAFailure) {
  Parameters p = testkit::AppDefaults();
  testing::internal::CaptureStderr();
  // Options are applied from left to right, and 51 is just past the upper limit of 50. So -xml
  // before it has taken effect, while -keep after it is not reached.
  EXPECT_THROW(p.Parse(Str("x.rc"), Str("-xml -quality 51 -keep ")), int);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR in x.rc: invalid argument to -quality: `51'\n  Must be a number from 0 to 50.\n");
  EXPECT_TRUE(p.xmlOutput);
  EXPECT_FALSE(p.keepBackups);

  testing::internal::CaptureStderr();
  // The source name is printed as given, which is why its trailing blank shows up before the colon
  // in the expected message.
  EXPECT_THROW(p.Parse(Str("COMMAND LINE "), Str("-rcfile ")), int);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR in COMMAND LINE : invalid argument to -rcfile: `'\n  `-rcfile' requires a single argument.\n");
}

}  // namespace
