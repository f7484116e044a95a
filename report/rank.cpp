// The rank rule: turns a percent score into a rank 1 (best) to 6 by the run's
// five rank thresholds, when ranks are in use or the caller asks for a rank.
#include "input/files.h"

namespace Varisift {

long Files::Rank(long score, bool force) const {
  if (!force && rankLimit == 0) return score;
  for (long rank = 1; rank <= 5; ++rank) {
    if (score >= rankThresholds[rank - 1]) return rank;
  }
  return 6;
}

}  // namespace Varisift
