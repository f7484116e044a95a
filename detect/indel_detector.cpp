// The indel detector's preparation of a contig and its search of the reads:
// each read's extent is cut at the tandem repeats of the compare sequence,
// the read is tested first on its first repeat-free segment and, failing a
// call there, on its whole extent, and the outcome is filed under its name.
#include "detect/indel_detector.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "detect/repeats.h"
#include "lib/progress_meter.h"
#include "model/contig.h"
#include "model/sequence.h"
#include "model/text_sequence.h"

namespace Varisift {

namespace {

// Unpadded position of a repeat bound's column on the compare sequence.  The
// end column of a repeat that reaches the sequence's last base lies past the
// sequence; it counts as one past the last base, so that such a repeat stays
// at the end instead of taking position 0.
long BoundPosition(const TextSequence& compare, long column) {
  if (column >= compare.offset + compare.paddedLength) return compare.unpaddedLength + 1;
  return compare.GetUnpaddedPosition(column);
}

// Unpadded compare-sequence position of a read's base (contig index); false
// for an index outside the read.
bool IndexPosition(const Sequence& read, const TextSequence& compare, long index, long& position) {
  if (index < 1 || index > read.unpaddedLength) return false;
  position = compare.GetUnpaddedPosition(read.GetPaddedColumn(index));
  return true;
}

}  // namespace

IndelDetector::IndelDetector(bool showData, const std::vector<int>& limits)
    : logProbTables(),
      readResults(),
      maxInsertionLength(0),
      maxDeletionLength(0),
      repeatLimits(limits),
      upstreamSums(),
      upstreamCounts(),
      upstreamQuality(-1.0),
      showIndelData(showData),
      coverage() {}

IndelDetector::~IndelDetector() {}

bool IndelDetector::PositionColumn(const TextSequence& compare, long position, long& column) {
  if (position > compare.unpaddedLength) return false;
  try {
    column = compare.GetAlignedPosition(position);
  } catch (const std::out_of_range&) {
    return false;
  }
  return true;
}

void IndelDetector::PrepareContig(Contig& contig) {
  contig.indelRepeats.sites.clear();
  FindRepeats(*contig.compareSequence, contig.indelRepeats.sites, repeatLimits);
  if (showIndelData) WriteRepeatSites(contig);
  maxInsertionLength = maxDeletionLength = contig.maxIndelLength;
  std::cerr << "Searching for indel sites with insertion/deletion lengths up to " << maxInsertionLength << "/"
            << maxDeletionLength << std::endl;
  // The coverage of -idat is counted when a read's indel position needs it
  // (CoverageAt): the streaming pipeline calls this before any read is loaded.
  coverage.clear();
}

void IndelDetector::SearchRead(Contig& contig, Sequence& read, const TextSequence& compare) {
  const long span = maxInsertionLength + maxDeletionLength;
  // The searched extent, in the read's own reading direction, from its clip start.
  const long s0 = std::max(read.GetClipStart(), 3L);
  long startPos = 0, endPos = 0;
  if (!read.complemented) {
    const long u = read.GetUsableLength(s0);
    if (!IndexPosition(read, compare, s0, startPos) || !IndexPosition(read, compare, s0 + u, endPos)) return;
  } else {
    const long i = read.unpaddedLength - s0 + 1;
    const long u = read.GetUsableLength(i);
    if (!IndexPosition(read, compare, i, endPos) || !IndexPosition(read, compare, i - u, startPos)) return;
  }
  const std::vector<std::pair<long, long> > segments = ReadSegments(contig, startPos, endPos, read.complemented);
  const bool cut = segments.size() >= 2;

  HetIndelResults r;
  r.llr = -7.0;
  r.msatPosn = -1;
  r.segmentStart = startPos;
  r.segmentEnd = endPos;
  auto test = [&](long a, long b) {
    read.TestHetIndel(a, b, compare, r, logProbTables, maxInsertionLength, maxDeletionLength, false, upstreamSums,
                      upstreamCounts, upstreamQuality, 20, 0.05);
    r.complement = read.complemented;
  };

  // First the segment the read reads first, when repeats cut the extent.
  if (cut) {
    const std::pair<long, long>& first = read.complemented ? segments.back() : segments.front();
    r.segmentStart = first.first;
    r.segmentEnd = first.second;
    if (std::labs(first.first - first.second) >= span) {
      test(first.first, first.second);
      r.start = first.first;
      r.end = first.second;
      upstreamQuality = r.upstreamQ;
    }
  }
  if (!(cut && r.llr > -1.5)) {
    // Otherwise the whole extent.
    r.llr = -7.0;
    if (std::labs(startPos - endPos) < span) return;
    test(startPos, endPos);
    // A call on a cut read must lie well past the first segment.
    bool voided = false;
    if (cut) {
      voided = read.complemented ? r.indelPosn > r.segmentStart - 20 : r.indelPosn < r.segmentEnd + 20;
    }
    r.start = startPos;
    r.end = endPos;
    r.msDist = 999;
    SetRepeatDistance(contig, r);
    if (r.msDist <= 60 || voided) {
      r.llr = -7.0;
      r.indelPosn = 0;
    }
  }
  if (showIndelData) {
    const long length = compare.unpaddedLength;
    r.nAlnReads = (r.indelPosn <= 10 || r.indelPosn >= length - 10)
                      ? 1
                      : std::max(CoverageAt(r.indelPosn, contig), 1L);
  }
  if (r.llr > -1.0) crediblePositions.insert(r.complement ? std::max(r.indelPosn - std::labs(r.indelLen), 1L)
                                                          : r.indelPosn);
  readResults.insert(std::make_pair(Str(read.name), r));
}

void IndelDetector::ReadPositions(Contig& contig, const Sequence& read, long& first, long& last) const {
  const TextSequence& compare = *contig.compareSequence;
  first = compare.GetUnpaddedPosition(read.firstColumn);
  last = compare.GetUnpaddedPosition(read.endColumn - 1);
  if (first < 1) first = 1;
  if (last < 1) last = compare.unpaddedLength;
}

bool IndelDetector::Settled(Contig& contig, const Sequence& read, long nextStartColumn) const {
  if (nextStartColumn >= contig.paddedLength) return true;
  long first = 0, last = 0;
  ReadPositions(contig, read, first, last);
  // A later read's calls lie at or behind its start, a complemented read's
  // up to the longest indel before it.
  long next = contig.compareSequence->GetUnpaddedPosition(std::max(nextStartColumn, 0L));
  if (next < 1) next = 1;
  return last + kLocusReach < next - maxInsertionLength;
}

bool IndelDetector::NearCredibleCall(Contig& contig, const Sequence& read) const {
  long first = 0, last = 0;
  ReadPositions(contig, read, first, last);
  auto near = crediblePositions.lower_bound(first - kLocusReach);
  return near != crediblePositions.end() && *near <= last + kLocusReach;
}

void IndelDetector::ProcessContig(Contig& contig) {
  PrepareContig(contig);
  ProgressMeter meter(static_cast<int>(contig.size()));
  for (Sequence* read : contig) {
    meter.Step(nullptr);
    if (read->valid) SearchRead(contig, *read, *contig.compareSequence);
  }
  AnalyzeLoci(contig);
}

std::vector<std::pair<long, long> > IndelDetector::ReadSegments(Contig& contig, long start, long end,
                                                               bool complemented) const {
  const TextSequence& compare = *contig.compareSequence;
  std::vector<std::pair<long, long> > segments;
  long cur = start;
  for (const auto& entry : contig.indelRepeats.sites) {
    const RepeatSite& site = entry.second;
    const long s = BoundPosition(compare, site.position);
    const long e = BoundPosition(compare, site.end);
    const long copies = static_cast<long>(std::labs(e - s) / (static_cast<double>(site.unitLength) + 0.00001));
    // Runs of one base always cut; longer units only with more than 8 copies.
    if (site.unitLength > 1 && copies <= 8) continue;
    if (!complemented) {
      if (s > cur && e <= end) {
        segments.push_back(std::make_pair(cur, s - 1));
        cur = s;
      }
    } else if (s >= cur && e < end) {
      segments.push_back(std::make_pair(cur, e));
      cur = e + 1;
    }
  }
  segments.push_back(std::make_pair(cur, end));
  return segments;
}

std::pair<long, long> IndelDetector::NearestRepeatSite(Contig& contig, const HetIndelResults& r) const {
  const TextSequence& compare = *contig.compareSequence;
  std::pair<long, long> nearest(-1, -1);
  for (const auto& entry : contig.indelRepeats.sites) {
    const long s = BoundPosition(compare, entry.second.position);
    const long e = BoundPosition(compare, entry.second.end);
    if (s < r.start || e > r.end) continue;
    const long d = r.complement ? std::labs(s - r.indelPosn) : std::labs(e - r.indelPosn);
    if (nearest.second == -1 || d < nearest.second) nearest = std::make_pair(r.complement ? e + 1 : s - 1, d);
  }
  return nearest;
}

void IndelDetector::SetRepeatDistance(Contig& contig, HetIndelResults& r) const {
  const std::pair<long, long> nearest = NearestRepeatSite(contig, r);
  r.msatPosn = r.dbmsatPosn = nearest.first;
  if (nearest.first != -1) r.msDist = nearest.second;
}

void IndelDetector::SetRepeatPosition(Contig& contig, HetIndelResults& r) const {
  r.dbmsatPosn = NearestRepeatSite(contig, r).first;
}

long IndelDetector::CountReadsAt(long position, Contig& contig) const {
  long column = 0;
  if (!PositionColumn(*contig.compareSequence, position, column)) return 0;
  long count = 0;
  for (Sequence* read : contig) {
    if (read->HasBaseAt(column)) ++count;
  }
  return count;
}

long IndelDetector::CountReadsNear(long position, Contig& contig, long w) const {
  if (w <= 0) return 0;
  std::vector<long> columns;
  for (long p = position - w; p <= position + w - 1; ++p) {
    long column = 0;
    if (PositionColumn(*contig.compareSequence, p, column)) columns.push_back(column);
  }
  long count = 0;
  for (Sequence* read : contig) {
    for (long column : columns) {
      if (read->HasBaseAt(column)) {
        ++count;
        break;
      }
    }
  }
  return count;
}

long IndelDetector::CoverageAt(long position, Contig& contig) {
  auto found = coverage.find(position);
  if (found != coverage.end()) return found->second;
  const long count = CountReadsAt(position, contig);
  coverage[position] = count;
  return count;
}

}  // namespace Varisift
