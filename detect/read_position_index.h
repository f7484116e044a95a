// The read base at an unpadded consensus position, as the indel search
// needs it: the read's contig index (1..L) of the base aligned at the
// position's column (a read pad there gives the base before it in the read's
// direction), or 0 when the position lies past the consensus or the read
// does not cover its column.  A position below 1 counts as position 1, as in
// the consensus's own conversion (TextSequence::GetAlignedPosition): a read
// whose extent begins before the consensus is measured from position 1.
#pragma once

#include "model/sequence.h"
#include "model/text_sequence.h"

namespace Varisift {

inline long ReadIndexAt(const Sequence& read, const TextSequence& consensus, long p) {
  if (p > consensus.unpaddedLength || consensus.unpaddedLength < 1) return 0;
  const long column = consensus.GetAlignedPosition(p < 1 ? 1 : p);
  if (!read.Covers(column)) return 0;
  const long r = read.GetReadPosition(column);
  const long L = read.unpaddedLength;
  if (r < 1 || r > L) return 0;
  return read.complemented ? L - r + 1 : r;
}

}  // namespace Varisift
