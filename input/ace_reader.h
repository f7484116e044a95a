// The ACE reader: turns the project's ACE file into the assembly model one
// contig at a time.  ContigSpecs indexes the file once (one ContigSpec per CO
// line); ReadContig then builds each contig from its CO line to the end of the
// file: consensus, reference read, the reads the filter accepts (as unloaded
// shells that remember where their RD record stands) and the consensus tags
// of the types the run-control file names.  Every call opens and closes its
// own stream, so nothing is held open between calls.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace Varisift {

class Contig;
class Files;
class Parameters;
class StringPredicate;

// One contig found by the index pass.
struct ContigSpec {
  std::string name;          // contig name
  std::streamoff offset = 0; // byte offset of the CO line (64-bit)
  long line = 0;             // 1-based line number of the CO line
};

class AceReader {
 public:
  // Stores its arguments; opens nothing.  The filter stays the caller's.
  AceReader(const char* aceFile, const Parameters& parameters, Files& files,
            const StringPredicate* readFilter);

  // The index pass; the caller owns the result.
  std::vector<ContigSpec>* ContigSpecs();
  // The contig pass for one contig; the caller owns the result.
  Contig* ReadContig(const ContigSpec& spec);

 private:
  std::string path_;
  const Parameters& parameters_;
  Files& files_;
  const StringPredicate* readFilter_;
};

}  // namespace Varisift
