#include "tools/fauxtrace/fauxtrace.h"

#include <signal.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <iostream>

#include "lib/file_reader.h"
#include "lib/temp_file.h"
#include "tools/fauxtrace/synthetic_trace.h"
#include "tools/fauxtrace/synthetic_trace_writer.h"

namespace Varisift {

namespace {

const char kUsage[] =
    "\n"
    "Usage:\n"
    "fauxtrace [filename] [arguments]\n"
    "\n"
    "  [filename]  is the file containing sequences in FASTA format.\n"
    "  [arguments] can be one or more of the following:\n"
    "     -q [number]  to set the quality value for the phd file\n"
    "     -r [string]  write a reference phd file; [string] is optional\n"
    "     -abi         write the chromat file in ABI format.\n"
    "\n"
    "fauxtrace -h (or --help)     print this help message\n"
    "fauxtrace -v (or --version)  print the version\n";

const int kMaxQuality = 59;

void PrintUsage() { std::cerr << kUsage << std::endl; }

void PrintVersion() {
  std::cerr << "\nfauxtrace Version 6.15 (" << __DATE__ << " " << __TIME__ << ")\n" << std::endl;
}

bool IsOneOf(const char* arg, const char* a, const char* b, const char* c) {
  return std::strcmp(arg, a) == 0 || std::strcmp(arg, b) == 0 || std::strcmp(arg, c) == 0;
}

// The arguments after the FASTA file, joined with blanks and split again at
// white space, so that one argument holding blanks gives several words.
std::vector<std::string> OptionWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 2; i < argc; ++i) {
    const char* p = argv[i];
    while (*p != '\0') {
      while (*p != '\0' && IsSpace(*p)) ++p;
      const char* start = p;
      while (*p != '\0' && !IsSpace(*p)) ++p;
      if (p > start) words.emplace_back(start, p);
    }
  }
  return words;
}

// One FASTA record waiting to be written.
struct Record {
  bool pending = false;
  Str name;
  int line = 0;  // line of its header, for messages
  Str sequence;
};

// Reads the FASTA file and writes its records; the exit status.
class FastaRun {
 public:
  FastaRun(const char* path, SyntheticTraceWriter& writer) : path_(path), writer_(writer) {}

  int Run() {
    if (!Open()) {
      std::cerr << "\nERROR: can not open file " << path_ << std::endl;
      return 1;
    }
    Str line;
    bool stop = false;
    // ReadLine also delivers a last line that lacks its line end.
    while (!stop && reader_.ReadLine(line)) {
      ++lineNumber_;
      if (!line.HasNonSpace()) continue;
      const char* p = line.data;
      while (IsSpace(*p)) ++p;
      if (*p == '>') {
        if (record_.pending) {
          if (writer_.reference) {
            stop = true;  // only the first record is the reference
            continue;
          }
          WritePending();
          record_.sequence.Clear();
        }
        ++p;
        while (IsSpace(*p)) ++p;
        const char* end = p;
        while (*end != '\0' && !IsSpace(*end)) ++end;
        record_.name.SetLeft(p, static_cast<int>(end - p));
        if (end == p) record_.name.Clear();
        record_.line = lineNumber_;
        record_.pending = true;
      } else {
        record_.sequence.Append(line);
      }
    }
    if (record_.pending) WritePending();
    reader_.stream.close();
    std::cout << std::endl;
    return failed_ ? 1 : 0;
  }

 private:
  bool Open() {
    // A directory opens as a stream but reads as nothing: refuse it here.
    struct stat st;
    if (stat(path_, &st) == 0 && S_ISDIR(st.st_mode)) return false;
    return reader_.Open(Str(path_));
  }

  void WritePending() {
    switch (writer_.WriteSequence(record_.name, record_.sequence)) {
      case SyntheticTraceWriter::Written:
        return;
      case SyntheticTraceWriter::BadName:
        std::cout.flush();
        std::cerr << "\nERROR: invalid sequence name \"" << record_.name << "\" in " << path_
                  << ", line " << record_.line
                  << " (a name must not be empty, \".\" or \"..\", nor hold '/' or a control character) - skipping."
                  << std::endl;
        break;
      case SyntheticTraceWriter::TooLong:
        std::cout.flush();
        std::cerr << "\nERROR: sequence " << record_.name << " in " << path_ << ", line "
                  << record_.line << " has more than " << SyntheticTrace::kMaxLetters
                  << " letters - skipping." << std::endl;
        break;
      case SyntheticTraceWriter::WriteFailed:
        break;  // the writer has named the file
    }
    failed_ = true;
  }

  const char* path_;
  SyntheticTraceWriter& writer_;
  FileReader reader_;
  Record record_;
  int lineNumber_ = 0;  // lines read so far
  bool failed_ = false;
};

}  // namespace

bool ParseFauxtraceOptions(const std::vector<std::string>& words, FauxtraceOptions& options) {
  for (std::vector<std::string>::size_type i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool hasNext = i + 1 < words.size();
    if (word == "-q") {
      const std::string value = hasNext ? words[++i] : std::string();
      Str text(value);
      if (!text.IsNumber()) {
        std::cerr << "\nERROR: invalid quality value " << value << "\n" << std::endl;
        return false;
      }
      const int q = LeadingInt(text.data);
      if (q < 0 || q > kMaxQuality) {
        std::cerr << "\nERROR: quality value must be from 0 to 59.\n" << std::endl;
        return false;
      }
      options.quality = text;
    } else if (word == "-r") {
      options.reference = true;
      if (hasNext && words[i + 1][0] != '-') {
        Str suffix(words[++i]);
        options.suffix = suffix.HasNonSpace() ? suffix : Str(".REF");
      }
    } else if (word == "-abi") {
      options.abif = true;
    } else {
      std::cerr << "\nERROR: invalid command line argument " << word << "\n" << std::endl;
      return false;
    }
  }
  return true;
}

int RunFauxtrace(int argc, char** argv) {
  // A write past the file-size limit fails and is reported like any other.
  signal(SIGXFSZ, SIG_IGN);
  // A stopped run leaves no half-written temporary file in the project and
  // still ends by the signal.
  Varisift::RemoveTempFilesOnSignals({SIGINT, SIGTERM, SIGHUP});
  if (argc < 2) {
    PrintUsage();
    return 1;
  }
  if (IsOneOf(argv[1], "-h", "-help", "--help")) {
    PrintUsage();
    return 0;
  }
  if (IsOneOf(argv[1], "-v", "-version", "--version")) {
    PrintVersion();
    return 0;
  }
  FauxtraceOptions options;
  if (!ParseFauxtraceOptions(OptionWords(argc, argv), options)) return 1;

  SyntheticTraceWriter writer(options.quality, options.suffix, options.reference, options.abif);
  FastaRun run(argv[1], writer);
  return run.Run();
}

}  // namespace Varisift
