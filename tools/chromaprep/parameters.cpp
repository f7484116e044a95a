/*
 * Builds the settings in layers, where a later value simply replaces an earlier one: the
 * constructor's defaults, then one run-control file, then the flags given to ParseArgs. ReadRcFile
 * picks the file and ApplyRcFile reads it; its flag lines go through the same ParseArgs as a
 * command line, so both accept the same flags. ReadRcFile must therefore run before the command
 * line is applied, or the file would override it. Directory values get a trailing '/' because
 * users of them append names directly.
 */
#include "tools/chromaprep/parameters.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "lib/parse_error.h"
#include "lib/paths.h"

namespace Chromaprep {

namespace {

const char kRcName[] = ".chromapreprc";

}  // namespace

void AddTrailingSlash(std::string& dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
}

Parameters::Parameters()
    : version("6.15"),
      buildStamp(__DATE__ " " __TIME__),
      chromatDir("chromat_dir/"),
      editDir("edit_dir/"),
      phdDir("phd_dir/"),
      polyDir("poly_dir/"),
      overwrite(false),
      strip(true) {}

void Parameters::ReadRcFile() {
  std::vector<std::string> candidates;
  const Varisift::Str cwd = Varisift::CurrentDir();
  const Varisift::Str home = Varisift::HomeDir();
  // Joined without a separator, so both directory strings must already end in '/'; the environment
  // value gets its slash below.
  candidates.push_back(std::string(cwd.data, cwd.length) + kRcName);
  candidates.push_back(std::string(home.data, home.length) + kRcName);
  const char* envPath = std::getenv("VARISIFT_PATH");
  if (envPath != nullptr && *envPath != '\0') {
    std::string dir = envPath;
    AddTrailingSlash(dir);
    candidates.push_back(dir + kRcName);
  }
  for (const std::string& path : candidates) {
    std::ifstream in(path);
    // A candidate that does not open is passed over silently, and the first that opens ends the
    // search: the files are not merged.
    if (!in.is_open()) continue;
    std::cerr << "Reading file " << path << std::endl;
    ApplyRcFile(path, in);
    return;
  }
}

void Parameters::ApplyRcFile(const std::string& path, std::istream& in) {
  std::vector<std::string> flags;
  std::string line;
  long lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    if (keyword == "flag") {
      std::string flag;
      while (words >> flag) flags.push_back(flag);
      continue;
    }
    std::string* target = keyword == "chromatdir" ? &chromatDir
                          : keyword == "phddir"   ? &phdDir
                          : keyword == "polydir"  ? &polyDir
                                                  : nullptr;
    if (target == nullptr) {
      throw Varisift::ParseError("invalid option: " + keyword, path, lineNumber);
    }
    std::string value;
    // Only the first word is taken, so a directory set here cannot contain blanks.
    if (!(words >> value)) {
      throw Varisift::ParseError("`" + keyword + "' requires an argument", path, lineNumber);
    }
    *target = value;
    AddTrailingSlash(*target);
  }
  // Applied after the keyword lines, wherever the flag lines stood. All their words form one list,
  // so a flag and its argument may even be on separate lines.
  if (!flags.empty()) ParseArgs(flags, ".chromapreprc file");
}

void Parameters::ParseArgs(const std::vector<std::string>& args, const std::string& source) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "-dir" || flag == "-d" || flag == "-list" || flag == "-l") {
      if (i + 1 >= args.size()) {
        throw Varisift::ParseError("`" + flag + "' requires an argument.", source, 0);
      }
      if (flag == "-dir" || flag == "-d") {
        // Stepping i past the argument keeps it from being read as a flag; that is also how "-list
        // -" gets through.
        dataDir = args[++i];
        AddTrailingSlash(dataDir);
      } else {
        listFile = args[++i];
      }
    } else if (flag == "-overwrite" || flag == "-o") {
      overwrite = true;
    } else if (flag == "-nostrip" || flag == "-s") {
      strip = false;
    } else if (flag == "-help" || flag == "-h" || flag == "--help" || flag == "-version" ||
               flag == "--version") {
      // answered before the settings are read
    } else {
      throw Varisift::ParseError("invalid flag `" + flag + "'", source, 0);
    }
  }
}

bool Parameters::GetListFile(Varisift::Str& name) const {
  if (listFile.empty()) return false;
  name = listFile.c_str();
  return true;
}

}  // namespace Chromaprep
