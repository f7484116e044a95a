// The help table and the version banner.
#include <sstream>
#include <string>

#include "app/application.h"

namespace Varisift {

namespace {

const char kHelpRule[] =
    " -------------------------------------------------------------------------";

std::string OnOff(bool on) { return on ? "on" : "off"; }

// One row of the help table; columns (1-based) 2 flag, 13 short flag,
// 21 function, 49 argument, 68 value.
struct HelpRow {
  // The texts must not be null: FormatRow reads the first character of shortFlag and argument, and
  // an empty string there means the row has no such cell.
  const char* flag;
  const char* shortFlag;
  const char* function;
  const char* argument;
  // Takes effect only in a row with an argument, because FormatRow returns before the value column
  // otherwise.
  bool showsValue;
  std::string value;
};

// Fills with blanks up to column - 1 characters, so that the next one appended lands on the
// column: " -ace" has 5 characters and gets 7 more, which puts "(" at 13. Text already that long
// stays unchanged and the next cell follows without a gap. The column must be at least 1, or the
// unsigned subtraction wraps round.
void PadTo(std::string& text, std::string::size_type column) {
  if (text.size() < column - 1) text.append(column - 1 - text.size(), ' ');
}

std::string FormatRow(const HelpRow& row) {
  std::string text = " ";
  text += row.flag;
  if (*row.shortFlag != '\0') {
    PadTo(text, 13);
    text += std::string("(") + row.shortFlag + ")";
  }
  PadTo(text, 21);
  text += row.function;
  if (*row.argument == '\0') return text;
  PadTo(text, 49);
  text += row.argument;
  if (row.showsValue) {
    PadTo(text, 68);
    text += row.value;
  }
  return text;
}

// The default stream format drops trailing zeros, so a score limit of 70.0f prints as 70.
template <typename T>
std::string Number(T value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

std::string Application::VersionText() const {
  return "\nVARISIFT  Version " + version + "\nBuild " + build + "\n";
}

// Run calls this before RunPipeline reads the configuration file or the options, so the last
// column shows the built-in defaults even when other flags precede -help.
std::string Application::HelpText() const {
  // Mode 2, shown as "x", is the one in which ScoreColumn caps scores inside a repeat at the
  // limit.
  const std::string microsatellites =
      microsatelliteMode == 1 ? "on" : microsatelliteMode == 2 ? "x" : "off";
  const std::string padded;  // rows padded to the value column with nothing after
  const HelpRow rows[] = {
      {"-ace", "-a", "set ace file", "ace file", false, ""},
      {"-block", "", "set/remove output blocks", "+/- block name", false, ""},
      {"-clear", "", "remove Varisift tags", "", false, ""},
      {"-dir", "-d", "set data directory", "directory", false, ""},
      {"-flanking", "-f", "set site flanking length", "0 - 50", true, Number(flankingLength)},
      {"-group", "-g", "select reads", "regular exp.", true, padded},
      {"-help", "-h", "print this information", "", false, ""},
      {"-inav", "", "indel navigation file", "* file/on/off", true, indelNavFile},
      {"-indel", "-i", "mark indels", "** 1 - 30", true, OnOff(indelSearch)},
      {"-iscore", "", "score limit for indels", "0 - 99", true,
       Number(static_cast<double>(indelScoreLimit))},
      {"-ms", "", "mark microsatellites", "* on/off/x", true, microsatellites},
      {"-nav", "-n", "set navigation file", "* file/on/off", true, navFile},
      {"-output", "-o", "set output file", "* file/on/off", true, outputFile},
      {"-quality", "-q", "set quality limit", "0 - 50", true, Number(qualityLimit)},
      {"-rank", "-r", "set rank limit", "* 1 - 6", true, Number(rankLimit)},
      {"-rcfile", "", "load config from file", "config file", true, padded},
      {"-ref", "", "show reference positions", "* ref ID/on/off", true, refId},
      {"-refcomp", "", "compare with reference", "* ref ID/on/off", true, refId},
      {"-source", "-s", "set source ID positions", "posn1 posn2", false, ""},
      {"-score", "", "set score limit", "0 - 99", true, Number(static_cast<double>(scoreLimit))},
      {"-snp", "", "mark SNPs", "* het/hom/on/off", true, snpText},
      {"-tag", "-t", "set tag type", "g / p / r", true, tagType},
      {"-update", "", "update ace and phd files", "* on/off", true, OnOff(updateFiles)},
      {"-verbosity", "-v", "set verbosity", "0 / 1 / 2", true, Number(verbosity)},
      {"-version", "", "print Varisift version", "", false, ""},
      {"-window", "-w", "set window length", "5 - 50", true, Number(windowLength)},
      {"-xml", "", "print output in XML", "* on/off", true, OnOff(xmlOutput)},
  };

  std::string text = "\nVARISIFT  Version " + version;
  text += std::string("\n") + kHelpRule;
  // The headings are spaced by hand to start at columns 2, 21, 49 and 68, so they must change
  // together with the PadTo calls in FormatRow.
  text += "\n flag               function                    arguments          default";
  text += "\n ---------------    ------------------------    ---------------    -------";
  for (const HelpRow& row : rows) {
    // The line break goes before the row, so that the text still ends on that row and can be
    // extended below.
    text += "\n" + FormatRow(row);
    // The project directory follows the word "directory" at once.
    if (std::string(row.flag) == "-dir") text += projectDir;
  }
  text += "\n\n * The argument is optional.";
  text += "\n ** This optional argument sets the upper limit for indel length (default " +
          Number(maxIndelLength) + ")";
  text += std::string("\n") + kHelpRule + "\n\n";
  return text;
}

}  // namespace Varisift
