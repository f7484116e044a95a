#include "detect/indel_read_stats.h"
#include "model/sequence.h"
#include "model/text_sequence.h"

namespace Varisift {

long Sequence::GetUsableLength(long) const { return 0; }

IndelReadStats Sequence::IndelRegionStats(long, long, const TextSequence&) const {
  IndelReadStats stats;
  stats.insertQuality = -1;
  return stats;
}

IndelReadStats Sequence::IndelPeakSpacingStats(long, long, const TextSequence&) const {
  return IndelReadStats();
}

bool Sequence::HasBaseInRange(long, long) { return false; }

}  // namespace Varisift
