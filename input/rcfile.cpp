// The run-control file .varisiftrc: its search and its keyword and flag lines.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/parse_error.h"
#include "lib/paths.h"

namespace Varisift {

namespace {

const char kRcName[] = ".varisiftrc";

bool Opens(const std::string& path) {
  std::ifstream test(path.c_str());
  return test.is_open();
}

// Splits a line into words, remembering where each word ends, so that the
// rest of a line after its keyword can be taken as written.
class LineWords {
 public:
  explicit LineWords(const std::string& text) : text_(text), pos_(0) {}

  // The next word, or "" when none is left.
  std::string Next() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    std::string::size_type start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // Everything after the last word read.
  std::string Rest() const { return text_.substr(pos_); }

 private:
  // Refers to the caller's string, which must outlive this object and stay unchanged.
  const std::string& text_;
  // Stands just past the last word read, so Rest begins with the blank that ended that word.
  std::string::size_type pos_;
};

struct DateCode {
  const char* code;
  const char* format;
};

// Codes are in capitals because the `date' rule raises its argument before comparing. In the
// patterns %M is the month and %m the minute, as Date::Format reads them, not as strftime does.
const DateCode kDateCodes[] = {
    {"YYMD", "%Y/%M/%D %h:%m:%s"}, {"YMD", "%y/%M/%D %h:%m:%s"},
    {"MDYY", "%M/%D/%Y %h:%m:%s"}, {"MDY", "%M/%D/%y %h:%m:%s"},
    {"DMYY", "%D/%M/%Y %h:%m:%s"}, {"DMY", "%D/%M/%y %h:%m:%s"},
};

}  // namespace

// Takes the first file that opens: the one named in settings, then the current directory, the home
// directory and $VARISIFT_PATH. A named file that does not open raises an integer instead of
// falling through to the next place. A ParseError becomes a message and an exit here; the integer
// thrown by Parse passes on to the caller.
void Files::ReadRcFile(Parameters& settings) {
  // Set before the search, because ParseRcFile works through this pointer; it stays set when no
  // file is found.
  parameters = &settings;
  std::string path;
  std::string openPath;  // where the file opened, when that differs from its recorded path
  if (!settings.rcFile.empty()) {
    if (!Opens(settings.rcFile)) {
      std::cerr << "Error: cannot open `" << settings.rcFile << "' for reading" << std::endl;
      throw 1;
    }
    path = settings.rcFile;
  } else if (Opens(kRcName)) {
    // Recorded under the current directory (PWD), but read from where it
    // opened, in case PWD is stale.
    path = std::string(currentDir.data) + kRcName;
    openPath = kRcName;
  } else if (Opens(std::string(HomeDir().data) + kRcName)) {
    path = std::string(HomeDir().data) + kRcName;
  } else {
    const char* searchPath = std::getenv("VARISIFT_PATH");
    // An unset or empty variable means no run-control file, which is no error: the settings keep
    // their values. The test for empty also makes back() below valid.
    if (searchPath == nullptr || *searchPath == '\0') return;
    path = searchPath;
    if (path.back() != '/') path += '/';
    path += kRcName;
    if (!Opens(path)) {
      std::cerr << "ERROR: $VARISIFT_PATH is set, but I cannot open the .varisiftrc file:\n"
                << path << std::endl;
      throw 1;
    }
  }
  rcFile.Set(path.c_str());
  try {
    ParseRcFile(path, openPath);
  } catch (const ParseError& error) {
    std::cerr << error.what() << std::endl;
    std::exit(1);
  }
}

// openPath, when not empty, serves only to open the file; messages quote path.
void Files::ParseRcFile(const std::string& path, const std::string& openPath) {
  std::ifstream in(openPath.empty() ? path.c_str() : openPath.c_str());
  if (!in.is_open()) throw std::runtime_error("unable to open " + path + " for reading");
  std::cerr << "Loading options from " << path << std::endl;

  Parameters& settings = *parameters;
  Str optionText;
  long lineNumber = 0;
  std::string text;
  // Throws on every call, so the code after a call may count on not being reached. lineNumber is
  // captured by reference and therefore gives the line being read at that moment.
  auto fail = [&](const std::string& message) {
    throw ParseError(message, path, lineNumber);
  };
  // Keywords of exactly one argument word.
  const std::map<std::string, std::function<void(const std::string&)>> single = {
      {"acedir", [&](const std::string& w) { settings.aceDir = DirectorySetting(w); }},
      {"phddir", [&](const std::string& w) { settings.phdDir = DirectorySetting(w); }},
      {"polydir", [&](const std::string& w) { settings.polyDir = DirectorySetting(w); }},
      {"outputfile", [&](const std::string& w) { settings.outputFile = w; }},
      {"navfile", [&](const std::string& w) { settings.SetNavFile(w); }},
      {"refID", [&](const std::string& w) { settings.refId = w; }},
      {"columntag", [&](const std::string& w) { columnTags.insert(w); }},
      {"verifiedtag", [&](const std::string& w) { verifiedTags.insert(w); }},
      {"manualtag", [&](const std::string& w) { manualTags.insert(w); }},
      {"columnindeltag", [&](const std::string& w) { columnIndelTags.insert(w); }},
      {"indelhettag", [&](const std::string& w) { indelHetTag = w; }},
      {"date",
       [&](const std::string& w) {
         // `date ymd' becomes YMD and picks "%y/%M/%D %h:%m:%s". The cast is needed because
         // toupper is undefined for negative char values other than EOF.
         std::string code = w;
         for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         for (const DateCode& entry : kDateCodes) {
           if (code == entry.code) {
             dateText = runDate.Format(entry.format).data;
             return;
           }
         }
         fail("invalid argument to `date' flag");
       }},
  };
  while (std::getline(in, text)) {
    ++lineNumber;
    LineWords words(text);
    const std::string keyword = words.Next();
    if (keyword.empty() || keyword[0] == '#') continue;

    if (keyword == "flag") {
      const std::string rest = words.Rest();
      if (rest.find_first_not_of(" \t\n") == std::string::npos) {
        fail("`flag' requires one or more arguments");
      }
      optionText.Append(rest.c_str());
      optionText.Append(' ');
      continue;
    }

    if (keyword == "ranks") {
      const std::string message = "`ranks' requires exactly 5 values between 0 and 99";
      std::istringstream numbers(words.Rest());
      for (int& threshold : rankThresholds) {
        int value = 0;
        if (!(numbers >> value) || value < 0 || value > 99) fail(message);
        threshold = value;
      }
      std::string extra;
      // After the last threshold no word may remain: a further number fails, and so does 40.5,
      // which reads as 40 and leaves ".5".
      if (numbers >> extra) fail(message);
      continue;
    }

    auto rule = single.find(keyword);
    if (rule == single.end()) fail("unknown option `" + keyword + "'");

    const std::string argumentError = "`" + keyword + "' requires a single argument";
    const std::string argument = words.Next();
    if (argument.empty()) fail(argumentError);
    rule->second(argument);
    const std::string second = words.Next();
    if (second.empty()) continue;
    // A note after the edit directory is tolerated, but nothing after it.
    if (keyword != "acedir" || second[0] != '#') fail(argumentError);
    // The note must be one word: `acedir edit #old' passes, while in `acedir edit # old' the blank
    // makes "old" a third word, which throws.
    const std::string third = words.Next();
    if (!third.empty()) throw ParseError("too many arguments to `" + third + "'", "", 0);
  }
  in.close();

  // Parse runs once, after all keyword lines have been applied, so a flag works on their results
  // even when it stood above them in the file.
  if (optionText.HasNonSpace()) parameters->Parse(Str(path.c_str()), optionText);
}

}  // namespace Varisift
