// Tandem-repeat finders: microsatellites of the consensus (units of 1 to 6
// bases, by running match scores) and the repeats the indel search works
// around (units of 1 to 10 bases, by counting exact copies).
#pragma once

#include <map>
#include <vector>

#include "model/sites.h"

namespace Varisift {

class TextSequence;

// Adds the microsatellites of the sequence to the map, keyed by their first
// column; a site already filed under the same key is replaced.
void FindMicrosatellites(const TextSequence& sequence, std::multimap<long, RepeatSite>& sites);

// Adds the repeats of at least the minimum copy count for their unit length
// (the caller empties the map first).
void FindRepeats(const TextSequence& sequence, std::multimap<long, RepeatSite>& sites,
                 const std::vector<int>& minimumCopies);

// Prints the two score tables of FindMicrosatellites (six rows of n + 1
// values each, row k for unit length k + 1) for debugging.
void DumpRepeatTables(const char* bases, long n, const std::vector<std::vector<int>>& forward,
                      const std::vector<std::vector<int>>& backward, const char* label);

}  // namespace Varisift
