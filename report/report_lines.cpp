// What both report writers share: the percent score, the check of the report
// stream, and the items of the command-line block.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/str.h"
#include "report/out_file.h"
#include "report/report_lines.h"

namespace Varisift {

namespace {

// A value in the stream's default form (a float such as 70.0 becomes "70").
template <class T>
std::string Text(const T& value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

long PercentScore(float score) {
  double percent = static_cast<double>(score) * 100.0;
  if (percent > 99.9) percent = 99.9;
  return static_cast<long>(percent);
}

void OutFile::CheckWritten(bool flush) const {
  if (flush) out.flush();
  if (!out.fail()) return;
  std::cerr << "ERROR: cannot write the report to ";
  if (parameters.outputToFile) {
    std::cerr << files.outputFile;
  } else {
    std::cerr << "the standard output";
  }
  std::cerr << std::endl;
  throw 1;
}

std::vector<CommandLineItem> CommandLineItems(Parameters const& parameters, Files const& files) {
  std::vector<CommandLineItem> items;
  // An item whose text and XML values are the same.
  auto item = [&items](const char* textName, const char* xmlName, bool deeper,
                       const std::string& value) {
    items.push_back(CommandLineItem{textName, true, value, xmlName, deeper, value});
  };
  item("-dir", "work_dir", false, Text(files.projectDir));
  item("-ace", "ace_file", false, parameters.aceFile);
  if (parameters.snpMode == 0) item("-snp", "snp_type", false, parameters.snpText);
  if (files.rankLimit != 0) {
    item("-rank", "rank_limit", false, Text(files.rankLimit));
  } else {
    item("-score", "score_limit", false, Text(parameters.scoreLimit));
  }
  item("-quality", "quality_limit", false, Text(parameters.qualityLimit));
  item("-window", "quality_window", false, Text(parameters.windowLength));
  item("-tag", "tag_type", false, Text(files.tagType));
  // The source ID: a slash and the delimiter, or the 1-based first and last
  // position of the ID in the read name.
  char sourceChar = 0;
  long sourceStart = 0;
  parameters.GetSource(sourceChar, sourceStart);
  if (sourceChar != 0) {
    if (sourceStart < 0) {
      item("-source", "source_id", false, std::string("/") + sourceChar);
    } else {
      const long last = sourceStart + static_cast<long>(static_cast<signed char>(sourceChar));
      item("-source", "source_id", false, Text(sourceStart + 1) + ' ' + Text(last));
    }
  }
  if (parameters.indelSearch) {
    item("-indel", "indel_search_length", true, Text(parameters.maxIndelLength));
    // The text report truncates the limit, the XML report keeps it whole.
    items.push_back(CommandLineItem{"-iscore", true,
                                    Text(static_cast<long>(parameters.indelScoreLimit)),
                                    "indel_score", true, Text(parameters.indelScoreLimit)});
  }
  if (parameters.showIndelData) {
    items.push_back(CommandLineItem{"-idat", false, "", "show_indel_data", true, "true"});
  }
  if (Str(parameters.groupRegex).HasNonSpace()) {
    item("-group", "group_regex", false, parameters.groupRegex);
  }
  if (parameters.referenceMode == 1) item("-ref", "ref_id", false, parameters.refId);
  if (parameters.referenceMode == 2) item("-refcomp", "refcomp", false, parameters.refId);
  if (parameters.navOutput) item("-nav", "nav_file", true, parameters.navFile);
  if (!parameters.lowMemory) item("-lomem", nullptr, false, "off");
  if (parameters.microsatelliteMode == 1 || parameters.microsatelliteMode == 2) {
    item("-ms", "microsatellite", true, parameters.microsatelliteMode == 2 ? "x" : "on");
  }
  return items;
}

}  // namespace Varisift
