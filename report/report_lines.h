// What the text and the XML report share: the command-line items with their
// conditions and order, the per-contig view the blocks are written from, and
// the coverage runs.  Only the two report writers include this header.
#pragma once

#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "input/files.h"
#include "input/parameters.h"
#include "lib/str.h"
#include "lib/vector.h"
#include "model/contig.h"

namespace Varisift {

// One item of the report's command-line block.  The text report writes it as
// an option line (name and value; `textValue` false: the name alone), the XML
// report as an element (none when `xmlName` is null; `xmlDeeper` indents it
// by two more blanks).
struct CommandLineItem {
  const char* textName;
  bool textValue;
  std::string text;
  const char* xmlName;
  bool xmlDeeper;
  std::string xml;
};

// The items of the run's settings, in the block's order, each present only
// under its condition.
std::vector<CommandLineItem> CommandLineItems(Parameters const& parameters, Files const& files);

// Calls write(block) for every block of a contig's report that the settings
// turn on, in the report's order (the order of Parameters::OutputBlock_t):
// each under its -block switch, the indel loci only while indels are
// searched for, the repeats only in a microsatellite mode.
template <class Write>
void ForEachContigBlock(Parameters const& parameters, Write write) {
  const bool repeats = parameters.microsatelliteMode == 1 || parameters.microsatelliteMode == 2;
  for (int i = 0; i < Parameters::BLOCK_COUNT; ++i) {
    const auto block = static_cast<Parameters::OutputBlock_t>(i);
    if (!parameters.outputBlocks[block]) continue;
    if (block == Parameters::BLOCK_INDEL && !parameters.indelSearch) continue;
    if (block == Parameters::BLOCK_MICROSATELLITE && !repeats) continue;
    write(block);
  }
}

// What a contig block needs again and again: whether the reference columns
// are shown, the sequence the flanks are cut from, and the name field width.
class ContigLines {
 public:
  ContigLines(Contig const& contig, Parameters const& parameters)
      : contig(contig),
        showRef(parameters.referenceMode != 0 && contig.reference.unpaddedLength > 0),
        flankSource(showRef ? contig.reference : contig.consensus),
        flankLength(parameters.flankingLength),
        flankWidth(static_cast<int>(parameters.flankingLength) + 2),
        nameWidth(static_cast<int>(contig.readNames.longest) + 3) {
    left.Reserve(512);
    right.Reserve(512);
    middle.Reserve(512);
  }

  // The consensus position of a column, width 10, and in reference mode its
  // reference position, width 10.
  void Positions(std::ostream& out, long column) const {
    out << std::setw(10) << contig.consensus.GetUnpaddedPosition(column);
    if (showRef) out << std::setw(10) << contig.reference.GetUnpaddedPosition(column);
  }

  // Two positions given directly (a site's stored positions).
  void Positions(std::ostream& out, long consensusPosition, long referencePosition) const {
    out << std::setw(10) << consensusPosition;
    if (showRef) out << std::setw(10) << referencePosition;
  }

  // The flanks of the flank source around columns first to last, into left
  // and right; with `middle` also the bases of the range.
  void Flanks(long first, long last, bool withMiddle) {
    flankSource.GetFlanks(left, right, first, last, flankLength);
    if (withMiddle) flankSource.GetSubsequence(middle, first, last);
  }

  const std::string& ReadName(long readIndex) const {
    return contig.readNames.names[static_cast<std::size_t>(readIndex)];
  }

  Contig const& contig;
  const bool showRef;
  TextSequence const& flankSource;
  const long flankLength;
  const int flankWidth;
  const int nameWidth;
  // Reused for every site of the block.
  Str left;
  Str right;
  Str middle;
};

// Calls run(first, last, individuals) for every run of the contig's coverage
// profile.  Along a complemented compare sequence the positions fall as the
// columns rise: each run then ends just above the next run's start, and the
// last run ends at position 1.
template <class Run>
void ForEachCoverageRun(Contig const& contig, Run run) {
  Vector<long> profile;
  contig.GetCoverage(profile);
  const bool falling = contig.compareSequence->complemented;
  profile.cursor = 0;
  if (profile.size < 1) return;
  long first = profile.GetNext();
  while (profile.cursor + 1 < profile.size) {
    const long count = profile.GetNext();
    const long next = profile.GetNext();
    long last = next - 1;
    if (falling) last = profile.cursor < profile.size ? next + 1 : 1;
    run(first, last, count);
    first = next;
  }
}

}  // namespace Varisift
