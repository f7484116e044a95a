// The option parser: command-line options (and run-control flag lines)
// applied to the settings record, word by word from left to right.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "input/parameters.h"
#include "lib/str.h"
#include "lib/tokenizer.h"

namespace Varisift {

namespace {

// Blocks() compares the upper-cased word after its sign with these names and uses the matching
// index directly in outputBlocks, so their order must follow the block numbering in Parameters. A
// missing name would leave a null pointer in the array, which the string comparison must not meet.
const char* const kBlockNames[Parameters::BLOCK_COUNT] = {
    "POLY",           "GENOTYPE", "COLUMNGENOTYPE", "INDEL",  "POLYINDEL", "COLUMNINDEL",
    "MANUALGENOTYPE", "VERIFIED", "MICROSATELLITE", "SAMPLE", "COVERAGE"};

// The cast to unsigned char is needed because toupper is undefined for negative char values, which
// bytes above 127 can be.
std::string Upper(const std::string& word) {
  std::string result = word;
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

bool IsNumber(const std::string& word) { return Str(word.c_str()).IsNumber(); }

// The value of a word's leading sign and decimal digits (0 without digits).
// A value beyond the range of a long is held at the limit, which then fails
// every range check instead of wrapping round.
long IntegerValue(const std::string& word) { return std::strtol(word.c_str(), nullptr, 10); }

// The full decimal value of a word that passed the number test.
double DecimalValue(const std::string& word) { return std::strtod(word.c_str(), nullptr); }

// Clamps instead of truncating, since a long may be wider than an int: with a 64-bit long,
// 3000000000 becomes 2147483647 rather than a negative number.
int ToInt(long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// File names run up to a '-' after a blank, so a final blank closes the
// last one; both callers end their option strings with one.
Str WithFinalBlank(const Str& options) {
  Str text(options);
  if (!text.EndsWith(' ')) text.Append(' ');
  return text;
}

// One call of the parser: the tokenizer over a copy of the option string and
// the message texts of its failures.
class OptionParser {
 public:
  OptionParser(Parameters& settings, const Str& source, const Str& options)
      : settings_(settings), source_(source.data), text_(WithFinalBlank(options)), words_(text_) {}

  void Run();

 private:
  using Action = std::function<void()>;

  // An empty result means that the text is used up; the callers test for it before they look at
  // word[0].
  std::string NextWord() { return words_.NextWordString(); }
  void PutBack() { words_.BackWord(); }

  // Run() dereferences its look-up result right after the check that calls this, so this must not
  // return.
  [[noreturn]] void InvalidFlag(const std::string& flag) {
    std::cerr << "ERROR in " << source_ << ": invalid flag " << flag << std::endl;
    throw 1;
  }

  // The message names the flag as the user typed it, so `-q 60` is reported under -q and not under
  // -quality. An empty or blank detail still prints its line, but an empty one.
  [[noreturn]] void InvalidArgument(const std::string& argument, const std::string& detail) {
    std::cerr << "ERROR in " << source_ << ": invalid argument to " << flag_ << ": `" << argument
              << "'" << std::endl;
    std::cerr << (Str(detail.c_str()).HasNonSpace() ? detail : std::string()) << std::endl;
    throw 1;
  }

  // Switch word: `on` is applied at once; returns the word that follows when
  // it is neither a flag nor "ON"/"OFF" (those are handled here), else "".
  std::string SwitchWord(const Action& on, const Action& off) {
    // Applying `on` before reading further lets a flag count as switched on when it ends the text
    // or another flag follows. A caller that gets a word back then refines a setting that is
    // already on.
    on();
    std::string word = NextWord();
    if (word.empty()) return std::string();
    // A leading '-' marks the next flag, which goes back for Run() to read. Negative numbers are
    // caught too: `-rank -1` sets the default rank, and then -1 is refused as an invalid flag.
    if (word[0] == '-') {
      PutBack();
      return std::string();
    }
    std::string upper = Upper(word);
    if (upper == "OFF") {
      off();
      return std::string();
    }
    if (upper == "ON") return std::string();
    return word;
  }

  // A switch word that takes no other word than ON and OFF.
  void PlainSwitch(bool& setting) {
    std::string other = SwitchWord([&] { setting = true; }, [&] { setting = false; });
    if (!other.empty()) InvalidArgument(other, "");
  }

  // Required number in [low, high]; `detailNotNumber` is shown when the word
  // is no number, `detailRange` when it is out of range.
  long RequiredNumber(long low, long high, const std::string& detailNotNumber,
                      const std::string& detailRange) {
    // The word is taken even if it begins with '-', so in `-window -nav` the second flag is
    // reported as a bad argument instead of being put back.
    std::string word = NextWord();
    if (!IsNumber(word)) InvalidArgument(word, detailNotNumber);
    long value = IntegerValue(word);
    if (value < low || value > high) InvalidArgument(word, detailRange);
    return value;
  }

  // Optional number: returns false (value unchanged) when no number follows.
  bool OptionalWord(std::string& word) {
    // When this returns false, `word` holds either nothing or the flag that was put back, so
    // callers must not use it as an argument.
    word = NextWord();
    if (word.empty()) return false;
    if (word[0] == '-') {
      PutBack();
      return false;
    }
    return true;
  }

  void OptionalLimit(float& setting, const std::string& detail) {
    std::string word;
    if (!OptionalWord(word)) return;
    if (!IsNumber(word)) InvalidArgument(word, detail);
    double value = DecimalValue(word);
    // The test is written as a negated range so that a NaN, for which both comparisons are false,
    // is refused as well.
    if (!(value >= 0.0 && value <= 99.0)) InvalidArgument(word, detail);
    setting = static_cast<float>(value);
  }

  // File-name flags: the name may hold blanks and runs up to a '-' that
  // directly follows a blank.
  void FileName(bool& output, std::string& name) {
    output = true;
    std::string word = NextWord();
    if (word.empty()) return;
    if (word[0] == '-') {
      PutBack();
      return;
    }
    // The first word was read just to see whether a name follows. Putting it back lets the loop
    // below collect the name from its beginning, inner blanks included.
    PutBack();
    Str collected;
    Str piece;
    // Each '-' splits the text, and a piece without a final blank shows that the dash belongs to
    // the name. For `my-file.txt -indel` the pieces are "my" and "file.txt ": the first gets its
    // dash back, the second ends the name, and the step back returns the dash of -indel. Without
    // the blank at the end of the text, a last name would gain a trailing '-'.
    while (words_.NextField(piece, '-')) {
      collected.Append(piece);
      if (piece.EndsWith(' ')) {
        words_.Back(1);
        break;
      }
      collected.Append('-');
    }
    collected.Trim();
    if (!collected.HasNonSpace()) return;
    std::string text = collected.data;
    std::string upper = Upper(text);
    // The whole collected name is compared, so "off" switches the output off while "off target" is
    // a file name. "ON" keeps the name set earlier.
    if (upper == "OFF") {
      output = false;
    } else if (upper != "ON") {
      name = text;
    }
  }

  void Source();
  void Blocks();
  void Indel();
  void RepeatCopies();
  void Tag();
  void Rank();
  void Reference(long mode);

  Parameters& settings_;
  std::string source_;
  // Must stay declared before words_: members are initialised in declaration order, and the
  // tokenizer is built from this text.
  Str text_;
  Tokenizer words_;
  std::string flag_;
};

// Accepts a separator, a column range or OFF, and shares two fields between them. `/_` stores -1
// and the character '_', and a lone `/` stores a blank. The range `3 5` is one-based and inclusive
// and stores start 2 and length 3. OFF stores 0 and 0. The -1 cannot clash with a range, whose
// stored start is at least 0.
void OptionParser::Source() {
  std::string first = NextWord();
  if (!first.empty() && first[0] == '/') {
    if (first.size() > 2) {
      InvalidArgument(first, "  The -source argument must be a single character.");
    }
    settings_.sourceIdStart = -1;
    settings_.sourceIdLength = first.size() == 2 ? first[1] : ' ';
    return;
  }
  if (IsNumber(first)) {
    long start = IntegerValue(first);
    if (start < 1) InvalidArgument(first, "  Must be positive integers.");
    std::string second = NextWord();
    if (!IsNumber(second)) InvalidArgument(second, "  Too few arguments to -source.");
    long end = IntegerValue(second);
    if (end < start) InvalidArgument(second, "  Second must be greater than or equal to first.");
    // The length is stored in a char, and 127 is the largest value that a signed 8-bit char holds.
    if (end - start + 1 > 127) {
      InvalidArgument(second, "  Source ID length must not be greater than 127 characters.");
    }
    settings_.sourceIdStart = start - 1;
    settings_.sourceIdLength = static_cast<char>(end - start + 1);
    return;
  }
  if (Upper(first) == "OFF") {
    settings_.sourceIdStart = 0;
    settings_.sourceIdLength = 0;
    return;
  }
  InvalidArgument(first, "");
}

// Block names are tried before flags, so after -block a word such as `-indel` switches the INDEL
// block off and does not start the -indel option. A '-' word that matches no block ends the list
// and goes back to Run(). Blocks that are not mentioned keep their setting.
void OptionParser::Blocks() {
  for (;;) {
    std::string word = NextWord();
    if (word.empty()) return;
    std::string name = Upper(word.substr(1));
    int block = -1;
    for (int i = 0; i < Parameters::BLOCK_COUNT; ++i) {
      if (name == kBlockNames[i]) block = i;
    }
    if (block < 0) {
      if (word[0] == '-') {
        PutBack();
        return;
      }
      InvalidArgument(word, "");
    }
    settings_.outputBlocks[block] = word[0] == '+';
  }
}

void OptionParser::Indel() {
  settings_.indelSearch = true;
  // The default is set anew at each use, so a bare `-indel` after `-indel 10` gives 30 again.
  // Lengths above 50 are lowered without a message: `-indel 80` gives 50, whereas 0 is refused.
  settings_.maxIndelLength = 30;
  std::string word;
  if (OptionalWord(word)) {
    if (!IsNumber(word)) InvalidArgument(word, "");
    long length = IntegerValue(word);
    if (length < 1) {
      InvalidArgument(word, "  Maximum insertion/deletion lengths must be positive integers");
    }
    settings_.maxIndelLength = length;
  }
  if (settings_.maxIndelLength > 50) settings_.maxIndelLength = 50;
}

void OptionParser::RepeatCopies() {
  // Each -md replaces the whole list instead of adding to it, and without numbers it leaves the
  // list empty.
  settings_.repeatMinCopies.clear();
  std::string word;
  while (OptionalWord(word)) {
    if (!IsNumber(word)) InvalidArgument(word, "");
    settings_.repeatMinCopies.push_back(ToInt(IntegerValue(word)));
  }
}

// Unlike ON and OFF, these words are matched in lower case exactly. Short forms are stored as the
// full word, so readers of tagType have three spellings to handle.
void OptionParser::Tag() {
  std::string word = NextWord();
  if (word == "g" || word == "genotype") {
    settings_.tagType = "genotype";
  } else if (word == "p" || word == "polymorphism") {
    settings_.tagType = "polymorphism";
  } else if (word == "r" || word == "rank") {
    settings_.tagType = "rank";
  } else {
    InvalidArgument(word, "");
  }
}

void OptionParser::Rank() {
  std::string word =
      SwitchWord([&] { settings_.rankLimit = 4; }, [&] { settings_.rankLimit = 0; });
  if (word.empty()) return;
  // No number test is needed here: a word without leading digits yields 0, which the range check
  // refuses.
  long rank = IntegerValue(word);
  if (rank < 1 || rank > 6) InvalidArgument(word, "  Must be a number from 1 to 6.");
  settings_.rankLimit = rank;
}

// Serves -ref with mode 1 and -refcomp with mode 2, so the later of the two flags decides the
// mode. OFF clears the mode but leaves refId as it was.
void OptionParser::Reference(long mode) {
  std::string id = SwitchWord([&] { settings_.referenceMode = mode; },
                              [&] { settings_.referenceMode = 0; });
  if (!id.empty()) settings_.refId = id;
}

void OptionParser::Run() {
  Parameters& s = settings_;
  const std::string range050 = "  Must be a number from 0 to 50.";
  const std::string range099 = "  Must be a number from 0 to 99.";
  // The actions capture s and the range texts by reference, so the table must not outlive this
  // call. Keys are matched with their case as typed.
  const std::map<std::string, Action> actions = {
      {"-ace", [&] { s.aceFile = NextWord(); }},
      {"-block", [&] { Blocks(); }},
      {"-clear", [&] { s.clearTags = true; }},
      {"-dir", [&] { s.projectDir = DirectorySetting(NextWord()); }},
      {"-flanking", [&] { s.flankingLength = RequiredNumber(0, 50, range050, range050); }},
      {"-group", [&] { s.groupRegex = NextWord(); }},
      {"-idat", [&] { s.showIndelData = true; }},
      {"-inav", [&] { FileName(s.indelNavOutput, s.indelNavFile); }},
      {"-indel", [&] { Indel(); }},
      {"-iscore", [&] { OptionalLimit(s.indelScoreLimit, range099); }},
      {"-keep", [&] { s.keepBackups = true; }},
      {"-lomem", [&] { PlainSwitch(s.lowMemory); }},
      {"-md", [&] { RepeatCopies(); }},
      {"-ms",
       [&] {
         // Mode 1 is set first and raised to 2 if an X follows; other words are refused.
         std::string other = SwitchWord([&] { s.microsatelliteMode = 1; },
                                        [&] { s.microsatelliteMode = 0; });
         if (other.empty()) return;
         if (Upper(other) != "X") InvalidArgument(other, "");
         s.microsatelliteMode = 2;
       }},
      {"-nav", [&] { FileName(s.navOutput, s.navFile); }},
      {"-output", [&] { FileName(s.outputToFile, s.outputFile); }},
      {"-quality", [&] { s.qualityLimit = RequiredNumber(0, 50, "", range050); }},
      {"-rank", [&] { Rank(); }},
      {"-rcfile",
       [&] {
         std::string word = NextWord();
         if (word.empty()) InvalidArgument(word, "  `-rcfile' requires a single argument.");
         s.rcFile = word;
       }},
      {"-ref", [&] { Reference(1); }},
      {"-refcomp", [&] { Reference(2); }},
      {"-score",
       [&] {
         // Makes the order of flags matter: `-rank 3 -score 50` ends with rankLimit 0, while
         // `-score 50 -rank 3` ends with 3.
         s.rankLimit = 0;
         OptionalLimit(s.scoreLimit, range099);
       }},
      {"-snp",
       [&] {
         // snpMode and snpText change together in each branch: 3 "on", 2 "het", 1 "hom", 0 "off".
         // A new mode has to set both.
         std::string other = SwitchWord(
             [&] {
               s.snpMode = 3;
               s.snpText = "on";
             },
             [&] {
               s.snpMode = 0;
               s.snpText = "off";
             });
         if (other.empty()) return;
         std::string upper = Upper(other);
         if (upper == "HET") {
           s.snpMode = 2;
           s.snpText = "het";
         } else if (upper == "HOM") {
           s.snpMode = 1;
           s.snpText = "hom";
         } else {
           InvalidArgument(other, "");
         }
       }},
      {"-source", [&] { Source(); }},
      {"-tag", [&] { Tag(); }},
      {"-update", [&] { PlainSwitch(s.updateFiles); }},
      {"-verbosity",
       [&] {
         const std::string detail = "  Verbosity must be in range 0 - 3";
         std::string word;
         if (!OptionalWord(word)) return;
         if (!IsNumber(word)) InvalidArgument(word, detail);
         long level = IntegerValue(word);
         if (level < 0 || level > 3) InvalidArgument(word, detail);
         s.verbosity = level;
       }},
      {"-window", [&] { s.windowLength = RequiredNumber(5, 50, "", "  Must be a number from 5 to 50."); }},
      {"-xml", [&] { PlainSwitch(s.xmlOutput); }},
  };
  const std::map<std::string, std::string> shortForms = {
      {"-a", "-ace"},     {"-d", "-dir"},    {"-f", "-flanking"}, {"-g", "-group"},
      {"-i", "-indel"},   {"-n", "-nav"},    {"-o", "-output"},   {"-q", "-quality"},
      {"-r", "-rank"},    {"-s", "-source"}, {"-t", "-tag"},      {"-v", "-verbosity"},
      {"-w", "-window"},
  };

  // Each action consumes its own arguments, so a leftover word arrives here as a flag: in `-keep
  // yes`, "yes" is refused as invalid. flag_ must be set before the action runs, because the
  // argument errors quote it.
  for (;;) {
    flag_ = NextWord();
    if (flag_.empty()) return;
    std::string spelling = flag_;
    auto shortForm = shortForms.find(spelling);
    if (shortForm != shortForms.end()) spelling = shortForm->second;
    auto action = actions.find(spelling);
    if (action == actions.end()) InvalidFlag(flag_);
    action->second();
  }
}

}  // namespace

// Writes straight into this object, so repeated calls build on each other and later options
// override earlier ones. A failure throws the integer 1 and leaves the options before it applied.
void Parameters::Parse(const Str& source, const Str& options) {
  OptionParser parser(*this, source, options);
  parser.Run();
}

}  // namespace Varisift
