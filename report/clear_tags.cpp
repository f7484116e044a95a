// -clear: the program's own tags of earlier runs taken out of the project.
//
// The ACE file loses the program's consensus tags and every PHD file that a
// DS line of the ACE file names loses the program's read tags; everything
// else stays.  Each cleaned copy is written completely into an exclusive
// temporary file beside its original and only then put in its place, with
// no ".bak" copy kept and read and write permission for owner and group.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "input/files.h"
#include "lib/file_replacement.h"

namespace Varisift {

namespace {

// A PHD file name taken from the ACE file is used only as a file of the PHD
// directory itself.
bool IsBareFileName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void CloseReader(FileReader& reader) {
  if (reader.stream.is_open()) reader.stream.close();
  reader.stream.clear();
}

[[noreturn]] void CannotCreateTemp(const Files& files, const std::string& target) {
  std::cerr << "ERROR: can not open file " << DirectoryOf(target) << files.TempStem() << " for writing"
            << std::endl;
  throw 1;
}

// Puts a completely `written` cleaned copy in place of the old file, keeping
// no ".bak" copy, and gives it mode 0660.  An unwritten copy is removed and
// the old file left as it was.
void ReplaceDirectly(Files& files, FileReplacement& replacement, bool written) {
  if (!written) files.ReplaceProjectFile(replacement, false, "can not");  // reports and throws
  switch (replacement.Commit(false)) {
    case FileReplacement::NoFailure:
      break;
    case FileReplacement::Backup:
    case FileReplacement::Rename:
      std::cerr << "ERROR: can not rename file " << replacement.TargetPath();
      throw 1;
  }
  // Whether the permissions could be set is not tested: the file is clean.
  chmod(replacement.TargetPath().c_str(), 0660);
}

// The PHD file `name` of the PHD directory without the program's read tags.
// What follows its END_SEQUENCE line (further records, blocks of other
// programs) is copied byte for byte.
void ClearPhdFile(Files& files, const std::string& name) {
  const std::string path = std::string(files.phdDir.data, static_cast<std::size_t>(files.phdDir.length)) + name;
  std::ifstream in;
  if (IsBareFileName(name) && IsRegularFile(path)) in.open(path.c_str(), std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    std::cerr << "ERROR: can not open the PHD file " << path;
    throw 1;
  }
  FileReplacement replacement(path, files.TempStem());
  std::ofstream out;
  if (replacement.Create()) out.open(replacement.TempPath().c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out.is_open()) CannotCreateTemp(files, path);

  files.CopyPhdWithoutOwnTags(in, out, Files::ClearRule);
  ReplaceDirectly(files, replacement, files.EndPhdCopy(in, out, path));
}

}  // namespace

void Files::ClearTags() {
  std::cerr << "Clearing Varisift tags\n\n" << std::flush;

  if (!reader.Open(Str(aceFile))) {
    CloseReader(reader);
    std::cerr << "ERROR: can not open the ACE file " << aceFile;
    throw 1;
  }
  std::vector<std::string> phdNames;  // in the order of the DS lines, repeats kept
  {
    FileReplacement replacement(aceFile, TempStem());
    if (!replacement.Create() || !tempWriter.Open(replacement.TempPath().c_str())) {
      if (tempWriter.stream.is_open()) tempWriter.Close();
      CloseReader(reader);
      CannotCreateTemp(*this, aceFile);
    }
    CopyAceWithoutOwnTags(ClearRule, &phdNames);
    const bool readFailed = reader.stream.bad();
    CloseReader(reader);
    tempWriter.Close();
    if (readFailed) {
      std::cerr << "ERROR: can not read the ACE file " << aceFile << std::endl;
      throw 1;
    }
    ReplaceDirectly(*this, replacement, !tempWriter.Failed());
  }

  progress.SetTotal(static_cast<int>(phdNames.size()));
  progress.Reset();
  for (const std::string& name : phdNames) {
    progress.Step(nullptr);
    ClearPhdFile(*this, name);
  }
}

}  // namespace Varisift
