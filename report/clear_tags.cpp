// -clear: the program's own tags of earlier runs taken out of the project.
//
// The ACE file loses the program's consensus tags and every PHD file that a
// DS line of the ACE file names loses the program's read tags; everything
// else stays.  Each cleaned copy is written completely into an exclusive
// temporary file beside its original; only when all are written are they
// put in place, with no ".bak" copy kept and read and write permission for
// owner and group.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "input/ace_reader.h"
#include "input/files.h"
#include "lib/file_replacement.h"
#include "lib/parse_error.h"
#include "lib/paths.h"

namespace Varisift {

namespace {

// Read and write permission for owner and group.
const int kCleanedMode = 0660;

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

// The PHD file `name` of the PHD directory without the program's read tags,
// written to a temporary file that waits for the end of the operation.  A
// further record in the file (from its BEGIN_SEQUENCE line on) is copied
// byte for byte.
void ClearPhdFile(Files& files, const std::string& name) {
  const std::string path = std::string(files.phdDir.data, static_cast<std::size_t>(files.phdDir.length)) + name;
  // A name with a directory part names no file of the PHD directory: the
  // loader leaves such a read out, so no tag of ours can be in that file.
  if (!IsBareFileName(name.c_str())) {
    std::cerr << "    Unable to open file " << path << " - skipping.\n";
    return;
  }
  // The status is taken before the open, so that a save in between counts
  // as a change at the commit.
  const FileStatus read = FileStatus::Of(path.c_str());
  std::ifstream in;
  if (IsRegularFile(path)) in.open(path.c_str(), std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    std::cerr << "ERROR: can not open the PHD file " << path;
    throw 1;
  }
  std::unique_ptr<FileReplacement> replacement(new FileReplacement(path, files.TempStem()));
  replacement->ReadFrom(read);
  replacement->SetMode(kCleanedMode);
  DescriptorStream out;
  if (replacement->Create()) out.Attach(replacement->TakeDescriptor());
  if (!out.is_open()) CannotCreateTemp(files, path);

  const Files::PhdCopy copy = files.CopyPhdWithoutOwnTags(in, out, Files::ClearRule);
  files.RequireCompletePhd(copy, path);
  const bool written = files.EndPhdCopy(in, out, path, copy);
  files.DeferReplacement(std::move(replacement), written, "can not");
}

}  // namespace

void Files::ClearTags() {
  std::cerr << "Clearing Varisift tags\n\n" << std::flush;

  // An ACE file that a normal run's index pass refuses (one cut short among
  // them) is refused in the same words, before anything is written.
  try {
    CheckAceFile(aceFile);
  } catch (const ParseError& error) {
    EndRunOnAceError(error);
  }
  if (!reader.Open(Str(aceFile))) {
    CloseReader(reader);
    std::cerr << "ERROR: can not open the ACE file " << aceFile;
    throw 1;
  }
  std::vector<std::string> phdNames;  // in the order of the DS lines, repeats kept
  std::unique_ptr<FileReplacement> ace(new FileReplacement(aceFile, TempStem()));
  ace->ReadFrom(reader.opened);
  ace->SetMode(kCleanedMode);
  if (!ace->Create() || !tempWriter.Attach(ace->TakeDescriptor())) {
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
  if (tempWriter.Failed()) DeferReplacement(std::move(ace), false, "can not");  // reports and throws

  progress.SetTotal(static_cast<int>(phdNames.size()));
  progress.Reset();
  for (const std::string& name : phdNames) {
    progress.Step(nullptr);
    ClearPhdFile(*this, name);
  }
  // Nothing is renamed before every cleaned copy is written: the PHD files
  // and then the ACE file are put in place (and an -output report file,
  // which stays empty).
  DeferReplacement(std::move(ace), true, "can not");
  CommitReplacements(CleanedCopies);
}

}  // namespace Varisift
