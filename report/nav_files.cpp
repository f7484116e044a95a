// The navigation files an assembly viewer steps through: one region per SNP
// site (-nav) and one region per indel locus at its best read (-inav).  Each
// file is open from after the report header to after its footer; the regions
// of every contig are flushed when the contig is done, so a run that ends
// early leaves those of the contigs finished so far.
#include <fstream>
#include <iostream>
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
void CheckNavWritten(const std::ofstream& stream, const Str& name, const char* kind) {
  if (!stream.fail()) return;
  std::cerr << "ERROR: cannot write the " << kind << ' ' << name << std::endl;
  throw 1;
}

void OpenNavigation(std::ofstream& stream, const Str& name, const Date& runDate,
                    const std::string& cannotOpen, const char* kind) {
  stream.open(name.data, std::ios::out | std::ios::trunc);
  if (!stream.is_open()) throw std::runtime_error(cannotOpen);
  stream << "TITLE: VARISIFT  " << runDate.Format("%M/%D/%y %h:%m:%s") << std::endl;
  CheckNavWritten(stream, name, kind);
}

void CloseNavigation(std::ofstream& stream, const Str& name, const char* kind) {
  stream.close();
  CheckNavWritten(stream, name, kind);
}

}  // namespace

void Files::OpenNavFile() {
  if (!parameters->navOutput) return;
  OpenNavigation(navStream, navFile, runDate,
                 std::string("Cannot open nav file ") + navFile.data + " for writing", kNavKind);
}

void Files::OpenIndelNavFile() {
  if (!parameters->indelNavOutput) return;
  OpenNavigation(indelNavStream, indelNavFile, runDate,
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
  std::cerr << "Indel navigator file written to " << indelNavFile << std::endl;
}

}  // namespace Varisift
