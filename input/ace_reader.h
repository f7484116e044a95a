// The ACE reader: turns the project's ACE file into the assembly model one
// contig at a time.  ContigSpecs indexes the file once (one ContigSpec per CO
// line); ReadContig then builds each contig from its CO line to the end of the
// file: consensus, reference read, the reads the filter accepts (as unloaded
// shells that remember where their RD record stands) and the consensus tags
// of the types the run-control file names.  Every call opens and closes its
// own stream, so nothing is held open between calls.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lib/parse_error.h"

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

// Makes the index pass over the ACE file at `path` and keeps nothing of it:
// throws the ParseError (the path, the line) that the pass throws, so that
// -clear, which has no index pass, refuses exactly the files a normal run
// refuses (a file cut short among them), before it writes anything.  A file
// that cannot be opened is left to the caller to report.
void CheckAceFile(const std::string& path);

// Ends the run over a syntax error of the ACE file: prints it in the words
// every pass over the file uses, then throws 1.
[[noreturn]] void EndRunOnAceError(const ParseError& error);

class AceReader {
 public:
  // Stores its arguments; opens nothing.  The filter stays the caller's.
  AceReader(const char* aceFile, const Parameters& parameters, Files& files,
            const StringPredicate* readFilter);

  // The index pass; the caller owns the result.  The file as it was before
  // the pass opened it is kept in the run's files (aceIndexed), so that the
  // rewrite of the ACE file is refused if another program saved it since.
  // A file that is cut short
  // (it ends short of what its AS, CO and RD lines announce, inside one of
  // those lines before its counts, or inside a block such as a tag) is
  // refused with a ParseError, as are an AS line without two counts and a
  // CO line without a name.
  std::vector<ContigSpec>* ContigSpecs();
  // The contig pass for one contig; the caller owns the result.
  Contig* ReadContig(const ContigSpec& entry);

 private:
  friend void CheckAceFile(const std::string& path);

  // Where the index pass found the consensus tag blocks, so that a contig
  // pass can go straight to its own tags after the contig's records instead
  // of reading the rest of the file for every contig.
  struct TagBlockAt {
    std::streamoff offset;  // the "CT{" line
    long line;              // its line number
  };
  struct TagBlockSpan {
    std::streamoff offset;  // the "CT{" line
    std::streamoff end;     // just past the block's last line
  };
  struct TagBlockFailure {
    std::streamoff offset;  // the "CT{" line of a malformed block
    std::string message;
    long line;              // the line where the block was found malformed
  };
  struct TagIndex {
    std::vector<TagBlockSpan> spans;                           // every block, file order
    std::map<std::string, std::vector<TagBlockAt> > byContig;  // by the header's contig name
    std::vector<TagBlockFailure> failures;                     // file order
  };

  // The index pass over the file open in `in` (at its start), which
  // `path` names in messages: fills `contigs` and `tags`, or throws.
  static void IndexPass(std::istream& in, const std::string& path, std::vector<ContigSpec>& contigs,
                        TagIndex& tags);

  // The tag blocks of the contig that stand at or after `from`, found
  // through the index; false when the index cannot stand in for reading on.
  bool FileIndexedTags(Contig& contig, std::ifstream& in, std::streamoff from);

  std::string path_;
  const Parameters& parameters_;
  Files& files_;
  const StringPredicate* readFilter_;
  bool tagIndex_ = false;  // the index pass has run
  TagIndex tags_;
};

}  // namespace Varisift
