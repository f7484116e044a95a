// The navigation files an assembly viewer steps through: one region per SNP
// site (-nav) and one region per indel locus at its best read (-inav).  Each
// file is open from after the report header to after its footer, written to
// a temporary file that takes its name when the run has succeeded (a FIFO
// or a device is written in place); the regions of every contig are flushed
// when the contig is done, so a failed write shows at once.
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "input/files.h"
#include "input/parameters.h"
#include "model/contig.h"
#include "report/out_file.h"

namespace Varisift {

namespace {

const char* const kNavKind = "nav file";
const char* const kIndelNavKind = "indel navigator file";

// Ends the run when the stream has failed: the file would silently miss
// regions.
void CheckNavWritten(const DescriptorStream& stream, const Str& name, const char* kind) {
  if (!stream.fail()) return;
  std::cerr << "ERROR: cannot write the " << kind << ' ' << name << std::endl;
  throw 1;
}

void OpenNavigation(Files& files, DescriptorStream& stream, std::unique_ptr<FileReplacement>& replacement,
                    const Str& name, const std::string& cannotOpen, const char* kind) {
  if (!files.OpenOutputFile(stream, name.data, replacement)) throw std::runtime_error(cannotOpen);
  stream << "TITLE: VARISIFT  " << files.runDate.Format("%M/%D/%y %h:%m:%s") << std::endl;
  CheckNavWritten(stream, name, kind);
}

void CloseNavigation(DescriptorStream& stream, const Str& name, const char* kind) {
  stream.close();
  CheckNavWritten(stream, name, kind);
}

}  // namespace

void Files::OpenNavFile() {
  if (!parameters->navOutput) return;
  OpenNavigation(*this, navStream, navReplacement, navFile,
                 std::string("Cannot open nav file ") + navFile.data + " for writing", kNavKind);
}

void Files::OpenIndelNavFile() {
  if (!parameters->indelNavOutput) return;
  OpenNavigation(*this, indelNavStream, indelNavReplacement, indelNavFile,
                 std::string("unable to open indel navigator file ") + indelNavFile.data,
                 kIndelNavKind);
}

void Files::WriteConsensusRegions(const Contig& contig) {
  if (!parameters->navOutput || contig.empty()) return;
  for (const auto& entry : contig.snpSites.sites) {
    const SnpSite& site = entry.second;
    const long position = contig.consensus.GetUnpaddedPosition(site.position);
    navStream << "\nBEGIN_REGION\nTYPE: CONSENSUS\nCONTIG: " << contig.consensus.name
              << "\nUNPADDED_CONS_POS: " << position << ' ' << position
              << "\nCOMMENT: " << Rank(PercentScore(site.score), false) << "\nEND_REGION\n";
  }
  navStream.flush();
  CheckNavWritten(navStream, navFile, kNavKind);
}

void Files::WriteIndelRegions(const Contig& contig) {
  if (!parameters->indelNavOutput || contig.empty()) return;
  for (const indelNavData& record : contig.indelNavRecords) {
    indelNavStream << "\nBEGIN_REGION\nTYPE: READ\nCONTIG: " << contig.consensus.name
                   << "\nREAD: " << record.readName << "\nUNPADDED_CONS_POS: " << record.posn
                   << ' ' << record.posn << "\nCOMMENT: " << record.indelLen << ' '
                   << record.readScore << ' ' << record.locusScore << ' '
                   << (record.msatPosn > 0 ? "MICROSATELLITE" : "") << "\nEND_REGION\n";
  }
  indelNavStream.flush();
  CheckNavWritten(indelNavStream, indelNavFile, kIndelNavKind);
}

void Files::CloseNavFile() {
  if (!parameters->navOutput) return;
  CloseNavigation(navStream, navFile, kNavKind);
}

void Files::CloseIndelNavFile() {
  if (!parameters->indelNavOutput) return;
  CloseNavigation(indelNavStream, indelNavFile, kIndelNavKind);
}

}  // namespace Varisift
