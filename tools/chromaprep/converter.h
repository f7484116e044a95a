// Chromaprep::Converter: the run state of one conversion: the project's
// directories, the run's time stamp, and the loop that turns every chosen
// chromatogram into a .phd.1 file and a .poly file.
#pragma once

#include <string>
#include <vector>

#include "lib/date.h"
#include "lib/str.h"
#include "tools/chromaprep/parameters.h"

namespace Chromaprep {

class PeakAnalysis;
class TraceReader;

// The read name of a trace listed as `listName`: without ".gz" and, when strip
// is set, without a last extension that occurs in " .abi .ab1 .scf " (so
// ".ab1", ".abi", ".scf" and shorter pieces of them such as ".ab").  A name is
// never cut to nothing.
Varisift::Str ReadNameOf(const Varisift::Str& listName, bool strip);

class Converter {
 public:
  Varisift::Date date;      // when the converter was built
  Parameters* params;       // not owned
  Varisift::Str workingDir;
  Varisift::Str projectDir;
  Varisift::Str chromatDir;
  Varisift::Str phdDir;
  Varisift::Str polyDir;
  Varisift::Str timeText;   // written into every PHD header of the run

  explicit Converter(Parameters* params);

  // Resolves and checks the project, chromatogram, PHD and POLY directories;
  // throws the integer 1 after reporting one it cannot use.
  void SetupDirectories();

  // Converts every chromatogram of the list (the list file, or the whole
  // chromatogram directory).  Throws the integer 1 when the list file cannot be
  // opened, and, after the last trace, when an output file could not be
  // written; every other problem is reported per trace and the loop goes on.
  void ConvertAll();

 private:
  bool writeFailed_ = false;

  std::vector<std::string> TraceNames() const;
  void ConvertOne(const Varisift::Str& listName, PeakAnalysis& analysis);
};

}  // namespace Chromaprep
