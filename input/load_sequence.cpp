// The per-read loader: one read's ACE record (padded bases, clip values, PHD
// file name), its PHD file (calls, qualities, peak positions, user read tags)
// and its POLY file (secondary peaks, channel amplitudes).
//
// A PHD or POLY file that cannot be opened is reported and the read is left
// out; a defective file or ACE record ends the run with a message naming the
// file (and the line, for PHD and POLY files).  Inside the loader failures
// travel as integers: 1 already reported, 2 invalid PHD file, 3 invalid POLY
// file; only the integer 1 leaves it, besides the runtime error of an ACE file
// that cannot be positioned.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/paths.h"
#include "lib/str.h"
#include "model/contig.h"
#include "model/sequence.h"

namespace Varisift {

namespace {

const int kInvalidPhd = 2;
const int kInvalidPoly = 3;

// Closes the shared reader's file whichever way the loader leaves.
class ReaderCloser {
 public:
  explicit ReaderCloser(FileReader& reader) : reader_(reader) {}
  ~ReaderCloser() { Close(); }
  void Close() {
    if (reader_.stream.is_open()) reader_.stream.close();
    reader_.stream.clear();
  }

 private:
  FileReader& reader_;
};

// While updating, the PHD file's bytes are kept as the reader reads them, so
// that its rewrite needs no second reading of the file.  Only a complete copy
// is kept: one that holds as many bytes as the file had when it was opened.
class PhdTextCapture {
 public:
  PhdTextCapture(FileReader& reader, Sequence& read, bool active) : reader_(reader), read_(read) {
    std::string().swap(read_.phdText);
    if (active) reader_.capture = &read_.phdText;
  }
  ~PhdTextCapture() {
    if (reader_.capture != nullptr) Drop();
  }
  // Reads the rest of the file into the copy and ends the capture.
  void Finish() {
    if (reader_.capture == nullptr) return;
    reader_.SkipLines(-1);
    const bool complete = !reader_.stream.bad() && reader_.Size() >= 0 &&
                          static_cast<long long>(read_.phdText.size()) == reader_.Size();
    if (complete) {
      reader_.capture = nullptr;
      read_.phdStatus = reader_.opened;
    } else {
      Drop();
    }
  }

 private:
  void Drop() {
    reader_.capture = nullptr;
    std::string().swap(read_.phdText);
  }
  FileReader& reader_;
  Sequence& read_;
};

// Whether the line begins with the keyword (a string literal, so its length
// is known here and no per-line strlen is needed).
template <std::size_t N>
bool BeginsWith(const Str& line, const char (&keyword)[N]) {
  return line.length >= static_cast<int>(N - 1) && std::memcmp(line.data, keyword, N - 1) == 0;
}

// What a character is to the word scanner: the end of the text (NUL), white
// space (as IsSpace sees it) or part of a word.  One table look-up tells
// which, so that the scan makes one test per character.
enum CharKind : unsigned char { kWordChar, kSpaceChar, kEndChar };

struct CharKinds {
  CharKind kind[256];
  constexpr CharKinds() : kind() {
    for (int c = 0; c < 256; ++c) kind[c] = (c == ' ' || (c >= '\t' && c <= '\r')) ? kSpaceChar : kWordChar;
    kind[0] = kEndChar;
  }
};

constexpr CharKinds kCharKinds;

inline CharKind KindOf(char c) { return kCharKinds.kind[static_cast<unsigned char>(c)]; }

// The words of a line, found in place: white space as IsSpace sees it
// separates them and the first NUL ends the text, as for the tokenizer.  The
// numbers are read where they stand and each step passes the rest of the word
// it reads, so that one scan looks at every character once; nothing is copied.
class LineWords {
 public:
  explicit LineWords(const char* text) : p_(text) {}

  // The next word, passed; null when the text has no more.
  const char* Next() {
    const char* word = Start();
    if (word != nullptr) Pass();
    return word;
  }
  // The leading integer of the next word as LeadingInt reads it (saturated at
  // the int range; a number beyond it is also noted, see OutOfRange), the
  // word passed.  False, value unchanged, when the text has no more words.
  bool Integer(long& value) {
    // The cursor is copied into a local, so that it stays in a register.
    const char* p = Start();
    if (p == nullptr) return false;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      number = number * 10 + (*p - '0');
      if (number > limit) {
        outOfRange_ = true;
        number = limit;
        break;
      }
    }
    value = static_cast<long>(negative ? -number : number);
    p_ = Passed(p);
    return true;
  }
  // The decimal of the next word (WordDecimal), the word passed.
  bool Decimal(double& value) {
    const char* word = Start();
    if (word == nullptr) return false;
    const char* p = word;
    value = WordDecimal(word, p);
    p_ = Passed(p);
    return true;
  }
  // Whether an integer word lay outside the int range.
  bool OutOfRange() const { return outOfRange_; }

 private:
  // The start of the next word (the cursor moved there); null at the end.
  const char* Start() {
    const char* p = p_;
    while (*p == ' ' || KindOf(*p) == kSpaceChar) ++p;
    p_ = p;
    return *p == '\0' ? nullptr : p;
  }
  // The end of the word that p stands in; most word characters lie above
  // the space, which one comparison tells.
  static const char* Passed(const char* p) {
    while (static_cast<unsigned char>(*p) > ' ' || KindOf(*p) == kWordChar) ++p;
    return p;
  }
  void Pass() { p_ = Passed(p_); }

  const char* p_;
  bool outOfRange_ = false;
};

// A number too large for its field: refused, as the analysis would overflow.
[[noreturn]] void NumberOutOfRange(const char* kind, const Str& path, int code) {
  std::cerr << "ERROR: number out of range in " << kind << " file " << path;
  throw code;
}

void ReportUnopenable(const Str& path) {
  std::cerr << "    Unable to open file " << path << " - skipping.\n";
}

// The ACE record from the read's stored position: padded bases up to "QA",
// the QA numbers, the DS line's PHD file name.
void ReadAceRecord(Files& files, Sequence& read) {
  std::ifstream& ace = files.aceRecords;
  if (!ace.is_open() || files.aceRecordsPath != files.aceFile) {
    if (ace.is_open()) ace.close();
    ace.clear();
    ace.open(files.aceFile.c_str(), std::ios::in | std::ios::binary);
    files.aceRecordsPath = ace.is_open() ? files.aceFile : std::string();
  }
  ace.clear();
  if (ace.is_open()) ace.seekg(read.aceRecordPosition);
  if (!ace.is_open() || !ace) throw std::runtime_error("unable to seek in ACE file " + files.aceFile);

  std::string padded;
  std::string word;
  bool foundQa = false;
  while (ace >> word) {
    if (word == "QA") {
      foundQa = true;
      break;
    }
    padded += word;
  }
  read.SetPaddedSequence(Str(padded));

  std::string rest;
  if (!foundQa || !std::getline(ace, rest)) {
    std::cerr << "Error reading QA line" << std::endl;
    throw 1;
  }
  std::istringstream numbers(rest);
  long qualityStart = 0, qualityEnd = 0, alignStart = 0, alignEnd = 0;
  if (!(numbers >> qualityStart >> qualityEnd >> alignStart >> alignEnd)) {
    std::cerr << "Error reading quality limits" << std::endl;
    throw 1;
  }
  if (qualityStart > 0 && qualityEnd > 0) {
    read.SetClipping(qualityStart > alignStart ? qualityStart : alignStart,
                     qualityEnd < alignEnd ? qualityEnd : alignEnd);
  } else {
    read.SetClipping(qualityStart, qualityEnd);
  }

  // The DS line follows the QA line; assemblers such as MIRA put a blank
  // line between them.
  std::string ds;
  bool dsOk = false;
  while (std::getline(ace, ds)) {
    if (ds.find_first_not_of(" \t\r\f\v") == std::string::npos) continue;
    dsOk = true;
    break;
  }
  std::istringstream dsWords(ds);
  dsOk = dsOk && (dsWords >> word) && word == "DS";
  bool nameOk = true;
  while (dsOk && dsWords >> word) {
    if (word != "PHD_FILE:") continue;
    if (dsWords >> word) {
      read.phdFileName = Str(word);
    } else {
      nameOk = false;
    }
    break;
  }
  if (!dsOk || !nameOk) {
    std::cerr << "ERROR: no DS line with a PHD file name for sequence " << read.name
              << " in ACE file " << files.aceFile << std::endl;
    throw 1;
  }
}

// The DNA section and the read tags of a PHD file that is open in the reader.
void ReadPhdFile(Files& files, Contig& contig, Sequence& read, const Str& path) {
  FileReader& reader = files.reader;
  Str& line = files.line;
  Str& token = files.token;
  Tokenizer& tokenizer = files.tokenizer;
  const long n = read.unpaddedLength;

  bool begun = false;
  while (reader.ReadLine(line)) {
    if (BeginsWith(line, "BEGIN_DNA")) {
      begun = true;
      break;
    }
  }
  if (!begun) {
    std::cerr << "ERROR: invalid PHD file " << path;
    throw kInvalidPhd;
  }
  // Something must follow the BEGIN_DNA line; an unterminated last line is
  // something, but no DNA line.
  const long before = reader.lineCount;
  if (!reader.ReadLine(line)) {
    std::cerr << "ERROR: invalid PHD file " << path;
    throw kInvalidPhd;
  }
  bool more = true;
  if (reader.lineCount == before) {
    more = false;
  } else if (!line.HasNonSpace()) {
    more = reader.ReadNonBlankLine(line);
  }

  long i = 1;
  const char* text = line.data;
  while (more && !(text[0] == 'E' && std::strncmp(text, "END_DNA", 7) == 0)) {
    if (i > n) {
      std::cerr << "ERROR: sequence in PHD file " << path << " is longer than in ACE file.";
      throw kInvalidPhd;
    }
    PhdRecord record;
    LineWords words(text);
    const char* base = words.Next();
    record.base = base != nullptr ? base[0] : '\0';
    if (base == nullptr || !words.Integer(record.quality) || !words.Integer(record.peakPosition)) {
      std::cerr << "ERROR: Missing data in PHD file " << path;
      throw kInvalidPhd;
    }
    if (words.OutOfRange()) NumberOutOfRange("PHD", path, kInvalidPhd);
    read.SetPhdBase(i, record);
    ++i;
    more = reader.ReadNonBlankText(line, text);
  }
  // A file that ends inside its DNA section was cut short: its tags would be
  // lost and a rewrite would put new ones among the bases.
  if (!more) {
    std::cerr << "ERROR: no END_DNA line in PHD file " << path;
    throw kInvalidPhd;
  }
  read.phdRead = true;

  // Read tags after the DNA section.
  Str source;
  while (reader.ReadLine(line)) {
    if (!BeginsWith(line, "BEGIN_TAG")) continue;
    if (!reader.ReadLine(line)) break;
    tokenizer.Rewind();
    tokenizer.NextWord(token);
    tokenizer.NextWord(token);
    files.currentTagType = token;
    if (!reader.ReadLine(source)) break;
    if (BeginsWith(source, "SOURCE: variSift")) {
      while (reader.ReadLine(line) && !BeginsWith(line, "END_TAG")) {
      }
      continue;
    }
    files.currentTagComment.Clear();
    bool positioned = false;
    long column = 0;
    long readPosition = 0;
    while (reader.ReadLine(line) && !BeginsWith(line, "END_TAG")) {
      if (BeginsWith(line, "UNPADDED_READ_POS:")) {
        tokenizer.Rewind();
        tokenizer.NextWord(token);
        tokenizer.NextWord(token);
        const long p = LeadingInt(token.data);
        const long q = read.complemented ? n - p + 1 : p;
        readPosition = p;
        if (q >= 1 && q <= n) {
          column = read.GetPaddedColumn(q);
          positioned = true;
        } else {
          std::cerr << "Warning: UNPADDED_READ_POS out of range in `" << path << "', line "
                    << reader.lineCount << "  - skipping this tag." << std::endl;
          positioned = false;
        }
      } else if (BeginsWith(line, "BEGIN_COMMENT")) {
        while (reader.ReadLine(line) && !BeginsWith(line, "END_COMMENT"))
          files.currentTagComment.Append(line);
      }
    }
    if (positioned && files.manualTags.count(std::string(files.currentTagType.data))) {
      ManualGenotype genotype;
      genotype.position = column;
      genotype.comment = files.currentTagComment;
      genotype.readPosition = readPosition;
      genotype.readName = Str(read.name);
      genotype.tagType = files.currentTagType;
      contig.manualGenotypes.Insert(genotype);
    }
  }
}

// The complement of an upper-case letter (A-T, C-G; others unchanged).
char ComplementBase(char c) {
  static const char kTable[] = "TBGDEFCHIJKLMNOPQRSAUVWXYZ";
  if (c >= 'A' && c <= 'Z') return kTable[c - 'A'];
  return c;
}

// The peak lines of a POLY file that is open in the reader, matched to the
// read's bases by peak position.
void ReadPolyFile(Files& files, Sequence& read, const Str& path) {
  FileReader& reader = files.reader;
  Str& line = files.line;
  const long n = read.unpaddedLength;

  // A file without a peak line (empty, blank lines only, or its header
  // line alone) holds no peaks at all: it is refused as an empty PHD file
  // is, not read as a read without secondary peaks.
  auto refuseWithoutPeaks = [&]() {
    std::cerr << "ERROR: invalid POLY file " << path;
    throw kInvalidPoly;
  };
  if (!reader.ReadNonBlankLine(line)) refuseWithoutPeaks();
  double factors[4] = {1.0, 1.0, 1.0, 1.0};
  {
    LineWords words(line.data);
    const char* word = words.Next();
    word = word != nullptr ? words.Next() : nullptr;
    const double d = word != nullptr ? LeadingDecimal(word) : 0.0;
    if (d != 0.0) {
      for (double& factor : factors) {
        word = words.Next();
        const double value = word != nullptr ? LeadingDecimal(word) : 0.0;
        factor = value / d;
        if (factor == 0.0) factor = 1.0;
      }
    }
  }

  // k walks the bases in read order; u is the base's contig index.
  long k = 1;
  auto contigIndex = [&](long walk) { return read.complemented ? n - walk + 1 : walk; };
  const PolyRecord empty;
  const char* text = nullptr;
  bool peakLine = reader.ReadNonBlankText(line, text);
  if (!peakLine) refuseWithoutPeaks();
  for (; peakLine && k <= n; peakLine = k <= n && reader.ReadNonBlankText(line, text)) {
    // Only the peak position is read before the line is matched to a base;
    // the rest of a line that belongs to no base is never looked at.
    LineWords words(text);
    long p = 0;
    const bool hasPeak = words.Next() != nullptr && words.Integer(p);
    if (words.OutOfRange()) NumberOutOfRange("POLY", path, kInvalidPoly);
    while (k <= n) {
      const long u = contigIndex(k);
      const long peak = read.GetPeakPosition(u);
      if (peak < p) {
        read.SetPolyPeak(u, empty);
        ++k;
        continue;
      }
      if (peak == p) {
        // Words 3 to 12: area, (unused), secondary base, its position and
        // area, (unused), the four channel amplitudes.
        long primaryArea = 0, secondaryPosition = 0, secondaryArea = 0;
        const char* secondaryWord = nullptr;
        double channels[4] = {0.0, 0.0, 0.0, 0.0};
        const bool complete = hasPeak && words.Integer(primaryArea) && words.Next() != nullptr &&
                              (secondaryWord = words.Next()) != nullptr && words.Integer(secondaryPosition) &&
                              words.Integer(secondaryArea) && words.Next() != nullptr && words.Decimal(channels[0]) &&
                              words.Decimal(channels[1]) && words.Decimal(channels[2]) && words.Decimal(channels[3]);
        if (!complete) {
          std::cerr << "ERROR: missing data in POLY file " << path;
          throw kInvalidPoly;
        }
        // Every number must fit its field: the scaled amplitudes feed sums and
        // products of the trace analysis.
        bool fits = !words.OutOfRange();
        long amplitudes[4];
        for (int c = 0; c < 4; ++c) {
          const double scaled = std::trunc(channels[c] * factors[c]);
          fits = fits && std::fabs(scaled) <= static_cast<double>(INT_MAX);
          amplitudes[c] = fits ? static_cast<long>(scaled) : 0;
        }
        if (!fits) NumberOutOfRange("POLY", path, kInvalidPoly);
        PolyRecord record;
        record.primaryArea = static_cast<float>(primaryArea);
        char secondary = secondaryWord[0];
        if (secondary >= 'a' && secondary <= 'z') secondary = static_cast<char>(secondary - 'a' + 'A');
        if (read.complemented) secondary = ComplementBase(secondary);
        record.secondaryBase = secondary;
        if (secondary != 'N') {
          record.secondaryPosition = secondaryPosition;
          record.secondaryArea = static_cast<float>(secondaryArea);
        }
        if (read.complemented) {
          record.amplitudeA = amplitudes[3];
          record.amplitudeC = amplitudes[2];
          record.amplitudeG = amplitudes[1];
          record.amplitudeT = amplitudes[0];
        } else {
          record.amplitudeA = amplitudes[0];
          record.amplitudeC = amplitudes[1];
          record.amplitudeG = amplitudes[2];
          record.amplitudeT = amplitudes[3];
        }
        read.SetPolyPeak(u, record);
        ++k;
      }
      break;  // the line is used, or lies before the current base's peak
    }
  }
  // The format lets a file leave lines out, but lines that end before the
  // read's last base most likely belong to a file cut short: the run goes
  // on, with a word about it.
  if (k <= n) {
    const long missing = n - k + 1;
    std::cerr << "Warning: POLY file " << path << " ends before the last base of its read: " << missing
              << (missing == 1 ? " base has" : " bases have") << " no line" << std::endl;
  }
  for (; k <= n; ++k) read.SetPolyPeak(contigIndex(k), empty);
}

void LoadSteps(Files& files, Contig& contig, Sequence& read, Str& path) {
  ReadAceRecord(files, read);
  read.AllocateBaseArrays();

  ReaderCloser closer(files.reader);
  path = files.phdDir;
  path.Append(read.phdFileName);
  // Only the streaming run without indel detection rewrites a PHD file
  // while its read is held (at the read's release).
  const Parameters* settings = files.parameters;
  const bool rewriteWhileHeld =
      files.updateFiles && settings != nullptr && settings->lowMemory && !settings->indelSearch;
  PhdTextCapture capture(files.reader, read, rewriteWhileHeld);
  if (!IsBareFileName(read.phdFileName.data) || !files.reader.Open(path)) {
    ReportUnopenable(path);
    read.valid = false;
    return;
  }
  if (files.verbosity > 1) std::cerr << "    Reading file " << path << std::endl;
  ReadPhdFile(files, contig, read, path);
  capture.Finish();
  closer.Close();

  path = files.polyDir;
  path.Append(read.name.c_str());
  path.Append(".poly");
  if (!files.reader.Open(path)) {
    ReportUnopenable(path);
    read.valid = false;
    return;
  }
  if (files.verbosity > 1) std::cerr << "    Reading file " << path << std::endl;
  ReadPolyFile(files, read, path);
}

}  // namespace

void Files::LoadSequence(Contig& contig, Sequence& read) {
  if (parameters != nullptr && parameters->verbosity > 1) {
    const std::size_t index = static_cast<std::size_t>(read.readIndex);
    const std::string& name =
        index < contig.readNames.names.size() ? contig.readNames.names[index] : read.name;
    std::cerr << "    Reading sequence " << name << " from ACE file" << std::endl;
  }
  // The ACE reader warned about a read whose RD record it never found.
  if (read.aceRecordPosition <= std::streampos(0)) {
    read.valid = false;
    return;
  }
  Str path;
  try {
    LoadSteps(*this, contig, read, path);
  } catch (const std::runtime_error&) {
    std::cerr << "While loading sequence " << read.name << ":" << std::endl;
    throw;
  } catch (int code) {
    if (code == kInvalidPhd) {
      std::cerr << "ERROR: invalid PHD file " << path << ", line " << reader.lineCount;
    } else if (code == kInvalidPoly) {
      std::cerr << "ERROR: invalid poly file " << path << ", line " << reader.lineCount;
    }
    if (reader.stream.is_open()) reader.stream.close();
    throw 1;
  }
}

}  // namespace Varisift
