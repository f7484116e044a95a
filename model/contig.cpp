/*
 * Sets up and tears down a contig and keeps its per-column arrays in step with the columns being
 * worked on. SetConsensus comes before HoldColumns, which caps its spare room by the padded
 * length. Lookup by name goes through readsByName, while sorting reorders the owning list and
 * leaves that map alone.
 */
#include "model/contig.h"

#include <algorithm>


namespace Varisift {

Contig::Contig(const Parameters* settings)
    : parameters(settings),
      compareSequence(&consensus),
      paddedLength(0),
      maxIndelLength(0),
      indelSearch(false),
      sourceIdLength(0),
      sourceIdStart(0),
      indelScoreLimit(80.0f) {}

Contig::~Contig() {
  std::vector<long>().swap(sourceCounts);
  DeleteAll();
}

void Contig::SetConsensus(const std::string& padded) {
  consensus.SetSequence(padded);
  paddedLength = static_cast<long>(padded.size());
  sourceCounts.assign(padded.size(), 0);
}

void Contig::HoldColumns(long first, long end) {
  const long held = static_cast<long>(baseCounts[0].size());
  const long dead = first - columnBase;
  // With columnBase 0, 100 slots held and first = 60, 120 >= 100 holds, so 60 slots go and
  // columnBase becomes 60; with first = 40 nothing moves.
  if (dead > 0 && 2 * dead >= held) {
    const long drop = dead < held ? dead : held;
    for (std::vector<long>& counts : baseCounts) counts.erase(counts.begin(), counts.begin() + drop);
    for (std::vector<double>& stats : traceStats) stats.erase(stats.begin(), stats.begin() + drop);
    columnBase = first;
  }
  const long wanted = end - columnBase;
  if (wanted > static_cast<long>(baseCounts[0].size())) {
    // Room grows by doubling, but never beyond the contig's last column.
    const long room = static_cast<long>(baseCounts[0].capacity());
    if (wanted > room) {
      // With room 100, wanted 120 and 150 columns left in the contig, min(200, 150) gives 150.
      const long grown = std::max(wanted, std::min(2 * room, paddedLength - columnBase));
      for (std::vector<long>& counts : baseCounts) counts.reserve(static_cast<std::size_t>(grown));
      for (std::vector<double>& stats : traceStats) stats.reserve(static_cast<std::size_t>(grown));
    }
    for (std::vector<long>& counts : baseCounts) counts.resize(static_cast<std::size_t>(wanted), 0);
    for (std::vector<double>& stats : traceStats) stats.resize(static_cast<std::size_t>(wanted), 0.0);
  }
}

Sequence* Contig::GetSequence(const std::string& name) const {
  std::map<std::string, Sequence*>::const_iterator found = readsByName.find(name);
  return found == readsByName.end() ? nullptr : found->second;
}

void Contig::SortSequencesByName() {
  sort(SequenceNameLess);
}

}  // namespace Varisift
