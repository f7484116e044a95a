// Read tags written back into the reads' PHD files.
//
// A read's PHD file is copied without the program's own tags of earlier runs
// into a temporary file beside it, the read's new tags are added before the
// END_SEQUENCE line of its first record (what stands behind that line is
// filtered too and stays there), and only a completely written copy
// replaces the file, once the whole run has succeeded.  A further record
// (from its BEGIN_SEQUENCE line on) is copied byte for byte.

#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/file_replacement.h"
#include "model/contig.h"
#include "model/sequence.h"

namespace Varisift {

namespace {

// The n-th (from 0) whitespace-separated word of a line, "" when it has fewer.
std::string Word(const std::string& line, int n) {
  const char* const blanks = " \t\r\n\v\f";
  std::string::size_type start = line.find_first_not_of(blanks);
  while (start != std::string::npos) {
    std::string::size_type stop = line.find_first_of(blanks, start);
    if (n-- == 0) return line.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    if (stop == std::string::npos) break;
    start = line.find_first_not_of(blanks, stop);
  }
  return std::string();
}

// Reads a text held in memory as a stream.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(std::string& text) {
    char* begin = &text[0];
    setg(begin, begin, begin + text.size());
  }
};

template <class T>
bool InBounds(const OffsetVec<T>& v, long i) {
  return i >= v.Lo() && i <= v.Hi();
}

// Type and comment of the read's genotype tag at the query cursor; false
// for a class that has no tag.
bool SetGenotypeTag(Files& files, const Sequence& read) {
  if (!InBounds(read.genotypes, read.cursorIndex)) return false;
  char c1 = 'N', c2 = 'N';
  read.GetBases(c1, c2);
  Str& type = files.currentTagType;
  Str& comment = files.currentTagComment;
  comment.Clear();
  switch (read.genotypes[read.cursorIndex]) {
    case Sequence::HomozygousFirst:
      type.Set("homozygote");
      type.Append(c1);
      type.Append(c1);
      return true;
    case Sequence::HomozygousSecond:
      type.Set("homozygote");
      type.Append(c2);
      type.Append(c2);
      comment.Set("minor allele");
      return true;
    case Sequence::Heterozygous: {
      const long q = read.GetQualityPercent();
      if (files.tagType.length > 0 && files.tagType.data[0] == 'r') {
        type.Set("variSiftRank");
        type.Append(static_cast<int>(files.Rank(q, true)));
        comment.Set("genotype ");
        comment.Append(c1);
        comment.Append(c2);
      } else {
        type.Set("heterozygote");
        type.Append(c1);
        type.Append(c2);
        comment.Set(static_cast<int>(files.Rank(q, false)));
      }
      return true;
    }
    case Sequence::ChangedToFirst:
      type.Set("changedGenotype");
      comment.Set("homozygote");
      comment.Append(c1);
      comment.Append(c1);
      return true;
    case Sequence::ChangedToSecond:
      type.Set("changedGenotype");
      comment.Set("homozygote");
      comment.Append(c2);
      comment.Append(c2);
      comment.Append("  minor allele");
      return true;
  }
  return false;
}

// Type and comment of the read's tag at an indel locus; false for code 'X'.
bool SetIndelTag(Files& files, const indelGtResults& result) {
  Str& type = files.currentTagType;
  Str& comment = files.currentTagComment;
  comment.Clear();
  const char* sign = nullptr;
  switch (result.code) {
    case 'H': type.Set("heterozygoteIndel"); sign = " +- Score: "; break;
    case 'L': type.Set("homozygoteIndel"); sign = " ++ Score: "; break;
    case 'S': type.Set("homozygoteIndel"); sign = " -- Score: "; break;
    case 'x': type.Set("heterozygoteIndel"); break;
    case 'w': type.Set("homozygoteIndel"); break;
    case 'X': return false;
    default: type.Set("NN"); return true;
  }
  std::string text = std::to_string(result.posn);
  if (sign != nullptr) {
    text += sign + std::to_string(result.score) + " Length: " + std::to_string(result.indelLen);
  }
  comment.Set(text.c_str());
  return true;
}

// Every tag of a read, after its old text: genotypes at the SNP sites it
// covers, its indel genotypes, the manual indel tags on it and the data tags
// outside its clip range; an invalid read gets one data tag over all of it.
void WriteReadTags(Files& files, Contig& contig, Sequence& read, std::ostream& out) {
  const long length = read.unpaddedLength;
  if (!read.valid) {
    files.currentTagType.Set("dataNeeded");
    files.currentTagComment.Clear();
    files.WriteReadTag(out, 1, length);
    return;
  }
  // Only the sites and tags inside the read's columns are visited.
  const long first = read.paddedStart;
  const long last = read.paddedStart + read.paddedLength;
  auto& sites = contig.snpSites.sites;
  for (auto it = sites.lower_bound(first); it != sites.end() && it->first <= last; ++it) {
    if (!read.IsCoveredBase(it->first)) continue;
    if (SetGenotypeTag(files, read)) {
      const long position = read.GetCursorReadPosition();
      files.WriteReadTag(out, position, position);
    }
  }

  files.currentTagComment.Clear();
  const Str readName(read.name);
  for (const auto& locus : contig.indelGenotypes) {
    auto found = locus.second.find(readName);
    if (found == locus.second.end()) continue;
    if (SetIndelTag(files, found->second)) {
      files.WriteReadTag(out, found->second.readPosn, found->second.readPosn);
    }
  }

  files.currentTagComment.Clear();
  auto& manual = contig.manualIndelSites.sites;
  for (auto it = manual.lower_bound(first); it != manual.end() && it->first <= last; ++it) {
    if (read.IsNearSite(it->first)) {
      files.currentTagType.Set(files.indelHetTag.c_str());
    } else if (read.IsCoveredBase(it->first)) {
      files.currentTagType.Set(it->second.tagType);
    } else {
      continue;
    }
    const long position = read.GetCursorReadPosition();
    files.WriteReadTag(out, position, position);
  }

  files.currentTagType.Set("dataNeeded");
  files.currentTagComment.Clear();
  const long clipStart = read.GetClipStart();
  const long clipEnd = read.GetClipEnd();
  if (clipStart - 1 >= 2) files.WriteReadTag(out, 1, clipStart - 1);
  if (clipEnd + 1 >= 2 && clipEnd + 1 <= length && !read.indelHet) {
    files.WriteReadTag(out, clipEnd + 1, length);
  }
}

// The text of one read tag block from the current-tag fields.
std::string ReadTagText(const Files& files, long start, long end) {
  std::string text = "\nBEGIN_TAG\nTYPE: ";
  text.append(files.currentTagType.data, static_cast<std::size_t>(files.currentTagType.length));
  text += "\nSOURCE: variSift\nUNPADDED_READ_POS: ";
  text += std::to_string(start) + ' ' + std::to_string(end);
  text.append(files.currentTagDate.data, static_cast<std::size_t>(files.currentTagDate.length));
  text += '\n';
  if (files.currentTagComment.HasNonSpace()) {
    text += "BEGIN_COMMENT\n";
    text.append(files.currentTagComment.data, static_cast<std::size_t>(files.currentTagComment.length));
    text += "\nEND_COMMENT\n";
  }
  text += "END_TAG\n";
  return text;
}

}  // namespace

void Sequence::UpdatePhdFile() {
  if (files != nullptr && contig != nullptr) files->UpdatePhdFile(*contig, *this);
}

void Files::WriteReadTag(std::ostream& out, long start, long end) { out << ReadTagText(*this, start, end); }

void Files::WriteReadTagToWriter(long start, long end) {
  const std::string text = ReadTagText(*this, start, end);
  tempWriter.WriteBytes(text.data(), static_cast<int>(text.size()));
}

Files::PhdCopy Files::CopyPhdWithoutOwnTags(std::istream& in, std::ostream& out, OwnTags_t rule) {
  PhdCopy copy;
  std::string line;
  while (std::getline(in, line)) {
    ++copy.lines;
    out << line << '\n';
    const std::string first = Word(line, 0);
    if (first == "BEGIN_DNA") copy.begun = true;
    if (first == "END_DNA") {
      copy.ended = copy.begun;
      break;
    }
  }

  // After the bases, up to the next record's BEGIN_SEQUENCE line: empty
  // lines wait until a line follows them, and then stand as one.  The
  // END_SEQUENCE line is dropped (the caller writes it after the new tags);
  // what stands behind it, usually tags too, is filtered the same way and
  // kept for the caller to write behind it (a further END_SEQUENCE line is
  // dropped).  A tag block ends at its END_TAG line or, left unclosed,
  // before the next BEGIN_TAG, END_SEQUENCE or BEGIN_SEQUENCE line, so that
  // it never takes the rest of the file with it.
  std::ostringstream trailer;
  std::ostream* to = &out;
  bool pendingEmpty = false;
  bool lineHeld = false;  // `line` holds a line read ahead, not yet handled
  while (lineHeld || std::getline(in, line)) {
    if (!lineHeld) ++copy.lines;
    lineHeld = false;
    const std::string first = Word(line, 0);
    if (first.empty()) {
      pendingEmpty = true;
      continue;
    }
    if (first == "BEGIN_SEQUENCE") {
      if (pendingEmpty) copy.nextRecord = "\n";
      copy.nextRecord += line;
      if (!in.eof()) copy.nextRecord += '\n';  // the line had its line end
      break;
    }
    if (first == "END_SEQUENCE") {
      pendingEmpty = false;
      to = &trailer;
      continue;
    }
    std::string text = line + '\n';
    if (first == "BEGIN_TAG") {
      if (rule == ClearRule) text = "BEGIN_TAG\n";
      bool own = false;
      int index = 0;  // of the line in the block; BEGIN_TAG is 0, the source line 2
      while (std::getline(in, line)) {
        ++copy.lines;
        ++index;
        const std::string word = Word(line, 0);
        if (word == "BEGIN_TAG" || word == "END_SEQUENCE" || word == "BEGIN_SEQUENCE") {
          lineHeld = true;
          break;
        }
        text += line;
        text += '\n';
        if (rule == UpdateRule ? word == "SOURCE:" && Word(line, 1) == "variSift"
                               : index == 2 && line.compare(0, 16, "SOURCE: variSift") == 0) {
          own = true;
        }
        if (word == "END_TAG") break;
      }
      // -clear forgets the empty lines before a dropped tag and puts one
      // before every tag it keeps.
      if (rule == ClearRule) pendingEmpty = !own;
      if (own) continue;
    }
    if (pendingEmpty) *to << '\n';
    pendingEmpty = false;
    *to << text;
  }
  copy.trailer = trailer.str();
  return copy;
}

void Files::RequireCompletePhd(const PhdCopy& copy, const std::string& path) const {
  if (copy.ended) return;
  // The loader's words for the same defects.
  if (copy.begun) {
    std::cerr << "ERROR: no END_DNA line in PHD file " << path;
  } else {
    std::cerr << "ERROR: invalid PHD file " << path;
  }
  std::cerr << "ERROR: invalid PHD file " << path << ", line " << copy.lines << std::endl;
  throw 1;
}

void Files::UpdatePhdFile(Contig& contig, Sequence& read) {
  if (!updateFiles || !read.phdRead) return;
  currentTagDate = runDate.Format("\nDATE: %M/%D/%y %h:%m:%s");

  Str path = phdDir;
  path.Append(read.phdFileName);
  // The file's bytes as read at load when the read still holds them, else
  // the file itself.
  std::string text;
  text.swap(read.phdText);
  TextBuffer held(text);
  std::ifstream file;
  FileStatus original = read.phdStatus;
  if (text.empty()) {
    // Taken before the open, so that a save in between counts as a change.
    original = FileStatus::Of(path.data);
    file.open(path.data, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
      std::cerr << "Could not open file `" << path << "' for reading" << std::endl;
      throw std::exception();
    }
  }
  std::istream in(text.empty() ? static_cast<std::streambuf*>(file.rdbuf()) : &held);
  std::unique_ptr<FileReplacement> replacement(new FileReplacement(path.data, TempStem()));
  replacement->ReadFrom(original);
  DescriptorStream out;
  if (replacement->Create()) out.Attach(replacement->TakeDescriptor());
  if (!out.is_open()) {
    std::cerr << "Could not open file `" << DirectoryOf(path.data) << TempStem() << "' for writing" << std::endl;
    throw std::exception();
  }
  if (verbosity > 1) std::cerr << "    Updating the file " << path << std::endl;

  const PhdCopy copy = CopyPhdWithoutOwnTags(in, out);
  RequireCompletePhd(copy, path.data);
  WriteReadTags(*this, contig, read, out);
  const bool written = EndPhdCopy(in, out, path.data, copy);
  DeferReplacement(std::move(replacement), written, "can not");
  phdFilesUpdated = true;
}

bool Files::EndPhdCopy(std::istream& in, DescriptorStream& out, const std::string& path, const PhdCopy& copy) {
  out << "\nEND_SEQUENCE\n" << copy.trailer << copy.nextRecord;
  if (!in.bad() && in.peek() != std::char_traits<char>::eof()) out << in.rdbuf();
  const bool readFailed = in.bad();
  out.close();
  if (readFailed) {
    std::cerr << "ERROR: can not read file " << path << std::endl;
    throw 1;
  }
  return !out.fail();
}

}  // namespace Varisift
