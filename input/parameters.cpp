/*
 * Gives a settings record its built-in values and brings names into one form: the two nav-file
 * setters pass through EnsureSuffix, while callers apply DirectorySetting themselves before they
 * store a directory.
 */
#include "input/parameters.h"

namespace Varisift {

// The size test comes first because the subtraction is unsigned and would wrap for a name shorter
// than the suffix. With ".nav", "run" gives "run.nav" and "run.nav" stays as it is.
std::string EnsureSuffix(const std::string& name, const std::string& suffix) {
  std::string result = name;
  if (result.size() >= suffix.size() &&
      result.compare(result.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return result;
  }
  result += suffix;
  return result;
}

std::string DirectorySetting(const std::string& word) {
  if (word.empty() || word == ".") return std::string();
  if (word.back() == '/') return word;
  return word + '/';
}

// repeatMinCopies(8, 8) builds eight entries, each holding 8.
Parameters::Parameters()
    : snpText("on"),
      scoreLimit(70.0f),
      rankLimit(0),
      qualityLimit(0),
      windowLength(0),
      flankingLength(0),
      sourceIdLength(0),
      sourceIdStart(0),
      referenceMode(0),
      snpMode(3),
      microsatelliteMode(0),
      xmlOutput(false),
      outputToFile(false),
      navOutput(false),
      updateFiles(true),
      clearTags(false),
      verbosity(0),
      maxIndelLength(15),
      indelSearch(false),
      indelNavOutput(false),
      showIndelData(false),
      repeatMinCopies(8, 8),
      indelScoreLimit(80.0f),
      keepBackups(false),
      lowMemory(true),
      extendedGenotype(false) {
  for (bool& block : outputBlocks) block = true;
}

void Parameters::SetNavFile(const std::string& name) { navFile = EnsureSuffix(name, ".nav"); }

void Parameters::SetIndelNavFile(const std::string& name) {
  indelNavFile = EnsureSuffix(name, ".nav");
}

void Parameters::GetSource(char& length, long& start) const {
  length = sourceIdLength;
  start = sourceIdStart;
}

}  // namespace Varisift
