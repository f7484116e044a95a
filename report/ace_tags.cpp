// Consensus tags written back into the ACE file at the end of the run.
//
// The ACE file is copied through the file context's buffered reader and
// writer into a temporary file beside it, without the program's own tags of
// earlier runs; this run's tags of every reported contig are appended, and
// only a completely written copy replaces the file, after the PHD files.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "input/files.h"
#include "lib/file_replacement.h"
#include "model/consensus_tags.h"
#include "report/out_file.h"

namespace Varisift {

namespace {

bool IsBlank(const Str& line) { return !line.HasNonSpace(); }

// The closing line of a consensus tag: "}", also with trailing blanks or a
// carriage return.
bool IsTagEnd(const Str& line) {
  if (line.length == 0 || line.data[0] != '}') return false;
  for (int i = 1; i < line.length; ++i) {
    if (line.data[i] != ' ' && line.data[i] != '\t' && line.data[i] != '\r') return false;
  }
  return true;
}

// Whether the first word of a line is `word`.
bool FirstWordIs(const Str& line, const char* word) {
  int i = 0;
  while (i < line.length && IsSpace(line.data[i])) ++i;
  const int n = static_cast<int>(std::strlen(word));
  return line.length - i >= n && std::strncmp(line.data + i, word, static_cast<std::size_t>(n)) == 0 &&
         (i + n == line.length || IsSpace(line.data[i + n]));
}

// Whether a line opens a block of the ACE file: its first word is two
// characters and "{" ("CT{", "RT{", "WA{").
bool OpensBlock(const Str& line) {
  int i = 0;
  while (i < line.length && IsSpace(line.data[i])) ++i;
  return line.length - i >= 3 && line.data[i + 2] == '{' && !IsSpace(line.data[i]) && !IsSpace(line.data[i + 1]) &&
         (i + 3 == line.length || IsSpace(line.data[i + 3]));
}

// The source of a consensus tag, the third word of its header, is the
// program's name in any letter case.
bool SourceIsVarisift(const Str& header) {
  int i = 0;
  const int n = header.length;
  for (int word = 0; word < 2; ++word) {
    while (i < n && IsSpace(header.data[i])) ++i;
    while (i < n && !IsSpace(header.data[i])) ++i;
  }
  while (i < n && IsSpace(header.data[i])) ++i;
  for (const char* name = "VARISIFT"; *name != '\0'; ++name, ++i) {
    if (i >= n) return false;
    const char c = header.data[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != *name) return false;
  }
  return i == n || IsSpace(header.data[i]);
}

// A read's DS line, whatever field comes first: the reads' loader takes the
// PHD file name from every such line (assemblers such as MIRA begin it with
// "TEMPLATE:" rather than "CHROMAT_FILE:").
bool IsDsLine(const Str& line) { return line.BeginsWith("DS") && line.length > 2 && IsSpace(line.data[2]); }

// The word after "PHD_FILE:" of a DS line, when the line has that label.
void AddPhdFileName(const Str& line, std::vector<std::string>& names) {
  const char* label = std::strstr(line.data, "PHD_FILE:");
  if (label == nullptr) return;
  const char* const end = line.data + line.length;
  const char* start = label + 9;
  while (start < end && IsSpace(*start)) ++start;
  const char* stop = start;
  while (stop < end && !IsSpace(*stop)) ++stop;
  names.emplace_back(start, stop);
}

// Closes the shared reader's file whichever way the update leaves.
struct ReaderClose {
  FileReader& reader;
  ~ReaderClose() {
    if (reader.stream.is_open()) reader.stream.close();
    reader.stream.clear();
  }
};

}  // namespace

void Files::CopyAceWithoutOwnTags(OwnTags_t rule, std::vector<std::string>* phdNames) {
  // A tag of the program's own goes with every line up to its closing line:
  // its data lines and its comment.  Left unclosed, it ends before the next
  // "CT{" line or, outside its comment, before an empty line (the blank line
  // that ends every record of an ACE file) or a line that opens another block
  // (a read tag, the assembler's notes), so that it never takes the rest of
  // the file with it.  The empty line after it goes with it; the update
  // drops every empty line up to the next line of text.
  std::string pendingBlanks;
  bool keepEmpty = true;
  bool lineHeld = false;  // `line` holds a line read ahead, not yet handled
  while (lineHeld || reader.ReadLine(line)) {
    lineHeld = false;
    if (line.length == 0 && !keepEmpty) {
      if (rule == ClearRule) keepEmpty = true;
      continue;
    }
    keepEmpty = true;
    if (line.BeginsWith("CT{")) {
      if (!reader.ReadLine(token)) {
        tempWriter.Write(pendingBlanks.c_str());
        tempWriter.WriteLine("CT{");
        break;
      }
      if (rule == UpdateRule ? token.Contains(" variSift ") : SourceIsVarisift(token)) {
        bool inComment = false;  // between a "COMMENT{" and its "C}" line
        while (reader.ReadLine(line)) {
          if (IsTagEnd(line)) break;
          if (line.BeginsWith("CT{") || (!inComment && (IsBlank(line) || OpensBlock(line)))) {
            lineHeld = true;
            break;
          }
          if (inComment) {
            inComment = !FirstWordIs(line, "C}");
          } else {
            inComment = FirstWordIs(line, "COMMENT{");  // or a data line
          }
        }
        keepEmpty = false;
        continue;
      }
      tempWriter.Write(pendingBlanks.c_str());
      pendingBlanks.clear();
      tempWriter.WriteLine("CT{");
      tempWriter.WriteLine(token);
      continue;
    }
    if (rule == UpdateRule && IsBlank(line)) {
      pendingBlanks.append(line.data, static_cast<std::size_t>(line.length));
      pendingBlanks += '\n';
      continue;
    }
    tempWriter.Write(pendingBlanks.c_str());
    pendingBlanks.clear();
    tempWriter.WriteLine(line);
    if (phdNames != nullptr && IsDsLine(line)) AddPhdFileName(line, *phdNames);
  }
}

void Files::WriteConsensusTag(long start, long end) {
  std::string text = "\nCT{\n";
  text.append(currentTagContig.data, static_cast<std::size_t>(currentTagContig.length));
  text.append(currentTagType.data, static_cast<std::size_t>(currentTagType.length));
  text += " variSift " + std::to_string(start) + ' ' + std::to_string(end);
  text.append(currentTagDate.data, static_cast<std::size_t>(currentTagDate.length));
  if (currentTagComment.HasNonSpace()) {
    text += "\nCOMMENT{\n";
    text.append(currentTagComment.data, static_cast<std::size_t>(currentTagComment.length));
    text += "\nC}";
  }
  text += "\n}\n";
  tempWriter.WriteBytes(text.data(), static_cast<int>(text.size()));
}

void Files::UpdateAceFile(const std::vector<ContigConsensusTags>& records) {
  if (!updateFiles) {
    std::cerr << "Not updating the ACE file." << std::endl;
    return;
  }
  std::cerr << "Updating the ACE file " << aceFile << std::endl;
  currentTagDate = runDate.Format(" %y%M%D:%h%m%s");
  const bool polymorphismTags = tagType.length > 0 && tagType.data[0] == 'p';

  ReaderClose closeReader{reader};
  if (!reader.Open(Str(aceFile))) {
    std::cerr << "ERROR: cannot open the ACE file " << aceFile << std::endl;
    throw 1;
  }
  std::unique_ptr<FileReplacement> replacement(new FileReplacement(aceFile, TempStem()));
  replacement->ReadFrom(aceIndexed.known ? aceIndexed : reader.opened);
  if (!replacement->Create() || !tempWriter.Attach(replacement->TakeDescriptor())) {
    if (tempWriter.stream.is_open()) tempWriter.Close();
    std::cerr << "ERROR: cannot open file " << DirectoryOf(aceFile) << TempStem() << " for writing" << std::endl;
    throw 1;
  }

  // Blank lines wait until a line of text follows them, so none are left
  // before the new tags however the file ended.
  CopyAceWithoutOwnTags(UpdateRule, nullptr);
  tempWriter.TrimTrailingSpace();
  const bool readFailed = reader.stream.bad();

  for (const ContigConsensusTags& record : records) {
    currentTagContig.Set(record.contigName.c_str());
    for (const auto& entry : record.snpSites.sites) {
      const SnpSite& site = entry.second;
      if (!site.genotypeListed) continue;
      const long percent = PercentScore(site.score);
      if (polymorphismTags) {
        currentTagType.Set(" polymorphism");
      } else {
        currentTagType.Set(" variSiftRank");
        currentTagType.Append(static_cast<int>(Rank(percent, true)));
      }
      currentTagComment.Set(static_cast<int>(Rank(percent, false)));
      WriteConsensusTag(site.position + 1, site.position + 1);
    }
    currentTagType.Set(" repeat");
    for (const auto& entry : record.microsatellites.sites) {
      const RepeatSite& repeat = entry.second;
      currentTagComment.Set(static_cast<int>(repeat.unitLength));
      currentTagComment.Append("-mer");
      WriteConsensusTag(repeat.position + 1, repeat.end);
    }
    currentTagType.Set(" indelSite");
    currentTagComment.Clear();
    for (const indelLocResults& locus : record.indelLoci) {
      const std::string comment = std::to_string(locus.posn) + " Score: " + std::to_string(locus.score) +
                                  " Length: " + std::to_string(locus.indelLen);
      currentTagComment.Set(comment.c_str());
      WriteConsensusTag(locus.paddedPosn + 1, locus.paddedPosn + 1);
    }
  }

  reader.stream.close();
  tempWriter.Close();
  if (readFailed) {
    std::cerr << "ERROR: cannot read the ACE file " << aceFile << std::endl;
    throw 1;
  }
  // Put in place after the PHD files, when the run has succeeded.
  DeferReplacement(std::move(replacement), !tempWriter.Failed(), "cannot");
}

}  // namespace Varisift
