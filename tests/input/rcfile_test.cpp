// The run-control file's keyword lines, tested in-process: what each leaves
// in the settings and the file context.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "input/files.h"
#include "input/parameters.h"
#include "lib/parse_error.h"
#include "support/testkit.h"

namespace {

using Varisift::Files;
using Varisift::Parameters;

// Reads `contents` as a run-control file into `files` and `settings`;
// returns the syntax error's text, or "" when there was none.
std::string ReadRc(Files& files, Parameters& settings, const std::string& contents) {
  testkit::TempDir tmp;
  const std::string path = tmp / "rc";
  testkit::WriteFile(path, contents);
  // The parser stores settings through this pointer, which stays set after the return, so
  // `settings` must outlive any later use of `files`. The tests declare it first for that order of
  // destruction.
  files.parameters = &settings;
  testing::internal::CaptureStderr();
  std::string error;
  try {
    files.ParseRcFile(path);
  } catch (const Varisift::ParseError& e) {
    // Only a ParseError becomes the returned text; other exceptions pass on to the test.
    error = e.message;
  }
  testing::internal::GetCapturedStderr();
  return error;
}

TEST(RcKeywords, Effects) {
  Parameters settings;
  Varisift::StoreBuiltInDefaults(settings);
  Files files;
  // The text after "#" is dropped. Directories gain a closing slash, except that "." becomes
  // empty, and the repeated columntag adds nothing because the tags form a set.
  EXPECT_EQ(ReadRc(files, settings,
                   "acedir ed #note\nphddir /abs/phd\npolydir .\noutputfile r.txt\n"
                   "navfile n\nrefID X9\ncolumntag a\ncolumntag b\ncolumntag a\n"
                   "verifiedtag v\nmanualtag m\ncolumnindeltag c\nindelhettag h\n"
                   "ranks 50 60 70 80 90\ndate yymd\n"),
            "");
  EXPECT_EQ(settings.aceDir, "ed/");
  EXPECT_EQ(settings.phdDir, "/abs/phd/");
  EXPECT_EQ(settings.polyDir, "");
  EXPECT_EQ(settings.outputFile, "r.txt");
  // The keyword names the file without switching the output on; -output on a flag line does both,
  // as the next test shows.
  EXPECT_FALSE(settings.outputToFile);
  EXPECT_EQ(settings.navFile, "n.nav");
  EXPECT_FALSE(settings.navOutput);
  EXPECT_EQ(settings.refId, "X9");
  EXPECT_EQ(files.columnTags, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(files.verifiedTags, (std::set<std::string>{"v"}));
  EXPECT_EQ(files.manualTags, (std::set<std::string>{"m"}));
  EXPECT_EQ(files.columnIndelTags, (std::set<std::string>{"c"}));
  EXPECT_EQ(files.indelHetTag, "h");
  EXPECT_EQ(std::vector<int>(files.rankThresholds, files.rankThresholds + 5),
            (std::vector<int>{50, 60, 70, 80, 90}));
  // The date comes from the clock, so every digit is masked as 9 and only the layout is compared.
  EXPECT_EQ(testkit::DigitsAsNine(files.dateText), "9999/99/99 99:99:99");
}

TEST(RcKeywords, FlagLinesComeAfterTheKeywordsAndErrorsStopEverything) {
  {
    Parameters settings;
    Varisift::StoreBuiltInDefaults(settings);
    Files files;
    // The first flag line stands before the outputfile line, yet b.txt wins, because flags are
    // applied after all keywords.
    EXPECT_EQ(ReadRc(files, settings, "flag -output b.txt -xml\noutputfile a.txt\nflag -q 3\n"), "");
    EXPECT_EQ(settings.outputFile, "b.txt");
    EXPECT_TRUE(settings.outputToFile);
    EXPECT_TRUE(settings.xmlOutput);
    EXPECT_EQ(settings.qualityLimit, 3);
  }
  {
    Parameters settings;
    Varisift::StoreBuiltInDefaults(settings);
    Files files;
    EXPECT_EQ(ReadRc(files, settings, "flag -xml\nrefID R\nranks 1 2 3 x 5\n"),
              "`ranks' requires exactly 5 values between 0 and 99");
    // The flags were still waiting when the ranks line failed, so -xml was not applied.
    EXPECT_FALSE(settings.xmlOutput);
    EXPECT_EQ(settings.refId, "R");  // keyword lines take effect as they are read
    // Ranks are stored one at a time: 1, 2 and 3 are in place when "x" is refused, and the last
    // two keep their earlier values.
    EXPECT_EQ(std::vector<int>(files.rankThresholds, files.rankThresholds + 5),
              (std::vector<int>{1, 2, 3, 70, 50}));
  }
}

}  // namespace
