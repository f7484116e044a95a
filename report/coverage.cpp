// The coverage profile of a contig: runs of consecutive bases of the compare
// sequence covered by the same number of individuals.
#include "lib/vector.h"
#include "model/contig.h"

namespace Varisift {

// Appends (first unpadded position of a run, individuals covering it) for
// every run, then one position past the last base.  Pads take no part, so a
// run goes on across them.
void Contig::GetCoverage(Vector<long>& profile) const {
  TextSequence& compare = *compareSequence;
  if (paddedLength >= 1) {
    long previous = -1;
    for (long column = 0; column < paddedLength; ++column) {
      if (!compare.IsBase(column)) continue;
      const long individuals = sourceCounts[static_cast<std::size_t>(column)];
      if (individuals == previous) continue;
      profile.Append(compare.GetCursorPosition());
      profile.Append(individuals);
      previous = individuals;
    }
  }
  profile.Append(compare.unpaddedLength + 1);
}

}  // namespace Varisift
