// Chromaprep::Parameters: the settings of one chromaprep run.
//
// Built-in values, then the run-control file ".chromapreprc" (keyword lines
// chromatdir, phddir, polydir and flag lines), then the command line.
#pragma once

#include <string>
#include <vector>

#include "lib/str.h"

namespace Chromaprep {

// Appends a '/' unless the value is empty or already ends in one.
void AddTrailingSlash(std::string& dir);

class Parameters {
 public:
  std::string version;     // shown in the banner
  std::string buildStamp;  // date and time of the build
  std::string dataDir;     // project directory from -dir
  std::string chromatDir;  // below the project unless it begins with '/'
  std::string editDir;     // recognises a run started inside the edit directory
  std::string phdDir;
  std::string polyDir;
  std::string listFile;    // "-" is the standard input; empty: whole chromat_dir
  bool overwrite;          // convert traces whose .phd.1 exists already
  bool strip;              // cut the trace-file extension from the read name

  Parameters();

  // Finds the first of ./.chromapreprc, $HOME/.chromapreprc and
  // $VARISIFT_PATH/.chromapreprc that opens and applies it; none is no error.
  // Throws Varisift::ParseError on a bad line.
  void ReadRcFile();

  // Applies flags left to right; source names their origin in error reports.
  // Throws Varisift::ParseError.
  void ParseArgs(const std::vector<std::string>& args, const std::string& source);

  // False when no list file is set; else name := listFile.
  bool GetListFile(Varisift::Str& name) const;

 private:
  void ApplyRcFile(const std::string& path, std::istream& in);
};

}  // namespace Chromaprep
