// The settings of one varisift run: every directory and file name, limit,
// mode switch and report-block switch, with the built-in defaults.  The values
// come in layers: this record's constructor, the application's own defaults,
// the run-control file, the command line and, last, the project set-up.
#pragma once

#include <string>
#include <vector>

namespace Varisift {

class Str;

// The name itself when it already ends with the suffix, else the name
// followed by the suffix.
std::string EnsureSuffix(const std::string& name, const std::string& suffix);

// A directory setting as written by the user: '/' appended when missing, and
// "." (or nothing) standing for no subdirectory at all.
std::string DirectorySetting(const std::string& word);

class Parameters {
 public:
  // Indices of the report-block switches in outputBlocks.
  enum OutputBlock_t {
    BLOCK_POLY,
    BLOCK_GENOTYPE,
    BLOCK_COLUMNGENOTYPE,
    BLOCK_INDEL,
    BLOCK_POLYINDEL,
    BLOCK_COLUMNINDEL,
    BLOCK_MANUALGENOTYPE,
    BLOCK_VERIFIED,
    BLOCK_MICROSATELLITE,
    BLOCK_SAMPLE,
    BLOCK_COVERAGE,
    BLOCK_COUNT
  };

  Parameters();

  void SetNavFile(const std::string& name);
  void SetIndelNavFile(const std::string& name);

  // The source-ID setting: length (or the delimiter character when
  // start is -1) and start.
  void GetSource(char& length, long& start) const;

  // Applies one option string (words separated by whitespace) to the record;
  // on an invalid flag or argument prints a message naming `source` and
  // throws the integer 1.
  void Parse(const Str& source, const Str& options);

  std::string version;
  std::string build;
  std::string projectDir;
  std::string aceDir;
  std::string phdDir;
  std::string polyDir;
  std::string aceFile;
  std::string rcFile;
  std::string outputFile;
  std::string indelNavFile;
  std::string navFile;
  std::string snpText;
  std::string tagType;
  std::string refId;
  std::string groupRegex;
  float scoreLimit;
  long rankLimit;
  long qualityLimit;
  long windowLength;
  long flankingLength;
  char sourceIdLength;
  long sourceIdStart;
  long referenceMode;
  char snpMode;
  long microsatelliteMode;
  bool xmlOutput;
  bool outputToFile;
  bool navOutput;
  bool updateFiles;
  bool outputBlocks[BLOCK_COUNT];
  bool clearTags;
  long verbosity;
  long maxIndelLength;
  bool indelSearch;
  bool indelNavOutput;
  bool showIndelData;
  std::vector<int> repeatMinCopies;
  float indelScoreLimit;
  bool keepBackups;
  bool lowMemory;
  bool extendedGenotype;
};

}  // namespace Varisift
