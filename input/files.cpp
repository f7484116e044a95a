#include "input/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "input/parameters.h"
#include "lib/directory.h"
#include "lib/paths.h"

namespace Varisift {

namespace {

const int kBufferSize = 131072;
const int kScratchSize = 1024;

// Tests a directory of the project; a failure is reported with the
// exception's message and path by the set-up's handler.
void CheckDirectory(const std::string& path, bool mustRead, bool mustWrite) {
  Directory::Check(path.c_str(), mustRead, mustWrite);
}

bool CanOpenForReading(const std::string& path) {
  std::ifstream test(path.c_str());
  return test.is_open();
}

// The version of an ACE file name: the leading integer of the word that
// follows the first '.' after ".ace"; 0 without one.  Values too large for a
// long are held at its limit rather than overflowing.
long AceVersion(const std::string& name) {
  std::string::size_type at = name.find(".ace");
  std::string::size_type dot = name.find('.', at + 1);
  if (dot == std::string::npos) return 0;
  return std::strtol(name.c_str() + dot + 1, nullptr, 10);
}

// Where the text of a report or navigation file goes.
enum OutputPlace_t {
  StandardOutput,  // the name is the program's own standard output
  StandardError,   // or its standard error: written through that descriptor
  InPlace,         // a FIFO or device, or a trusted link to one: written into
  Replaced         // a new file replaces the name (a link itself, never its target)
};

bool SameStatus(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A name that is the same file as descriptor 1 or 2 (a pipe, a terminal, a
// file opened with > or >>) gets the text through it, as the stream would:
// nothing is truncated, created or renamed.  A FIFO or device is written
// into, as its reader expects; so is a symbolic link to a FIFO or a
// character device when the running user made it or the owner of its
// directory did (as /dev/stdout and the links of /dev/fd are the system's),
// so that no temporary file is made where the link stands.  Every other
// link is someone else's way to a file and is replaced.  `seen`, when
// given, gets the file that the name led to.
OutputPlace_t PlaceOf(const std::string& path, struct stat* seen = nullptr) {
  struct stat local;
  struct stat& named = seen != nullptr ? *seen : local;
  const bool exists = stat(path.c_str(), &named) == 0;
  if (exists) {
    struct stat open;
    if (fstat(STDOUT_FILENO, &open) == 0 && SameStatus(named, open)) return StandardOutput;
    if (fstat(STDERR_FILENO, &open) == 0 && SameStatus(named, open)) return StandardError;
  }
  struct stat entry;
  if (lstat(path.c_str(), &entry) != 0 || S_ISREG(entry.st_mode)) return Replaced;
  if (!S_ISLNK(entry.st_mode)) return InPlace;
  if (!exists || (!S_ISFIFO(named.st_mode) && !S_ISCHR(named.st_mode))) return Replaced;
  const std::string dir = DirectoryOf(path);
  struct stat holder;
  if (stat(dir.empty() ? "." : dir.c_str(), &holder) != 0) return Replaced;
  return entry.st_uid == geteuid() || entry.st_uid == holder.st_uid ? InPlace : Replaced;
}

// Whether the text for a name goes into what the name is (PlaceOf), so that
// no new file is made beside it.  A directory is no place for text: a
// navigation name that is one gets ".nav", as before.
bool WrittenInPlace(const std::string& path) {
  struct stat entry;
  return PlaceOf(path) != Replaced && !(lstat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode));
}

// A report or navigation path: a name holding '/' is taken from the current
// directory (unless absolute) and its directory must be writable when a new
// file is to replace the name; a bare name lies in the edit directory.
std::string ResolveOutputPath(const std::string& name, const std::string& currentDir,
                              const std::string& editDir, const char* noNameMessage) {
  if (name.find('/') == std::string::npos) return editDir + name;
  std::string path = name[0] == '/' ? name : currentDir + name;
  std::string::size_type slash = path.rfind('/');
  if (slash + 1 == path.size()) {
    std::cerr << noNameMessage << path;
    throw 2;
  }
  if (!WrittenInPlace(path)) CheckDirectory(path.substr(0, slash + 1), false, true);
  return path;
}

// Whether both paths name one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The directory, links resolved and without its final '/', that holds the
// existing file a path names; "" when it cannot be resolved.
std::string ResolvedDirectoryOf(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  const std::string file = resolved;
  const std::string::size_type slash = file.rfind('/');
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string ResolvedDirectory(const std::string& dir) {
  char resolved[PATH_MAX];
  return realpath(dir.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Whether an existing file with further names (hard links) is one of the
// files of a directory.
bool IsLinkedFrom(const struct stat& file, const std::string& dir) {
  if (file.st_nlink < 2) return false;
  Directory listing(dir.c_str());
  for (const std::string& name : listing.files) {
    struct stat entry;
    if (stat((dir + name).c_str(), &entry) == 0 && entry.st_dev == file.st_dev && entry.st_ino == file.st_ino)
      return true;
  }
  return false;
}

// A path with its directory's links resolved, its last name as it is (a
// bare name lies in the current directory, as the ACE file named so by
// -ace does); "" when the directory cannot be resolved.
std::string ResolvedName(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ResolvedName("./" + path);
  const std::string dir = ResolvedDirectory(path.substr(0, slash + 1));
  return dir.empty() ? std::string() : (dir == "/" ? dir : dir + '/') + path.substr(slash + 1);
}

// Whether two outputs of the run would replace one file, and so each
// other's text: one existing file, or the same name in the same directory
// (links resolved).  Outputs written in place (the standard output or
// error, a FIFO, a device) follow each other there, as the user asked.
bool SameTarget(const std::string& a, const std::string& b) {
  if (PlaceOf(a) != Replaced && PlaceOf(b) != Replaced) return false;
  if (a == b || SameFile(a, b)) return true;
  const std::string first = ResolvedName(a);
  return !first.empty() && first == ResolvedName(b);
}

// Whether the file at `path` could be read as one of the project's files of
// that directory: a POLY file is named after its read with ".poly", a PHD
// file holds the BEGIN_DNA line the loader looks for.
bool ReadableAsProjectFile(const std::string& path, bool phd) {
  if (!phd) return Str(path.c_str()).EndsWith(".poly");
  std::ifstream in(path.c_str(), std::ios::in | std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 9, "BEGIN_DNA") == 0) return true;
  }
  return false;
}

// A navigation file's name gets ".nav" when it lacks it, but for a name that
// is written in place (the standard output or error, a FIFO, a device):
// that is the file meant.
std::string WithNavSuffix(const std::string& path) {
  Str text(path.c_str());
  if (text.EndsWith(".nav") || WrittenInPlace(path)) return path;
  return path + ".nav";
}

}  // namespace

Files::Files()
    : output(nullptr),
      tempWriter(kBufferSize),
      line(kScratchSize),
      token(kScratchSize),
      tokenizer(line),
      progress(100),
      parameters(nullptr),
      currentDir(CurrentDir()),
      indelHetTag("heterozygoteIndel"),
      rankThresholds{99, 95, 90, 70, 50},
      rankLimit(0),
      updateFiles(true),
      verbosity(0),
      dateText(runDate.Format("%D/%M/%y %h:%m:%s").data) {
  reader.SetBufferSize(kBufferSize);
}

const char* Files::BackupKind(const std::string& path) const {
  const Parameters* settings = parameters;
  if (settings == nullptr || !settings->keepBackups || !updateFiles || settings->clearTags) return nullptr;
  const std::string name = ResolvedName(path);
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bak") != 0) return nullptr;
  const std::string original = name.substr(0, name.size() - 4);
  if (original == ResolvedName(aceFile)) return "the backup of the ACE file";
  const std::string dir = ResolvedDirectory(phdDir.data);
  struct stat file;
  if (dir.empty() || DirectoryOf(original) != (dir == "/" ? dir : dir + '/') || stat(original.c_str(), &file) != 0 ||
      !S_ISREG(file.st_mode)) {
    return nullptr;
  }
  // In the edit directory only a file that the loader could read is one.
  if (dir == ResolvedDirectory(aceDir) && !ReadableAsProjectFile(original, true)) return nullptr;
  return "the backup of a file of the PHD directory";
}

void Files::RefuseProjectFile(const std::string& path, const char* what) const {
  const char* kind = BackupKind(path);
  // A new file harms nothing: only an existing one is tested.
  struct stat file;
  if (kind == nullptr && stat(path.c_str(), &file) == 0) kind = ProjectFileKind(path, file);
  if (kind != nullptr) throw std::runtime_error(std::string("cannot write ") + what + " to `" + path + "': it is " + kind);
}

const char* Files::ProjectFileKind(const std::string& path, const struct stat& file) const {
  if (SameFile(path, aceFile)) return "the ACE file";
  const std::string at = ResolvedDirectoryOf(path);
  const std::string editDir = ResolvedDirectory(aceDir);
  const std::string dirs[2] = {phdDir.data, polyDir.data};
  const char* const kinds[2] = {"a file of the PHD directory", "a file of the POLY directory"};
  for (int i = 0; i < 2; ++i) {
    const std::string dir = ResolvedDirectory(dirs[i]);
    if ((at.empty() || at != dir) && !IsLinkedFrom(file, dirs[i])) continue;
    // A directory that is the edit directory too holds the report and
    // navigation files of earlier runs beside the project's files: there
    // only a file that the loader could read is one of them.
    if (!dir.empty() && dir == editDir && !ReadableAsProjectFile(path, i == 0)) continue;
    return kinds[i];
  }
  return nullptr;
}

bool Files::OpenOutputFile(DescriptorStream& stream, const std::string& path,
                           std::unique_ptr<FileReplacement>& replacement) {
  struct stat seen;
  switch (PlaceOf(path, &seen)) {
    case StandardOutput:
      // What the program printed to the stream before goes first.
      stream.tie(&std::cout);
      return stream.Attach(STDOUT_FILENO, false);
    case StandardError:
      return stream.Attach(STDERR_FILENO, false);
    case InPlace: {
      // Renamed over, a FIFO or a device would be taken from whoever reads
      // it (and a directory cannot be written at all).  There is nothing to
      // truncate: a regular file that took the name meanwhile is replaced
      // as any other.  Something else that took the name after it was
      // judged (a link to another device, say) is not written.
      const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return false;
      struct stat opened;
      const bool known = fstat(fd, &opened) == 0;
      if (known && !S_ISREG(opened.st_mode) && SameStatus(opened, seen)) return stream.Attach(fd);
      close(fd);
      if (known && !S_ISREG(opened.st_mode)) return false;
      break;
    }
    case Replaced:
      break;
  }
  replacement.reset(new FileReplacement(path, TempStem(), FileReplacement::AnyFile));
  if (replacement->Create()) stream.Attach(replacement->TakeDescriptor());
  if (!stream.is_open()) replacement.reset();
  return stream.is_open();
}

void Files::SetUp() {
  Parameters& settings = *parameters;
  try {
    rankLimit = static_cast<int>(settings.rankLimit);
    if (rankLimit != 0) {
      // The five thresholds cover ranks 1 to 5; rank 6 takes every score.
      settings.scoreLimit = rankLimit >= 1 && rankLimit <= 5
                                ? static_cast<float>(rankThresholds[rankLimit - 1])
                                : 0.0f;
    }

    updateFiles = settings.updateFiles;
    tagType.Set(settings.tagType.c_str());
    verbosity = static_cast<int>(settings.verbosity);

    const std::string current = currentDir.data;
    std::string project =
        !settings.projectDir.empty() && settings.projectDir[0] == '/'
            ? settings.projectDir
            : current + settings.projectDir;

    const std::string& editSetting = settings.aceDir;
    std::string editPath;
    if (!editSetting.empty() && editSetting[0] == '/') {
      editPath = editSetting;
    } else {
      // Started inside the edit directory: go back to the project itself.
      // Only a whole last component is cut ("/data/myedit_dir/" stays).
      if (project.size() > editSetting.size() &&
          project.compare(project.size() - editSetting.size(), editSetting.size(),
                          editSetting) == 0 &&
          project[project.size() - editSetting.size() - 1] == '/') {
        project.erase(project.size() - editSetting.size());
      }
      editPath = project + editSetting;
    }
    projectDir.Set(project.c_str());
    CheckDirectory(editPath, true, updateFiles);
    aceDir = editPath;
    // Its name part is the stem of every temporary file of the run.
    tempFile.Set((aceDir + runDate.Format("temp%y%M%D%h%m%s").data).c_str());

    std::string phdPath = !settings.phdDir.empty() && settings.phdDir[0] == '/'
                              ? settings.phdDir
                              : project + settings.phdDir;
    CheckDirectory(phdPath, true, updateFiles);
    phdDir.Set(phdPath.c_str());

    std::string polyPath = !settings.polyDir.empty() && settings.polyDir[0] == '/'
                               ? settings.polyDir
                               : project + settings.polyDir;
    CheckDirectory(polyPath, true, updateFiles);
    polyDir.Set(polyPath.c_str());

    if (settings.aceFile.empty()) {
      Directory listing(aceDir.c_str());
      long best = -1;
      std::string chosen;
      for (const auto& entry : listing.files) {
        std::string name(entry);
        if (name.find(".ace") == std::string::npos) continue;
        long version = AceVersion(name);
        if (version > best) {
          best = version;
          chosen = name;
        }
      }
      if (best < 0) {
        std::cerr << "ERROR: no ACE file was found in " << aceDir;
        throw 2;
      }
      settings.aceFile = chosen;
      aceFile = aceDir + chosen;
    } else {
      aceFile = settings.aceFile;
      if (!CanOpenForReading(aceFile) && aceFile[0] != '/' &&
          CanOpenForReading(aceDir + aceFile)) {
        aceFile = aceDir + aceFile;
      }
    }

    std::string reportPath = ResolveOutputPath(settings.outputFile, current, aceDir,
                                               "ERROR: no output file specified in ");
    outputFile.Set(reportPath.c_str());

    if (!settings.outputToFile) {
      std::cerr << "Writing output to standard output.\n" << std::endl;
      output = &std::cout;
    } else {
      // The report replaces the file, so it must not be the input.
      RefuseProjectFile(reportPath, "the report");
      if (!OpenOutputFile(reportStream, reportPath, reportReplacement)) {
        throw std::runtime_error("cannot open `" + reportPath + "' for writing");
      }
      std::cerr << "Writing output to file " << reportPath << "\n" << std::endl;
      output = &reportStream;
    }
    output->setf(std::ios::left, std::ios::adjustfield);

    navFile.Set(WithNavSuffix(ResolveOutputPath(settings.navFile, current, aceDir,
                                                "ERROR: no nav file specified in "))
                    .c_str());
    indelNavFile.Set(
        WithNavSuffix(ResolveOutputPath(settings.indelNavFile, current, aceDir,
                                        "ERROR: no indel nav file specified in "))
            .c_str());

    // The navigation files replace theirs, too.
    if (settings.navOutput) RefuseProjectFile(navFile.data, "the navigation file");
    if (settings.indelNavOutput) RefuseProjectFile(indelNavFile.data, "the indel navigation file");
    // Two outputs of the run replacing one file would overwrite each
    // other's text (-clear writes no navigation file).
    const bool navOn = settings.navOutput && !settings.clearTags;
    const bool indelNavOn = settings.indelNavOutput && !settings.clearTags;
    if (navOn && settings.outputToFile && SameTarget(navFile.data, reportPath)) {
      throw std::runtime_error("cannot write the navigation file to `" + std::string(navFile.data) +
                               "': it is the report");
    }
    if (indelNavOn && settings.outputToFile && SameTarget(indelNavFile.data, reportPath)) {
      throw std::runtime_error("cannot write the indel navigation file to `" +
                               std::string(indelNavFile.data) + "': it is the report");
    }
    if (navOn && indelNavOn && SameTarget(indelNavFile.data, navFile.data)) {
      throw std::runtime_error("cannot write the indel navigation file to `" +
                               std::string(indelNavFile.data) + "': it is the navigation file");
    }
  } catch (const Directory::Exception& e) {
    std::cerr << "ERROR: " << e.Message() << ' ' << e.Path() << std::endl;
    throw 1;
  } catch (const std::runtime_error& e) {
    std::cerr << "ERROR: " << e.what() << std::endl;
    throw 1;
  }
}

}  // namespace Varisift
