// The read's alignment features that the indel search and the indel
// genotyping read: how far into a read the search may go, and how the read
// is aligned across a candidate locus.
#include <algorithm>
#include <cstdlib>

#include "detect/indel_read_stats.h"
#include "detect/read_position_index.h"
#include "model/contig.h"
#include "model/sequence.h"
#include "model/text_sequence.h"

namespace Varisift {

namespace {

// Run of N calls that ends the usable part of a read, and how far the scan looks.
const long kNRun = 8;
const long kScanLimit = 899;

}  // namespace

long Sequence::GetUsableLength(long index) const {
  const long L = unpaddedLength;
  const long step = complemented ? -1 : 1;
  const long baseLength = complemented ? index - 20 : L - index - 20;
  auto scanned = [&](long j) {
    if (complemented) return j > 2 && L - j - 1 <= kScanLimit && j <= L;
    return j < L - 2 && j <= kScanLimit && j >= 1;
  };
  long previousPeak = GetPeakPosition(index);
  long run = 0;
  for (long j = index + step; scanned(j); j += step) {
    const long peak = GetPeakPosition(j);
    if (peak == previousPeak) continue;  // a base sharing its peak with the one before
    previousPeak = peak;
    if (primaryCalls[j] != 'N') {
      run = 0;
      continue;
    }
    if (++run == kNRun) return std::min(baseLength, std::labs(j - index) - (kNRun - 1));
  }
  return baseLength;
}

namespace {

// The window of both region statistics: [start, start + length), kept two
// positions inside the read's clip range on the consensus.  False when it
// holds fewer than 3 positions or reaches a position the read or the
// consensus does not hold; indices gets the read index of each position.
bool IndelWindow(const Sequence& read, const TextSequence& consensus, long position, long length,
                 long& start, std::vector<long>& indices) {
  const long cs = consensus.GetUnpaddedPosition(read.GetPaddedColumn(read.clipStart));
  const long ce = consensus.GetUnpaddedPosition(read.GetPaddedColumn(read.clipEnd));
  start = position;
  if (position < cs + 2) {
    start = cs + 2;
    length = position - cs + length - 2;
  }
  length = std::min(length, ce - start - 2);
  if (length < 3) return false;
  indices.resize(static_cast<std::size_t>(length));
  for (long c = 0; c < length; ++c) {
    const long index = ReadIndexAt(read, consensus, start + c);
    if (index == 0) return false;
    indices[static_cast<std::size_t>(c)] = index;
  }
  return true;
}

long QualityAt(const Sequence& read, long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= read.qualities.size()) return 0;
  return read.qualities[static_cast<std::size_t>(index)];
}

long MeanQuality(const Sequence& read, const std::vector<long>& indices) {
  long sum = 0;
  for (long index : indices) sum += QualityAt(read, index);
  return sum / static_cast<long>(indices.size());
}

}  // namespace

IndelReadStats Sequence::IndelRegionStats(long position, long length,
                                          const TextSequence& consensus) const {
  IndelReadStats stats;
  long start = 0;
  std::vector<long> indices;
  if (!IndelWindow(*this, consensus, position, length, start, indices)) {
    stats.insertQuality = -1;
    return stats;
  }
  stats.valid = true;
  stats.meanQuality = MeanQuality(*this, indices);
  const long n = static_cast<long>(indices.size());
  long pads = 0;
  for (long c = 1; c < n; ++c)
    if (indices[static_cast<std::size_t>(c)] == indices[static_cast<std::size_t>(c - 1)]) ++pads;
  // Read bases that share their consensus position with the base before them
  // are inserted relative to the consensus.  The walk ends at the read's end.
  long inserted = 0, insertSum = 0;
  const long r0 = indices[0];
  long previous = consensus.GetUnpaddedPosition(GetPaddedColumn(r0));
  for (long i = r0 + 1; i < r0 + n && i <= unpaddedLength; ++i) {
    const long p = consensus.GetUnpaddedPosition(GetPaddedColumn(i));
    if (p == previous) {
      ++inserted;
      insertSum += QualityAt(*this, i);
    }
    previous = p;
  }
  const long net = inserted - pads;
  if (net > 0) {
    stats.gapCount = net;
    stats.insertQuality = insertSum / inserted;
  }
  return stats;
}

IndelReadStats Sequence::IndelPeakSpacingStats(long position, long length,
                                               const TextSequence& consensus) const {
  IndelReadStats stats;
  long start = 0;
  std::vector<long> indices;
  if (!IndelWindow(*this, consensus, position, length, start, indices)) return stats;
  stats.valid = true;
  stats.meanQuality = MeanQuality(*this, indices);
  const long L = unpaddedLength;
  long qualitySum = 0;
  double ratioSum = 0.0;
  for (std::size_t c = 1; c < indices.size(); ++c) {
    const long r = indices[c];
    if (r == indices[c - 1] + 1) continue;
    ++stats.gapCount;
    // Spacing window around the discontinuity, inside the read.
    long lo = r <= 1 ? r : std::max(r - 5, 1L);
    long hi = r >= L - 2 ? r : std::min(r + 5, L - 2);
    long sum = 0;
    for (long i = lo; i <= hi; ++i) sum += QualityAt(*this, i);
    qualitySum += sum / (hi - lo + 1);
    long smallest = 99999, largest = 0;
    for (long i = lo; i < hi; ++i) {
      const long spacing = std::labs(GetPeakPosition(i + 1) - GetPeakPosition(i));
      if (spacing <= 0) continue;
      smallest = std::min(smallest, spacing);
      largest = std::max(largest, spacing);
    }
    ratioSum += static_cast<double>(smallest) / (static_cast<double>(largest) + 0.0001);
  }
  if (stats.gapCount > 0) {
    stats.gapQuality = qualitySum / stats.gapCount;
    stats.spacingRatio = ratioSum / static_cast<double>(stats.gapCount);
  }
  return stats;
}

bool Sequence::HasBaseInRange(long a, long b) {
  if (a >= b || contig == nullptr || contig->compareSequence == nullptr) return false;
  const TextSequence& compare = *contig->compareSequence;
  // Positions below 1 count as position 1; those beyond the sequence hold no base.
  for (long p = a; p < b && p <= compare.unpaddedLength; ++p)
    if (HasBaseAt(compare.GetAlignedPosition(p))) return true;
  return false;
}

}  // namespace Varisift
