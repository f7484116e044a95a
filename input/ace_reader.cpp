#include "input/ace_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/parse_error.h"
#include "lib/predicates.h"
#include "lib/str.h"
#include "model/contig.h"

namespace Varisift {

namespace {

// Words of one line, taken one after the other without copying the line.
class Words {
 public:
  explicit Words(const std::string& line) : line_(line), at_(0) {}

  bool Next(std::string& word) {
    const std::size_t n = line_.size();
    while (at_ < n && IsSpace(line_[at_])) ++at_;
    if (at_ >= n) {
      word.clear();
      return false;
    }
    const std::size_t start = at_;
    while (at_ < n && !IsSpace(line_[at_])) ++at_;
    word.assign(line_, start, at_ - start);
    return true;
  }

  // Appends every remaining word to out.
  void AppendAll(std::string& out) {
    std::string word;
    while (Next(word)) out += word;
  }

 private:
  const std::string& line_;
  std::size_t at_;
};

std::string FirstWord(const std::string& line) {
  Words words(line);
  std::string word;
  words.Next(word);
  return word;
}

// A whole word that is a decimal integer with an optional sign.  Positions
// beyond a quarter of a long's range are refused: no contig comes near them,
// and the column arithmetic (a read's start plus its length, a column less
// a start) must not overflow.
bool ParseLong(const std::string& word, long& value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0' || errno == ERANGE) return false;
  if (parsed > LONG_MAX / 4 || parsed < -(LONG_MAX / 4)) return false;
  value = parsed;
  return true;
}

// Follows an ACE file line by line through the index pass and tells whether
// the file holds all that it announces: a file cut short is refused rather
// than read as a smaller project.  A file is cut short when it ends
//  - inside its AS line, before its two counts, or before the last contig
//    its AS line counts;
//  - inside its last CO line, before the count of the contig's reads, or
//    among the reads that line counts;
//  - inside its last RD line, before the count of the read's bases, or
//    inside the read's bases (fewer than its RD line counts);
//  - inside a block that a line such as "CT{", "RT{" or "WA{" opens (two
//    letters and "{"), or inside the block's comment;
//  - inside its last line, a read's DS line left without its line end,
//    before the word after the PHD file's name (the name may be cut: the
//    read would lose its PHD file);
//  - inside the first word of a record or block, its last line left without
//    its line end holding a word of one or two letters alone ("C" or "CT"
//    of a "CT{" line, "D" of a DS line), outside a read's bases.
// The AS line must give two counts wherever the file ends.  Other counts that
// are missing or not numbers are not checked.  A read's bases are the words
// of the lines after its RD line up to its QA line (or the next CO or RD
// line), as for the loader.
//
// The lines of a block are passed over, whatever their first word (a tag's
// comment may begin with "CO" or "RD").  A block holds the line after its
// opening one (its header), then data lines and a comment from a "COMMENT{"
// line to a "C}" line, and ends with a "}" line.  A block without its "}"
// ends, as the tag copy ends a tag of the program's own, before a blank
// line outside its comment or where a new block opens.
class AceEndCheck {
 public:
  explicit AceEndCheck(const std::string& path) : path_(path) {}

  // `ended`: the line ends with a line end (the last line may not).
  void Line(const std::string& line, bool ended) {
    ++lines_;
    const std::size_t n = line.size();
    std::size_t at = 0;
    while (at < n && IsSpace(line[at])) ++at;
    if (at == n) {
      // A blank line ends a block that lacks its "}", but for one inside
      // its comment or for its header.
      if (block_ == kHeader) block_ = kBody;
      else if (block_ == kBody) block_ = kOutside;
      return;
    }
    const std::size_t wordStart = at;
    while (at < n && !IsSpace(line[at])) ++at;
    const std::size_t wordLength = at - wordStart;
    auto is = [&](const char* word, std::size_t length) {
      return wordLength == length && line.compare(wordStart, length, word) == 0;
    };
    // Two letters and "{" open a block (a tag, the assembler's notes).
    const bool opensBlock = wordLength == 3 && line[wordStart + 2] == '{';

    switch (block_) {
      case kOutside:
        break;
      case kHeader:  // the line after the opening one, whatever it holds
        block_ = is("}", 1) ? kOutside : kBody;
        return;
      case kBody:  // data lines, a comment, the closing line
        if (is("COMMENT{", 8)) block_ = kComment;
        else if (is("}", 1)) block_ = kOutside;
        else if (opensBlock) OpenBlock(line, wordStart);  // the block lacked its "}"
        return;
      case kComment:
        if (is("C}", 2)) block_ = kBody;
        return;
    }
    if (!begun_) {
      begun_ = true;
      last_ = kOther;
      if (!is("AS", 2)) return;  // the index pass refuses the file
      last_ = kAs;
      asLine_ = lines_;
      contigsGiven_ = Count(line, 1);
      asValid_ = contigsGiven_ >= 0 && Count(line, 2) >= 0;
      return;
    }
    if (!asValid_) throw ParseError("invalid `AS' line", path_, asLine_);

    if (opensBlock) {
      OpenBlock(line, wordStart);
      last_ = kOther;
    } else if (is("CO", 2)) {
      last_ = kCo;
      ++contigs_;
      contig_ = Word(line, 1);
      readsGiven_ = Count(line, 3);
      reads_ = 0;
      inBases_ = false;
    } else if (is("RD", 2)) {
      last_ = kRd;
      ++reads_;
      read_ = Word(line, 1);
      basesGiven_ = Count(line, 2);
      bases_ = 0;
      inBases_ = true;
    } else {
      last_ = kOther;
      if (!inBases_) {
        if (is("DS", 2)) {
          last_ = kDs;
          dsWhole_ = ended || NamesPhdFile(line);
        } else if (!ended && wordLength <= 2 && IsLetters(line, wordStart, wordLength)) {
          while (at < n && IsSpace(line[at])) ++at;
          if (at == n) {
            last_ = kCutWord;
            cutWord_.assign(line, wordStart, wordLength);
          }
        }
        return;
      }
      if (is("QA", 2)) {
        inBases_ = false;
        return;
      }
      bases_ += static_cast<long>(wordLength);
      for (; at < n; ++at)
        if (!IsSpace(line[at])) ++bases_;
    }
  }

  // At the end of the file: a ParseError naming the path and the last line
  // when the file ended short of what it announced.
  void AtEnd() const {
    std::string message;
    if (block_ != kOutside) {
      message = std::string("unexpected EOF in ") + (block_ == kComment ? "the comment of " : "") + "the `" +
                blockWord_ + "' block of line " + std::to_string(blockLine_);
    } else if (last_ == kAs && !asValid_) {
      message = "unexpected EOF in the `AS' line";
    } else if (last_ == kCo && readsGiven_ < 0) {
      message = "unexpected EOF in the `CO' line of contig `" + contig_ + "'";
    } else if (last_ == kRd && basesGiven_ < 0) {
      message = read_.empty() ? std::string("unexpected EOF in an `RD' line")
                              : "unexpected EOF in the `RD' line of read `" + read_ + "'";
    } else if (last_ == kDs && !dsWhole_) {
      message = "unexpected EOF in the `DS' line of read `" + read_ + "'";
    } else if (inBases_ && bases_ < basesGiven_) {
      message = "unexpected EOF in read `" + read_ + "' after " + std::to_string(bases_) + " of its " +
                std::to_string(basesGiven_) + " bases";
    } else if (reads_ < readsGiven_) {
      message = "unexpected EOF in contig `" + contig_ + "' after " + std::to_string(reads_) + " of its " +
                std::to_string(readsGiven_) + " reads";
    } else if (contigs_ < contigsGiven_) {
      message = "unexpected EOF after " + std::to_string(contigs_) + " of the " + std::to_string(contigsGiven_) +
                " contigs of the AS line";
    } else if (last_ == kCutWord) {
      message = "unexpected EOF in the `" + cutWord_ + "' line";
    } else {
      return;
    }
    throw ParseError(message, path_, lines_);
  }

 private:
  enum Record { kOther, kAs, kCo, kRd, kDs, kCutWord };  // what the last line with a word was
  enum Block { kOutside, kHeader, kBody, kComment };  // where in a block

  void OpenBlock(const std::string& line, std::size_t wordStart) {
    block_ = kHeader;
    blockWord_.assign(line, wordStart, 3);
    blockLine_ = lines_;
  }
  // Word `index` (from 0) of the line, or "" when the line has fewer.
  static std::string Word(const std::string& line, int index) {
    Words words(line);
    std::string word;
    for (int i = 0; i <= index; ++i)
      if (!words.Next(word)) break;
    return word;
  }
  static bool IsLetters(const std::string& line, std::size_t from, std::size_t length) {
    for (std::size_t i = from; i < from + length; ++i)
      if (!std::isalpha(static_cast<unsigned char>(line[i]))) return false;
    return true;
  }
  // Whether a DS line gives the word after "PHD_FILE:" (the name the
  // reads' loader takes) and a word after that one.
  static bool NamesPhdFile(const std::string& line) {
    Words words(line);
    std::string word;
    while (words.Next(word))
      if (word == "PHD_FILE:") return words.Next(word) && words.Next(word);
    return false;
  }
  // The count that word `index` of the line gives; -1 when the word is
  // missing, not a number or negative.
  static long Count(const std::string& line, int index) {
    long value = -1;
    return ParseLong(Word(line, index), value) && value >= 0 ? value : -1;
  }

  const std::string& path_;
  long lines_ = 0;
  bool begun_ = false;      // the first line with a word has been seen
  Record last_ = kOther;
  bool asValid_ = true;     // the AS line gives two counts
  long asLine_ = 0;
  long contigsGiven_ = -1;
  long contigs_ = 0;
  std::string contig_;      // the last contig's name
  long readsGiven_ = -1;
  long reads_ = 0;          // RD lines since the last CO line
  std::string read_;        // the last read's name
  long basesGiven_ = -1;
  long bases_ = 0;
  bool inBases_ = false;    // after an RD line, before its QA line
  bool dsWhole_ = false;    // the last DS line ends, or names a PHD file with a word after it
  std::string cutWord_;     // the word of a last line that may be a record's first word cut
  Block block_ = kOutside;
  std::string blockWord_;   // the open block's first word ("CT{")
  long blockLine_ = 0;      // and its line
};

// A line reader over the ACE stream that counts lines and byte offsets, so
// that the positions handed out are exact without asking the stream.  Given
// an end check, it shows it every line it reads.
class AceLines {
 public:
  AceLines(std::istream& in, std::streamoff offset, long lineNumber, AceEndCheck* check = nullptr)
      : in_(in), offset_(offset), lineNumber_(lineNumber), check_(check) {}

  bool Read(std::string& line) {
    if (!std::getline(in_, line)) return false;
    offset_ += static_cast<std::streamoff>(line.size());
    if (!in_.eof()) offset_ += 1;  // the line end
    ++lineNumber_;
    if (check_ != nullptr) check_->Line(line, !in_.eof());
    return true;
  }

  std::streamoff Offset() const { return offset_; }
  long LineNumber() const { return lineNumber_; }

 private:
  std::istream& in_;
  std::streamoff offset_;
  long lineNumber_;
  AceEndCheck* check_;
};

// Reads up to the first line with a word, which must begin with `keyword`.
void ReadFirstRecord(AceLines& lines, std::string& line, const std::string& keyword,
                     const std::string& path) {
  for (;;) {
    if (!lines.Read(line)) throw ParseError("unexpected EOF", path, lines.LineNumber());
    const std::string first = FirstWord(line);
    if (first.empty()) continue;
    if (first != keyword)
      throw ParseError("expecting `" + keyword + "' line", path, lines.LineNumber());
    return;
  }
}

// One consensus tag block as read.
struct TagBlock {
  std::string contig;
  std::string type;
  long start = 0;  // 1-based padded positions as written
  long end = 0;
  std::string comment;
};

enum BlockStatus { kBlockOk, kEofAfterOpen, kInvalidBlock, kEofInBlock };

const char* BlockMessage(BlockStatus status) {
  switch (status) {
    case kEofAfterOpen: return "unexpected EOF after `CT{'";
    case kInvalidBlock: return "invalid CT block";
    default: return "unexpected EOF in CT block.";
  }
}

// Reads the rest of a tag block whose "CT{" line has just been read: the
// header, then either a comment up to its "C}" line or one line without
// meaning (normally the closing "}").  `consumed` sees every line read.
BlockStatus ReadTagBlock(AceLines& lines, std::string& line, TagBlock& block,
                         const std::function<void(std::streamoff, const std::string&)>& consumed) {
  std::streamoff at = lines.Offset();
  if (!lines.Read(line)) return kEofAfterOpen;
  if (consumed) consumed(at, line);
  Words header(line);
  std::string source, startWord, endWord;
  if (!header.Next(block.contig) || !header.Next(block.type) || !header.Next(source) ||
      !header.Next(startWord) || !header.Next(endWord) || !ParseLong(startWord, block.start) ||
      !ParseLong(endWord, block.end))
    return kInvalidBlock;
  at = lines.Offset();
  if (!lines.Read(line)) return kEofInBlock;
  if (consumed) consumed(at, line);
  block.comment.clear();
  if (FirstWord(line) == "COMMENT{") {
    for (;;) {
      at = lines.Offset();
      if (!lines.Read(line)) break;
      if (consumed) consumed(at, line);
      if (FirstWord(line) == "C}") break;
      block.comment += line;
      block.comment += '\n';
    }
  }
  return kBlockOk;
}

// Files a tag block of the contig into the sets the run-control file names.
void FileTag(Contig& contig, const TagBlock& block, const Files& files) {
  ManualSite site;
  site.position = block.start - 1;
  site.end = block.end - 1;
  site.comment = Str(block.comment);
  site.tagType = Str(block.type);
  if (files.verifiedTags.count(block.type)) contig.verifiedSites.Insert(site);
  // A column tag replaces an earlier one at the same start.
  MarkedSites<ManualSite>* replacing[2] = {nullptr, nullptr};
  if (files.columnTags.count(block.type)) replacing[0] = &contig.manualSites;
  if (files.columnIndelTags.count(block.type)) replacing[1] = &contig.manualIndelSites;
  for (MarkedSites<ManualSite>* sites : replacing) {
    if (sites == nullptr) continue;
    MarkedSites<ManualSite>::Map::iterator old = sites->sites.find(site.position);
    if (old != sites->sites.end()) sites->sites.erase(old);
    sites->Insert(site);
  }
}

}  // namespace

void CheckAceFile(const std::string& path) {
  // A directory opens as a stream but is no file: the caller's reader
  // refuses to open it and reports it.
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
  std::ifstream in(path.c_str(), std::ios::in | std::ios::binary);
  if (!in) return;
  std::vector<ContigSpec> contigs;
  AceReader::TagIndex tags;
  AceReader::IndexPass(in, path, contigs, tags);
}

void EndRunOnAceError(const ParseError& error) {
  std::cerr << "Error while reading the ace file:" << error.what() << std::endl;
  throw 1;
}

AceReader::AceReader(const char* aceFile, const Parameters& parameters, Files& files,
                     const StringPredicate* readFilter)
    : path_(aceFile), parameters_(parameters), files_(files), readFilter_(readFilter) {}

std::vector<ContigSpec>* AceReader::ContigSpecs() {
  // Taken before the open: a file saved in between is then seen as changed.
  files_.aceIndexed = FileStatus::Of(path_.c_str());
  std::ifstream in(path_.c_str(), std::ios::in | std::ios::binary);
  if (!in) {
    std::cerr << "ERROR: can not open the ACE file " << path_;
    throw 1;
  }
  std::cerr << "Reading the ACE file " << path_ << std::endl;
  tagIndex_ = false;
  tags_ = TagIndex();
  std::unique_ptr<std::vector<ContigSpec> > contigIndex(new std::vector<ContigSpec>);
  IndexPass(in, path_, *contigIndex, tags_);
  tagIndex_ = true;
  return contigIndex.release();
}

void AceReader::IndexPass(std::istream& in, const std::string& path, std::vector<ContigSpec>& contigs,
                          TagIndex& tags) {
  AceEndCheck endCheck(path);
  AceLines lines(in, 0, 0, &endCheck);
  std::string line;
  ReadFirstRecord(lines, line, "AS", path);

  // Every line whose first word is "CO" is a contig, also one inside a tag
  // block; a missing name ends the pass.
  auto takeContig = [&](std::streamoff at, const std::string& text, long lineNumber) {
    Words words(text);
    std::string word;
    if (!words.Next(word) || word != "CO") return;
    ContigSpec entry;
    if (!words.Next(entry.name)) throw ParseError("invalid `CO' line", "", 0);
    entry.offset = at;
    entry.line = lineNumber;
    contigs.push_back(entry);
  };
  const std::function<void(std::streamoff, const std::string&)> consumed =
      [&](std::streamoff at, const std::string& text) { takeContig(at, text, lines.LineNumber()); };

  TagBlock block;
  for (;;) {
    const std::streamoff start = lines.Offset();
    if (!lines.Read(line)) break;
    if (FirstWord(line) != "CT{") {
      takeContig(start, line, lines.LineNumber());
      continue;
    }
    // A tag block, read as the contig pass reads it once it is past its
    // contig's records.
    const long blockLine = lines.LineNumber();
    const BlockStatus status = ReadTagBlock(lines, line, block, consumed);
    tags.spans.push_back(TagBlockSpan{start, lines.Offset()});
    if (status == kBlockOk) {
      tags.byContig[block.contig].push_back(TagBlockAt{start, blockLine});
    } else {
      tags.failures.push_back(TagBlockFailure{start, BlockMessage(status), lines.LineNumber()});
    }
  }
  endCheck.AtEnd();
}

bool AceReader::FileIndexedTags(Contig& contig, std::ifstream& in, std::streamoff from) {
  if (!tagIndex_) return false;
  // The index read the file as one run of tag blocks; it stands in for
  // reading on from `from` unless `from` lies inside one of its blocks.
  std::vector<TagBlockSpan>::const_iterator span = std::upper_bound(
      tags_.spans.begin(), tags_.spans.end(), from,
      [](std::streamoff at, const TagBlockSpan& s) { return at < s.offset; });
  if (span != tags_.spans.begin() && from < std::prev(span)->end) return false;

  std::streamoff failureAt = -1;
  std::vector<TagBlockFailure>::const_iterator failure = std::lower_bound(
      tags_.failures.begin(), tags_.failures.end(), from,
      [](const TagBlockFailure& f, std::streamoff at) { return f.offset < at; });
  if (failure != tags_.failures.end()) failureAt = failure->offset;

  std::map<std::string, std::vector<TagBlockAt> >::const_iterator own =
      tags_.byContig.find(contig.consensus.name);
  if (own != tags_.byContig.end()) {
    std::string line;
    TagBlock block;
    for (const TagBlockAt& at : own->second) {
      if (at.offset < from) continue;
      if (failureAt >= 0 && at.offset > failureAt) break;
      in.clear();
      in.seekg(at.offset);
      AceLines lines(in, at.offset, at.line - 1);
      if (!in || !lines.Read(line) || ReadTagBlock(lines, line, block, nullptr) != kBlockOk)
        throw ParseError("invalid CT block", path_, at.line);  // the file changed
      FileTag(contig, block, files_);
    }
  }
  if (failure != tags_.failures.end()) throw ParseError(failure->message, path_, failure->line);
  return true;
}

Contig* AceReader::ReadContig(const ContigSpec& entry) {
  const std::string refId = parameters_.refId;
  std::ifstream in(path_.c_str(), std::ios::in | std::ios::binary);
  if (!in) {
    std::cerr << "ERROR: can not open the ACE file " << path_;
    throw 1;
  }
  std::cerr << "Reading contig `" << entry.name << "'" << std::endl;
  in.seekg(entry.offset);
  if (!in) {
    std::cerr << "ERROR: cannot seek in ACE file " << path_;
    throw 1;
  }

  AceLines lines(in, entry.offset, entry.line - 1);
  std::string line;
  std::string word;
  ReadFirstRecord(lines, line, "CO", path_);

  std::unique_ptr<Contig> contig(new Contig(&parameters_));
  std::string contigName;
  {
    Words words(line);
    words.Next(word);
    if (!words.Next(contigName)) throw ParseError("invalid `CO' line", path_, lines.LineNumber());
  }
  contig->consensus.SetName(contigName, 0, false);

  // The consensus: every word up to the first line without one.
  std::string padded;
  while (lines.Read(line)) {
    Words words(line);
    if (!words.Next(word)) break;
    padded += word;
    words.AppendAll(padded);
  }
  contig->SetConsensus(padded);

  std::vector<bool> positioned;  // by read index: its RD record was found
  // The reads of each name in AF order, and how many of them have had their
  // RD record: the k-th RD record of a name belongs to the k-th read of that
  // name, so a name that occurs twice loads each read from its own record.
  std::map<std::string, std::pair<std::vector<Sequence*>, std::size_t> > byName;
  bool laterContig = false;  // a later CO line has been met
  TagBlock block;
  for (;;) {
    const std::streamoff start = lines.Offset();
    if (!lines.Read(line)) break;
    Words words(line);
    if (!words.Next(word)) continue;

    if (word == "CO") {
      laterContig = true;
      // Past the contig's own records only tag blocks matter.
      if (FileIndexedTags(*contig, in, start)) break;
      continue;
    }

    if (word == "AF") {
      if (laterContig) continue;
      std::string name;
      std::string direction;
      std::string startWord;
      long padStart = 0;
      if (!words.Next(name) || !words.Next(direction) || !words.Next(startWord) ||
          !ParseLong(startWord, padStart))
        throw ParseError("invalid `AF' line", path_, lines.LineNumber());
      padStart -= 1;
      bool complemented;
      switch (direction[0]) {
        case 'U': case 'u': complemented = false; break;
        case 'C': case 'c': complemented = true; break;
        default: throw ParseError("invalid `AF' line", path_, lines.LineNumber());
      }
      if (!refId.empty() && contig->reference.name.empty() &&
          name.find(refId) != std::string::npos) {
        if (parameters_.referenceMode != 0) {
          if (complemented && parameters_.indelSearch) {
            std::cerr << "Complemented reference sequences are not currently supported with "
                         "indel detection."
                      << std::endl;
            throw 1;
          }
          std::cerr << "Using sequence " << name << " as reference sequence." << std::endl;
        } else {
          std::cerr << "Warning: skipping reference sequence " << name << std::endl;
        }
        contig->reference.SetName(name, padStart, complemented);
        continue;
      }
      if (readFilter_ != nullptr && !(*readFilter_)(name)) continue;
      const long index = contig->readNames.Append(name);
      std::unique_ptr<Sequence> read(new Sequence(&parameters_));
      read->SetName(Str(name), padStart, complemented, &files_);
      read->readIndex = index;
      if (parameters_.verbosity > 2)
        std::cerr << "Adding sequence " << name << " to contig " << contigName << std::endl;
      contig->readsByName.insert(std::make_pair(name, read.get()));
      byName[name].first.push_back(read.get());
      contig->PushBack(read);
      positioned.push_back(false);
      continue;
    }

    if (word == "RD") {
      if (laterContig) continue;
      std::string name;
      if (!words.Next(name)) throw ParseError("invalid `RD' line", path_, lines.LineNumber());
      if (!contig->reference.name.empty() && name == contig->reference.name) {
        std::string bases;
        while (lines.Read(line)) {
          Words baseWords(line);
          if (!baseWords.Next(word)) continue;
          if (word == "QA") break;
          bases += word;
          baseWords.AppendAll(bases);
        }
        contig->reference.SetSequence(bases);
        continue;
      }
      std::map<std::string, std::pair<std::vector<Sequence*>, std::size_t> >::iterator reads =
          byName.find(name);
      if (reads != byName.end() && reads->second.second < reads->second.first.size()) {
        Sequence* read = reads->second.first[reads->second.second++];
        read->aceRecordPosition = std::streampos(lines.Offset());
        positioned[static_cast<std::size_t>(read->readIndex)] = true;
      }
      continue;
    }

    if (word == "CT{") {
      const BlockStatus status = ReadTagBlock(lines, line, block, nullptr);
      if (status != kBlockOk) throw ParseError(BlockMessage(status), path_, lines.LineNumber());
      if (block.contig == contigName) FileTag(*contig, block, files_);
      continue;
    }
  }

  // A read whose RD record never came (an AF line without RD, or more AF
  // lines of a name than RD records) has nothing to load: it stays out of
  // the analysis.
  for (Sequence* read : *contig) {
    if (positioned[static_cast<std::size_t>(read->readIndex)]) continue;
    std::cerr << "Warning: no RD record found for sequence " << read->name << " in contig "
              << contigName << " - skipping." << std::endl;
    read->valid = false;
  }

  if (parameters_.referenceMode != 0 && contig->reference.name.empty())
    std::cerr << "Warning: ref sequence requested, but no sequence containing `" << refId
              << "' found" << std::endl;
  if (parameters_.verbosity > 1)
    std::cerr << "\ncontig " << contigName << "\n  verified tags: " << contig->verifiedSites.size()
              << "\n  manual tags:   " << contig->manualSites.size()
              << "\n  manualindel tags: " << contig->manualIndelSites.size();
  return contig.release();
}

}  // namespace Varisift
