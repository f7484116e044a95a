// How a run puts its files in place: every rewritten project file, the
// report and the navigation files wait in temporary files beside their
// names until the run has succeeded; then one commit puts them all in place
// or none, and only then are they said to be written.  The messages of a
// commit that fails are here too.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/file_replacement.h"

namespace Varisift {

std::string Files::TempStem() const {
  const int slash = tempFile.FindLast('/');
  const std::string stem(tempFile.data + slash + 1);
  return stem.empty() ? std::string("temp") : stem;
}

void Files::DeferReplacement(std::unique_ptr<FileReplacement> replacement, bool written, const char* cannot) {
  if (!written) {
    std::cerr << "ERROR: " << cannot << " write file " << replacement->TempPath() << " - "
              << replacement->TargetPath() << " is left unchanged" << std::endl;
    throw 1;  // the replacement, and with it its temporary file, is gone
  }
  std::size_t place = pendingReplacements.size();
  const auto earlier = pendingTargets.find(replacement->TargetPath());
  if (earlier != pendingTargets.end()) {
    // The earlier rewrite of the same file goes, with its temporary file
    // and the path its key views.
    place = earlier->second;
    pendingTargets.erase(earlier);
    pendingReplacements[place] = PendingReplacement{std::move(replacement), cannot};
  } else {
    pendingReplacements.push_back(PendingReplacement{std::move(replacement), cannot});
  }
  pendingTargets.emplace(pendingReplacements[place].replacement->TargetPath(), place);
}

void Files::CommitReplacements(CommitStyle_t style) {
  DeferOutputFiles();
  const bool keep = style == KeepBackupsIfAsked && parameters != nullptr && parameters->keepBackups;
  std::vector<FileReplacement*> set;
  std::vector<std::string> temps;  // for the messages: a failed commit removes them
  for (const PendingReplacement& pending : pendingReplacements) {
    set.push_back(pending.replacement.get());
    temps.push_back(pending.replacement->TempPath());
  }
  const CommitOutcome outcome = CommitAll(set, keep);
  if (outcome.step != FileReplacement::NoFailure) {
    const FileReplacement& replacement = *set[outcome.failed];
    const char* const cannot = pendingReplacements[outcome.failed].cannot;
    std::cerr << "ERROR: ";
    if (outcome.step == FileReplacement::Gone) {
      std::cerr << "the file " << replacement.TargetPath() << " is gone";
    } else if (outcome.step == FileReplacement::Changed) {
      std::cerr << "the file " << replacement.TargetPath() << " was changed while the run worked: it is kept as it is";
    } else if (outcome.step == FileReplacement::SecondLink) {
      std::cerr << cannot << " link " << replacement.TargetPath() << " to a second name: " << std::strerror(outcome.error);
    } else if (style == CleanedCopies) {
      std::cerr << cannot << " rename file " << replacement.TargetPath();
    } else if (outcome.step == FileReplacement::Backup) {
      std::cerr << cannot << " rename " << replacement.TargetPath() << " to " << replacement.BackupPath();
    } else if (outcome.step == FileReplacement::SecondName) {
      std::cerr << cannot << " rename " << replacement.TargetPath() << " to a second name";
    } else {
      std::cerr << cannot << " rename file " << temps[outcome.failed] << " to " << replacement.TargetPath();
    }
    std::cerr << '\n';
    for (const CommitOutcome::Unrestored& lost : outcome.notRestored) {
      if (lost.oldFile.empty()) {
        std::cerr << "ERROR: cannot remove the new file " << lost.name << '\n';
      } else {
        std::cerr << "ERROR: cannot put back the old file " << lost.name << ": it is kept as " << lost.oldFile
                  << '\n';
      }
    }
    if (outcome.notRestored.empty()) {
      std::cerr << "ERROR: none of the run's " << set.size() << " rewritten files was put in place";
    } else {
      std::cerr << "ERROR: the other files of the run's " << set.size() << " rewritten files are left as they were";
    }
    std::cerr << std::endl;
    pendingReplacements.clear();  // removes the temporary files left
    pendingTargets.clear();
    throw 1;
  }
  pendingReplacements.clear();
  pendingTargets.clear();
}

void Files::DeferOutputFiles() {
  if (reportStream.is_open()) reportStream.close();
  if (reportReplacement) DeferReplacement(std::move(reportReplacement), !reportStream.fail(), "cannot");
  if (navReplacement) DeferReplacement(std::move(navReplacement), true, "cannot");
  if (indelNavReplacement) DeferReplacement(std::move(indelNavReplacement), true, "cannot");
}

void Files::AnnounceWrittenFiles() const {
  if (phdFilesUpdated) std::cerr << "Updated the PHD files." << '\n';
  if (parameters->indelNavOutput) std::cerr << "Indel navigator file written to " << indelNavFile << std::endl;
}

}  // namespace Varisift
