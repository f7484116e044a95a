// The file context of one varisift run: the resolved project directories, the
// ACE file in use, the report destination, the navigation and temporary file
// paths, the shared line reader and temporary-file writer, the tag-type sets
// and rank thresholds of the run-control file, and the run date.
#pragma once

#include <fstream>
#include <ostream>
#include <set>
#include <string>

#include "lib/date.h"
#include "lib/file_reader.h"
#include "lib/file_writer.h"
#include "lib/progress_meter.h"
#include "lib/str.h"
#include "lib/tokenizer.h"

namespace Varisift {

class Parameters;
class Contig;
class Sequence;

class Files {
 public:
  Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Finds the run-control file (the -rcfile name, else .varisiftrc in the
  // working directory, the home directory or $VARISIFT_PATH), binds
  // `settings` as the run's parameters and reads the file.
  void ReadRcFile(Parameters& settings);
  // Reads one run-control file: keyword lines take effect at once, the
  // collected flag lines go through the option parser at the end.
  void ParseRcFile(const std::string& path);

  // Resolves and tests the project directories, chooses the ACE file, opens
  // the report destination and resolves the navigation and temporary paths.
  void SetUp();

  // Loads one read's ACE record, PHD file and POLY file.
  void LoadSequence(Contig& contig, Sequence& read);

  std::ofstream reportStream;
  std::ostream* output;
  std::ofstream navStream;
  std::ofstream indelNavStream;
  FileReader reader;
  FileWriter tempWriter;
  Str line;
  Str token;
  Tokenizer tokenizer;
  Date runDate;
  ProgressMeter progress;
  Parameters* parameters;
  Str currentDir;
  Str projectDir;
  std::string aceDir;
  Str phdDir;
  Str polyDir;
  Str rcFile;
  std::string aceFile;
  Str navFile;
  Str indelNavFile;
  Str outputFile;
  Str tempFile;
  Str tagType;
  std::set<std::string> columnTags;
  std::set<std::string> verifiedTags;
  std::set<std::string> manualTags;
  std::set<std::string> columnIndelTags;
  std::string indelHetTag;
  int rankThresholds[5];
  int rankLimit;
  bool updateFiles;
  int verbosity;
  Str currentTagContig;
  Str currentTagType;
  Str currentTagDate;
  Str currentTagComment;
  std::string dateText;

  // ---- Members implemented by the reports and annotation code ----
  // The rank rule: with ranks off (-rank not given) and `force` false the
  // score itself, else 1 to 6 by the five rank thresholds.
  long Rank(long score, bool force) const;
};

}  // namespace Varisift
