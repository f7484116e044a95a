// The file context of one varisift run: the resolved project directories, the
// ACE file in use, the report destination, the navigation and temporary file
// paths, the shared line reader and temporary-file writer, the tag-type sets
// and rank thresholds of the run-control file, and the run date.
#pragma once

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/date.h"
#include "lib/descriptor_stream.h"
#include "lib/file_reader.h"
#include "lib/file_replacement.h"
#include "lib/file_status.h"
#include "lib/file_writer.h"
#include "lib/progress_meter.h"
#include "lib/str.h"
#include "lib/tokenizer.h"

namespace Varisift {

class Parameters;
class Contig;
class Sequence;
struct ContigConsensusTags;

class Files {
 public:
  Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Finds the run-control file (the -rcfile name, else .varisiftrc in the
  // working directory, the home directory or $VARISIFT_PATH), binds
  // `settings` as the run's parameters and reads the file.
  void ReadRcFile(Parameters& settings);
  // Reads one run-control file: keyword lines take effect at once, the
  // collected flag lines go through the option parser at the end.
  // Reads the run-control file that opens as `openPath`; messages and errors
  // name it `path` (the recorded path; the same unless given).
  void ParseRcFile(const std::string& path, const std::string& openPath = std::string());

  // Resolves and tests the project directories, chooses the ACE file, opens
  // the report destination and resolves the navigation and temporary paths.
  void SetUp();

  // An output path that would empty a project file is refused: the ACE
  // file, or any existing file of the PHD or POLY directory (also through
  // a symbolic or hard link).  Throws a runtime error whose text names `what` (such as
  // "the report"), the path and the file it is.
  // With -keep it also refuses the ".bak" name the run gives a project file
  // it rewrites (the ACE file, a file of the PHD directory), whether or not
  // that name exists yet: the report would replace the backup just made.
  void RefuseProjectFile(const std::string& path, const char* what) const;
  // The kind of project file an existing file (`file` its status) is ("the
  // ACE file", "a file of the PHD directory", ...), or null.
  const char* ProjectFileKind(const std::string& path, const struct stat& file) const;
  // That ".bak" name's kind ("the backup of the ACE file", ...), or null.
  const char* BackupKind(const std::string& path) const;

  // Opens a report or navigation file for writing: a name that is the
  // program's standard output or error is written through that descriptor;
  // one that is a FIFO or a device, or a link to a FIFO or character device
  // that the user or the owner of its directory made, is written in place,
  // as its reader expects; any other name gets an exclusive temporary file
  // beside it (`replacement`), which replaces it, a symbolic link itself and
  // never what it points to, when the run has succeeded.  False when it
  // cannot be opened.
  bool OpenOutputFile(DescriptorStream& stream, const std::string& path,
                      std::unique_ptr<FileReplacement>& replacement);

  // Loads one read's ACE record, PHD file and POLY file.
  void LoadSequence(Contig& contig, Sequence& read);

  DescriptorStream reportStream;
  std::ostream* output;
  DescriptorStream navStream;
  DescriptorStream indelNavStream;
  // The report and navigation files are written to temporary files beside
  // their names, which wait with the project files' rewrites and are put in
  // place after them (null while a file is not open, and for a name that is
  // written in place).
  std::unique_ptr<FileReplacement> reportReplacement;
  std::unique_ptr<FileReplacement> navReplacement;
  std::unique_ptr<FileReplacement> indelNavReplacement;
  FileReader reader;
  // The ACE file that the per-read loader reads the reads' records from,
  // kept open from read to read (reopened when aceFile names another file).
  std::ifstream aceRecords;
  std::string aceRecordsPath;
  FileWriter tempWriter;
  Str line;
  Str token;
  Tokenizer tokenizer;
  Date runDate;
  ProgressMeter progress;
  Parameters* parameters;
  Str currentDir;
  Str projectDir;
  std::string aceDir;
  Str phdDir;
  Str polyDir;
  Str rcFile;
  std::string aceFile;
  // The ACE file as the index pass found it: the run's contigs, reads and
  // tag positions come from that file, so its rewrite replaces only it.
  FileStatus aceIndexed;
  Str navFile;
  Str indelNavFile;
  Str outputFile;
  Str tempFile;
  Str tagType;
  std::set<std::string> columnTags;
  std::set<std::string> verifiedTags;
  std::set<std::string> manualTags;
  std::set<std::string> columnIndelTags;
  std::string indelHetTag;
  int rankThresholds[5];
  int rankLimit;
  bool updateFiles;
  int verbosity;
  Str currentTagContig;
  Str currentTagType;
  Str currentTagDate;
  Str currentTagComment;
  std::string dateText;

  // ---- Members implemented by the reports and annotation code ----
  // The rank rule: with ranks off (-rank not given) and `force` false the
  // score itself, else 1 to 6 by the five rank thresholds.
  long Rank(long score, bool force) const;

  // ---- Navigation files (-nav, -inav); each does nothing while its kind is off ----
  // Opens the file (truncated) and writes its title line; a file that cannot
  // be opened is a std::runtime_error.
  void OpenNavFile();
  void OpenIndelNavFile();
  // One region per SNP site of a contig with reads, in column order; one per
  // record of its indelNavRecords in stored order.  Flushed per contig.
  void WriteConsensusRegions(const Contig& contig);
  void WriteIndelRegions(const Contig& contig);
  // Closes the file, which then waits for the end of the run.  A
  // navigation file that could not be written completely (a failed write,
  // flush or close) is reported with its name and ends the run (throw 1).
  void CloseNavFile();
  void CloseIndelNavFile();

  // ---- Tags written back into the project (PHD read tags, ACE consensus tags) ----
  // Rewrites the read's PHD file: its old text without the program's own
  // tags, then the read's genotype, indel and data tags.  Nothing happens
  // while updating is off or when the loader could not read the file.
  void UpdatePhdFile(Contig& contig, Sequence& read);
  bool phdFilesUpdated = false;  // a PHD file's rewrite waits to be put in place
  // One read tag block from the current-tag fields.
  void WriteReadTag(std::ostream& out, long start, long end);
  void WriteReadTagToWriter(long start, long end);  // to tempWriter
  // How the program's own tags of earlier runs are recognised.  The tag
  // updates: a consensus tag whose header holds " variSift ", a read tag with
  // the words "SOURCE:" and "variSift" on any of its lines.  -clear: a
  // consensus tag whose third header word is the program's name in any
  // letter case, a read tag whose second line begins with "SOURCE: variSift";
  // it also writes every blank line of the ACE file back, and puts one empty
  // line before every foreign read tag.
  enum OwnTags_t { UpdateRule, ClearRule };
  // What the filtered copy of a PHD file found.
  struct PhdCopy {
    bool begun = false;      // a BEGIN_DNA line
    bool ended = false;      // and after it an END_DNA line
    long lines = 0;          // the lines read
    // What stood behind the record's END_SEQUENCE line, filtered the same way.
    std::string trailer;
    // The BEGIN_SEQUENCE line of a further record with its line end (and
    // the empty line before it, if any); the rest of the input follows it.
    std::string nextRecord;
  };
  // Copies the first record of a PHD file up to a further record's
  // BEGIN_SEQUENCE line (which is read but left to nextRecord) or the end,
  // without the program's own tags wherever they stand and with runs of
  // empty lines after END_DNA reduced to one: up to its END_SEQUENCE line
  // (which is dropped) to `out`, what follows that line to the trailer.
  PhdCopy CopyPhdWithoutOwnTags(std::istream& in, std::ostream& out, OwnTags_t rule = UpdateRule);
  // A copy of a file without BEGIN_DNA or END_DNA is refused: reported with
  // the file's name and line, as the loader reports it, and the run ends
  // (throw 1), so that such a file is never rewritten.
  void RequireCompletePhd(const PhdCopy& copy, const std::string& path) const;
  // Ends a PHD rewrite: "\nEND_SEQUENCE\n", the copy's trailer and
  // nextRecord and then what follows it in `in` byte for byte, and closes
  // `out`.  True when
  // `out` holds all of it; a failed read of `in` (the file `path`) is
  // reported and ends the run (throw 1).
  bool EndPhdCopy(std::istream& in, DescriptorStream& out, const std::string& path, const PhdCopy& copy);
  // Copies the ACE file open in `reader` into tempWriter without the
  // program's own consensus tags, each with its lines up to its closing "}"
  // and the empty line after it (under the update rule every empty line up to
  // the next line of text).  Under the update rule blank lines wait until a
  // line of text follows them; with `phdNames` the PHD file names of the DS
  // lines are collected in file order.
  void CopyAceWithoutOwnTags(OwnTags_t rule, std::vector<std::string>* phdNames);
  // Rewrites the ACE file with this run's consensus tags in place of the
  // program's earlier ones; only prints a line while updating is off.
  void UpdateAceFile(const std::vector<ContigConsensusTags>& records);
  // One consensus tag block from the current-tag fields, to tempWriter.
  void WriteConsensusTag(long start, long end);

  // ---- Putting the run's files in place (report/commit_files.cpp) ----
  // The name part of tempFile: the stem of every temporary file beside a
  // project file being rewritten.
  std::string TempStem() const;
  // A run changes no project file until it has succeeded: each rewritten
  // file waits in its temporary file, and only its name is kept here, until
  // CommitReplacements puts them all in place in the order they were
  // written, and the report and navigation files after them.  A run that
  // fails destroys the list, and with it every temporary file; a signal
  // removes them through the pending-file table.
  //
  // Adds a rewrite whose temporary file is `written` completely.  An
  // unwritten one is reported in the file kind's own wording (`cannot` is
  // "can not" or "cannot") and ends the run (throw 1); its temporary file
  // is removed and the original is unchanged.
  void DeferReplacement(std::unique_ptr<FileReplacement> replacement, bool written, const char* cannot);
  enum CommitStyle_t {
    KeepBackupsIfAsked,  // the tag updates: a ".bak" copy only with -keep
    CleanedCopies        // -clear: no ".bak" copy (each cleaned file is given mode 0660)
  };
  // Puts every waiting rewrite in place, all or none (CommitAll): the
  // stop signals wait until the last rename is made.  A step that fails is
  // reported with the file it concerns, every file is left as it was (a
  // name that could not be given back its old file is reported with where
  // that file is), and the run ends (throw 1).
  void CommitReplacements(CommitStyle_t style);
  struct PendingReplacement {
    std::unique_ptr<FileReplacement> replacement;
    const char* cannot;  // the file kind's wording of its failures
  };
  std::vector<PendingReplacement> pendingReplacements;
  // The place in pendingReplacements of each target's rewrite: a file
  // named by two reads is rewritten twice, and only the later rewrite,
  // made from the same old text, is kept (so that a ".bak" copy is the
  // file as it was before the run).
  // Keyed by a view of the waiting rewrite's own target path.
  std::unordered_map<std::string_view, std::size_t> pendingTargets;
  // Closes the report file; the report and navigation files waiting in
  // their temporary files join the project files' rewrites, after them.  A
  // report file that could not be written completely is reported and ends
  // the run (throw 1).
  void DeferOutputFiles();
  // After the run's files are in place: "Updated the PHD files." when PHD
  // files were rewritten, and the indel navigation file announced.
  void AnnounceWrittenFiles() const;

  // ---- -clear: removal of the program's own tags ----
  // Removes the program's own consensus tags from the ACE file and its own
  // read tags from every PHD file the ACE file names; each cleaned file
  // replaces the old one directly (no ".bak" copy) and gets mode 0660.  A
  // failure is reported and ends the run (throw 1).
  void ClearTags();
};

}  // namespace Varisift
