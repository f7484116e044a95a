/*
 * Holds one read and ties three numberings together: padded contig columns, base numbers from 1 in
 * contig direction, and read-order positions, which run backwards when the read is complemented.
 * SetPaddedSequence comes first, since its length sizes the other arrays, and PHD bases come
 * before POLY peaks, which are checked against them. Load then trims the clip range by quality and
 * adds the calls to the contig's column counts. Column queries such as HasBaseAt leave a cursor
 * that GetBases, GetAlleleBase and SetGenotype work at. The release methods give memory back in
 * stages, according to what later steps still read.
 */
#include "model/sequence.h"

#include <cstring>
#include <iostream>

#include "input/files.h"
#include "input/parameters.h"
#include "model/contig.h"
#include "model/text_sequence.h"

namespace Varisift {

namespace {

// The index of a base in Contig::baseCounts, -1 for anything but A, C, G, T.
int CountIndex(char base) {
  switch (base) {
    case 'A': return Contig::BaseA;
    case 'C': return Contig::BaseC;
    case 'G': return Contig::BaseG;
    case 'T': return Contig::BaseT;
    default: return -1;
  }
}

// Lower case is accepted, and every other character, ambiguity codes included, becomes N.
char UpperBase(char c) {
  switch (c) {
    case 'A': case 'a': return 'A';
    case 'C': case 'c': return 'C';
    case 'G': case 'g': return 'G';
    case 'T': case 't': return 'T';
    default: return 'N';
  }
}

template <class T>
bool HasIndex(const OffsetVec<T>& v, long i) {
  return i >= v.Lo() && i <= v.Hi();
}

template <class T>
void ReleaseVec(OffsetVec<T>& v) {
  // Bases are numbered from 1, so with the bounds 0..0 HasIndex answers false for every real base.
  v.Limits(0, 0);
}

// The trace signals, their scales and the trace states.
void ReleaseSignals(Sequence& read) {
  ReleaseVec(read.primarySignal);
  ReleaseVec(read.primaryCrossSignal);
  ReleaseVec(read.secondarySignal);
  ReleaseVec(read.secondaryCrossSignal);
  ReleaseVec(read.primaryScale);
  ReleaseVec(read.secondaryScale);
  ReleaseVec(read.traceStates);
}

}  // namespace

// The clip range 1..0 is empty, the same pair that Load leaves for a rejected read.
Sequence::Sequence(const Parameters* settings)
    : parameters(settings),
      files(nullptr),
      readIndex(0),
      aceRecordPosition(0),
      unpaddedLength(0),
      paddedLength(0),
      paddedStart(0),
      firstColumn(0),
      endColumn(0),
      clipStart(1),
      clipEnd(0),
      nearSiteColumn(0),
      averageQuality(0),
      complemented(false),
      valid(true),
      indelHet(false),
      phdRead(false),
      contig(nullptr),
      primaryMeans(nullptr),
      secondaryMeans(nullptr),
      cursorColumn(0),
      cursorIndex(0),
      hetScore(0.0f),
      homScore(0.0f) {}

Sequence::~Sequence() {}

// ---- naming and placement ----

void Sequence::SetName(const Str& newName, long start, bool isComplemented, Files* context) {
  name.assign(newName.data, static_cast<std::size_t>(newName.length));
  paddedStart = start;
  complemented = isComplemented;
  files = context;
}

std::string Sequence::GetSourceIdString(char c, long start) const {
  // A negative start selects the delimiter form: with '_' the name "ab_12_x" gives "_12_", both
  // delimiters included. With fewer than two delimiters the id is empty.
  if (start < 0) {
    const std::size_t first = name.find(c);
    if (first == std::string::npos) return std::string();
    const std::size_t second = name.find(c, first + 1);
    if (second == std::string::npos) return std::string();
    return name.substr(first, second - first + 1);
  }
  // Here c is a length, not a character: start 2 and length 3 take "mpl" from "sample". The cast
  // keeps the value signed where plain char is unsigned, so that a negative length is caught
  // below.
  const long length = static_cast<signed char>(c);
  if (length < 0 || start + length > static_cast<long>(name.size())) return std::string();
  return name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

Str Sequence::GetSourceId(char c, long start) const {
  return Str(GetSourceIdString(c, start));
}

bool Sequence::NameMatches(const Str& text, long position) const {
  // A negative position searches the whole name, where an empty text never matches. At a fixed
  // position an empty text does match, and a name that ends too early compares unequal.
  if (position < 0) return text.length > 0 && name.find(text.data) != std::string::npos;
  if (position >= static_cast<long>(name.size())) return false;
  return name.compare(static_cast<std::size_t>(position), static_cast<std::size_t>(text.length),
                      text.data) == 0;
}

// ---- setters of the per-read loader ----

void Sequence::SetPaddedSequence(const Str& padded) {
  paddedLength = padded.length;
  paddedToUnpadded.assign(static_cast<std::size_t>(paddedLength), 0);
  long k = 0;
  for (long i = 0; i < paddedLength; ++i) {
    if (padded.data[i] == '*') {
      // A pad stores minus the number of bases before it, so "AC*GT" maps to 1, 2, -2, 3, 4. A pad
      // ahead of the first base stores 0. The coordinate methods all rely on the sign to tell pads
      // from bases.
      paddedToUnpadded[static_cast<std::size_t>(i)] = -k;
    } else {
      paddedToUnpadded[static_cast<std::size_t>(i)] = ++k;
    }
  }
  unpaddedLength = k;
  // The number of bases is known only after the first pass, so the calls are sized here and filled
  // by a second one.
  primaryCalls.Limits(1, unpaddedLength);
  for (long i = 0, u = 0; i < paddedLength; ++i) {
    if (padded.data[i] != '*') primaryCalls[++u] = UpperBase(padded.data[i]);
  }
  clipStart = 0;
  clipEnd = unpaddedLength - 1;
}

void Sequence::SetClipping(long start, long end) {
  if (start < 0 && end < 0) {
    clipStart = 1;
    clipEnd = unpaddedLength - 1;
    return;
  }
  // The limits are padded positions from 1. A single negative limit, or one outside the read,
  // marks the read invalid, and Load then rejects it.
  if (start == 0 || start < 0 || start > paddedLength || end < 1 || end > paddedLength) {
    clipEnd = 0;
    valid = false;
    return;
  }
  // A clip limit on a pad widens the range outward.
  const long first = paddedToUnpadded[static_cast<std::size_t>(start - 1)];
  // For "AC*GT" a start on the pad (-2) gives base 2 and an end on it gives 1 + 2 = 3. A start on
  // a leading pad gives base 1.
  clipStart = first > 0 ? first : (first == 0 ? 1 : -first);
  const long last = paddedToUnpadded[static_cast<std::size_t>(end - 1)];
  clipEnd = last > 0 ? last : (last == 0 ? 0 : 1 - last);
  // An end on a trailing pad points one past the last base: in "ACG*" the pad holds -3, which
  // gives 4 and is cut to 3.
  if (clipEnd > unpaddedLength) clipEnd = unpaddedLength;
}

void Sequence::AllocateBaseArrays() {
  // Needs the length set by SetPaddedSequence.
  const long n = unpaddedLength;
  secondaryCalls.Limits(1, n);
  amplitudeA.Limits(1, n);
  amplitudeC.Limits(1, n);
  amplitudeG.Limits(1, n);
  amplitudeT.Limits(1, n);
  primaryAmplitude.Limits(1, n);
  secondaryAmplitude.Limits(1, n);
  areaRatio.Limits(1, n);
  SizeAnalysisArrays();
  // Zero-filled, so a PHD or POLY file shorter than the read leaves zeros.
  const std::size_t entries = static_cast<std::size_t>(n) + 2;
  std::vector<char>(entries, 0).swap(qualities);
  std::vector<char>(entries, 0).swap(polySecondaryCalls);
  std::vector<long>(entries, 0).swap(peakPositions);
  // Slot 0 stays 0 and slot n + 1 holds a very large value, so the first and last bases also have
  // a neighbour on each side in SetPolyPeak.
  peakPositions[entries - 1] = 2147483647L;
}

void Sequence::SizeAnalysisArrays() {
  const long n = unpaddedLength;
  // The bounds of traceStates stand for the whole group: when they fit, nothing is touched.
  // ReleaseSignals resets them, so a call after it sets the limits of the genotype arrays again
  // too.
  if (traceStates.Lo() == 1 && traceStates.Hi() == n) return;
  primarySignal.Limits(1, n);
  primaryCrossSignal.Limits(1, n);
  secondarySignal.Limits(1, n);
  secondaryCrossSignal.Limits(1, n);
  primaryScale.Limits(1, n);
  secondaryScale.Limits(1, n);
  genotypePosterior.Limits(1, n);
  traceStates.Limits(1, n);
  genotypes.Limits(1, n);
}

void Sequence::ReleaseAnalysisArrays() {
  ReleaseSignals(*this);
  ReleaseVec(genotypePosterior);
  ReleaseVec(genotypes);
}

void Sequence::SetPhdBase(long i, const PhdRecord& record) {
  if (i < 1 || i > unpaddedLength) return;
  peakPositions[static_cast<std::size_t>(i)] = record.peakPosition;
  long quality = record.quality;
  // Values above 90 count as no quality, while 60 to 90 are capped: 97 gives 0 and 75 gives 59.
  if (quality > 90) {
    quality = 0;
  } else if (quality > 59) {
    quality = 59;
  }
  // Peak positions stay in read order, but qualities are stored in contig direction like the
  // calls. In a complemented read of 100 bases, i = 1 fills quality 100.
  const long u = complemented ? unpaddedLength - i + 1 : i;
  qualities[static_cast<std::size_t>(u)] = static_cast<char>(quality);
}

void Sequence::SetPolyPeak(long u, const PolyRecord& record) {
  if (u < 1 || u > unpaddedLength) return;
  // The amplitudes and calls are indexed by u, the peak positions by i; mixing them up would
  // compare a complemented read with the wrong peaks.
  const long i = complemented ? unpaddedLength - u + 1 : u;
  amplitudeA[u] = record.amplitudeA;
  amplitudeC[u] = record.amplitudeC;
  amplitudeG[u] = record.amplitudeG;
  amplitudeT[u] = record.amplitudeT;

  char s = record.secondaryBase;
  if (s == primaryCalls[u]) {
    s = 'N';
  } else if (s != 'N') {
    // The secondary peak must lie strictly between the midpoints from this
    // base's peak to its neighbours' peaks (read order; sentinels at the ends).
    const long d = 2 * record.secondaryPosition - peakPositions[static_cast<std::size_t>(i)];
    // With peaks at 100, 112 and 124, a secondary peak at 115 gives d = 118 and is kept; one at
    // 119 gives 126 and is dropped. Doubling avoids rounding the midpoints.
    if (!(peakPositions[static_cast<std::size_t>(i - 1)] < d &&
          d < peakPositions[static_cast<std::size_t>(i + 1)]))
      s = 'N';
  }
  polySecondaryCalls[static_cast<std::size_t>(u)] = s;
  secondaryCalls[u] = s;
  // A rejected secondary call or a zero primary area gives ratio 0, which also avoids the division
  // by zero.
  areaRatio[u] = (s != 'N' && record.primaryArea != 0) ? record.secondaryArea / record.primaryArea
                                                       : 0.0f;
  auto amplitudeOf = [&](char base) -> long {
    switch (base) {
      case 'A': return amplitudeA[u];
      case 'C': return amplitudeC[u];
      case 'G': return amplitudeG[u];
      case 'T': return amplitudeT[u];
      default: return 0;
    }
  };
  // An N has no amplitude of its own, so both values are 0, though the secondary call and ratio
  // set above remain.
  if (CountIndex(primaryCalls[u]) < 0) {
    primaryAmplitude[u] = 0;
    secondaryAmplitude[u] = 0;
    return;
  }
  primaryAmplitude[u] = amplitudeOf(primaryCalls[u]);
  secondaryAmplitude[u] = amplitudeOf(s);
}

// ---- loading and release ----

void Sequence::Load(Contig* owner, long qualityLimit, long windowLength) {
  contig = owner;
  if (files != nullptr) {
    files->LoadSequence(*owner, *this);
  } else {
    valid = false;
  }
  const long L = unpaddedLength;
  // A read hanging over either end of the consensus is cut to the contig's columns. This is done
  // before the quality test, so rejected reads have their column range too.
  firstColumn = paddedStart < 0 ? 0 : paddedStart;
  endColumn = paddedStart + paddedLength;
  if (endColumn > owner->paddedLength) endColumn = owner->paddedLength;

  // Quality beyond the read's bases counts as 0.
  auto q = [&](long u) -> long {
    return (u >= 1 && u <= L) ? static_cast<long>(qualities[static_cast<std::size_t>(u)]) : 0;
  };

  bool usable = valid && L > windowLength && windowLength > 0;
  if (usable) {
    const long W = windowLength;
    // Window sums are compared with T instead of averages with the limit. For a window of 10 and a
    // limit of 25, T is 250 and the single-base minimum m is 18.
    const long T = W * qualityLimit;
    const long m = static_cast<long>(0.75 * static_cast<double>(qualityLimit));
    const long s = clipStart;
    const long e = clipEnd;

    // Left window: the first of s .. e - W (at least s) whose sum reaches T.
    long sum = 0;
    for (long u = s; u < s + W; ++u) sum += q(u);
    long b = s;
    // When the clip range is shorter than the window, only the start s is tried.
    const long lastStart = e - W > s ? e - W : s;
    while (sum < T && b < lastStart) {
      // Moving the window by one base adds the base entering at the right and drops the one
      // leaving at the left, so the sum always covers W bases.
      sum += q(b + W) - q(b);
      ++b;
    }
    if (sum < T) {
      usable = false;
    } else {
      while (b < L && q(b) < m) ++b;
      // A window that reaches T may still begin with poor bases; the loop above has passed those
      // below m.
      clipStart = b;

      // Right window: ends at f, slides left while below T and its left
      // neighbour lies right of the new clip start.
      long f = e;
      sum = 0;
      for (long u = e - W + 1; u <= e; ++u) sum += q(u);
      // Running out of room here does not reject the read, unlike on the left; trimming goes on
      // from where the window stopped.
      while (sum < T && f - W > clipStart) {
        sum += q(f - W) - q(f);
        --f;
      }
      while (q(f) < m && f > clipStart) --f;
      clipEnd = f;

      // At least two bases must remain between the trimmed ends.
      if (clipEnd <= clipStart) {
        usable = false;
      } else {
        long total = 0;
        for (long u = clipStart; u <= clipEnd; ++u) total += q(u);
        averageQuality = static_cast<char>(total / (clipEnd - clipStart + 1));
      }
    }
  }

  if (!usable) {
    // The return below comes before the counting, so a rejected read adds nothing to the contig's
    // columns.
    clipStart = 1;
    clipEnd = 0;
    valid = false;
    if (parameters != nullptr && parameters->verbosity > 0)
      std::cerr << "Warning: invalid sequence " << name << std::endl;
    return;
  }

  // Passing the current columnBase as first drops no column; the arrays only grow to the read's
  // end.
  if (owner->windowedColumns) owner->HoldColumns(owner->columnBase, endColumn);
  std::vector<long>* counts = owner->baseCounts;
  for (long c = firstColumn; c < endColumn; ++c) {
    // IsCoveredBase also places cursorIndex, at which the calls below are read, so it has to run
    // for each column.
    if (!IsCoveredBase(c) || c < owner->columnBase) continue;
    const std::size_t column = owner->ColumnSlot(c);
    const int primary = CountIndex(primaryCalls[cursorIndex]);
    // A primary A with a secondary G adds 2 to A and 1 to G; an N adds nothing.
    if (primary >= 0 && column < counts[primary].size()) counts[primary][column] += 2;
    const int secondary = CountIndex(secondaryCalls[cursorIndex]);
    if (secondary >= 0 && column < counts[secondary].size()) counts[secondary][column] += 1;
  }
}

void Sequence::ReleaseTraceInput() {
  ReleaseVec(primaryAmplitude);
  ReleaseVec(amplitudeA);
  ReleaseVec(amplitudeC);
  ReleaseVec(amplitudeG);
  ReleaseVec(amplitudeT);
  ReleaseVec(areaRatio);
  // Swapping with an empty vector gives the storage back, which clear() need not do.
  std::vector<char>().swap(polySecondaryCalls);
}

void Sequence::Release() {
  // The PHD rewrite that must come first while -update is on and -indel is
  // off is the caller's (the streaming pipeline's release step).  With -indel
  // a released read is read again at the end of the contig: the indel locus
  // stage reads its pad map, calls, qualities and peak positions, and, with
  // -update, the PHD rewrite also its genotypes.  Otherwise nothing of its
  // bases is read again and every per-base array goes, so that the memory
  // of a contig follows the reads around the scored columns only.
  const bool lociFollow = parameters == nullptr || parameters->indelSearch;
  // Without parameters both later stages are assumed to follow, so the read keeps the most.
  const bool rewriteFollows = parameters == nullptr || (parameters->updateFiles && parameters->indelSearch);
  if (rewriteFollows) {
    ReleaseSignals(*this);
  } else {
    ReleaseAnalysisArrays();
    ReleaseVec(secondaryCalls);
    if (!lociFollow) {
      ReleaseVec(primaryCalls);
      std::vector<long>().swap(paddedToUnpadded);
    }
  }
  ReleaseTraceInput();
  std::string().swap(phdText);
  ReleaseVec(secondaryAmplitude);
  if (!lociFollow) {
    std::vector<char>().swap(qualities);
    std::vector<long>().swap(peakPositions);
  }
}

void Sequence::ReleaseLocusData() {
  std::vector<char>().swap(qualities);
  std::vector<long>().swap(peakPositions);
  // The PHD rewrite still needs the calls and the pad map, so they stay when files are to be
  // updated.
  if (parameters != nullptr && parameters->updateFiles) return;
  ReleaseVec(primaryCalls);
  std::vector<long>().swap(paddedToUnpadded);
}

// ---- clip range and coordinates ----

long Sequence::GetClipStart() const {
  // In a complemented read of 100 bases the stored range 11..80 becomes 21..90 in read order, so
  // each end is computed from the opposite limit.
  return (complemented && clipEnd != 0) ? unpaddedLength - clipEnd + 1 : clipStart;
}

long Sequence::GetClipEnd() const {
  return (complemented && clipStart != 0) ? unpaddedLength - clipStart + 1 : clipEnd;
}

long Sequence::GetUnpaddedIndex(long column) const {
  if (!Covers(column)) return -1;
  const long v = MapAt(column);
  // A pad gives the base after it: -2 becomes 3. A column outside the read gives -1.
  return v > 0 ? v : 1 - v;
}

long Sequence::GetReadPosition(long column) const {
  if (!Covers(column)) return 0;
  const long v = MapAt(column);
  if (!complemented) return v > 0 ? v : -v;
  // A pad gives the base before it in read order, whichever way the read lies. With 4 bases and a
  // pad of -2, a complemented read gives 4 - 2 = 2, which is contig-direction base 3.
  return v > 0 ? unpaddedLength - v + 1 : unpaddedLength + v;
}

long Sequence::GetPaddedColumn(long u) const {
  // Pads only push bases to the right, so base u cannot lie before slot u - 1 and the search
  // starts there. A base that is not found gives the column just past the read.
  long i = u - 1 < 0 ? 0 : u - 1;
  while (i < paddedLength && paddedToUnpadded[static_cast<std::size_t>(i)] != u) ++i;
  return paddedStart + i;
}

long Sequence::GetCursorReadPosition() const {
  return complemented ? unpaddedLength - cursorIndex + 1 : cursorIndex;
}

long Sequence::GetPeakPosition(long u) const {
  const long i = complemented ? unpaddedLength - u + 1 : u;
  // Once the peak positions are released the array is empty and every request gives 0.
  if (i < 0 || static_cast<std::size_t>(i) >= peakPositions.size()) return 0;
  return peakPositions[static_cast<std::size_t>(i)];
}

void Sequence::GetSiteScores(float& het, float& hom) const {
  het = hetScore;
  hom = homScore;
}

long Sequence::SetClipFromConsensus(long consensusPosition, const TextSequence& consensus) {
  const long column = consensus.GetAlignedPosition(consensusPosition);
  if (!Covers(column)) return 0;
  const long r = GetReadPosition(column);
  // A position outside the read's bases is returned without changing the clip range.
  if (r < 1 || r > unpaddedLength) return r;
  if (!complemented) {
    clipEnd = r;
    return r;
  }
  // The read's end lies on the left in contig direction, so clipStart moves. With 100 bases and r
  // = 30 it becomes 71, and GetClipEnd then gives 30.
  clipStart = unpaddedLength - r + 1;
  return clipStart;
}

// ---- base queries ----

bool Sequence::HasBaseAt(long column) {
  cursorColumn = column;
  if (!Covers(column)) return false;
  const long v = MapAt(column);
  // On a pad the cursor goes to the base before it, and that base decides the answer. For a column
  // outside the read cursorIndex keeps its old value.
  cursorIndex = v > 0 ? v : -v;
  if (cursorIndex == 0) return false;
  return primaryCalls[cursorIndex] != 'N';
}

bool Sequence::IsCalledBase(long column) {
  cursorColumn = column;
  if (!Covers(column)) return false;
  // Unlike HasBaseAt, a pad is refused here. It leaves cursorIndex at 0 or below, so the methods
  // working at the cursor check their index first.
  cursorIndex = MapAt(column);
  if (cursorIndex <= 0) return false;
  return primaryCalls[cursorIndex] != 'N';
}

bool Sequence::IsNearSite(long column) {
  // A nearSiteColumn of 0 means that no site is set. Past this test cursorIndex moves but
  // cursorColumn does not.
  if (nearSiteColumn == 0 || !Covers(column) || !Covers(nearSiteColumn)) return false;
  const long v = MapAt(column);
  cursorIndex = v > 0 ? v : -v;
  long distance = MapAt(nearSiteColumn) - cursorIndex;
  if (distance < 0) distance = -distance;
  return distance <= 14;
}

// ---- at the cursor ----

void Sequence::GetBases(char& primary, char& secondary) const {
  primary = HasIndex(primaryCalls, cursorIndex) ? primaryCalls[cursorIndex] : 'N';
  secondary = HasIndex(secondaryCalls, cursorIndex) ? secondaryCalls[cursorIndex] : 'N';
}

char Sequence::GetAlleleBase() {
  if (!HasIndex(primaryCalls, cursorIndex)) return 'N';
  const char c = primaryCalls[cursorIndex];
  if (contig == nullptr || !contig->consensus.IsValidBase(cursorColumn)) return c;
  const char consensusBase = contig->consensus.bases[static_cast<std::size_t>(contig->consensus.cursor)];
  // A primary call that differs from the consensus is the allele itself; when they agree, the
  // secondary call is handed out instead.
  if (c != consensusBase) return c;
  if (!HasIndex(secondaryCalls, cursorIndex)) return 'N';
  char& secondary = secondaryCalls[cursorIndex];
  // Clearing this bit turns 'g' into 'G'. The reference makes the change in the stored call as
  // well.
  if (secondary >= 'a' && secondary <= 'z') secondary = static_cast<char>(secondary & ~32);
  return secondary;
}

void Sequence::SetGenotype(char first, char second, Genotype_t genotypeClass, float posterior) {
  const long u = cursorIndex;
  if (!HasIndex(genotypes, u) || !HasIndex(genotypePosterior, u) || !HasIndex(primaryCalls, u) ||
      !HasIndex(secondaryCalls, u))
    return;
  genotypes[u] = genotypeClass;
  genotypePosterior[u] = posterior;
  // Without trace states the state is 0, so none of the Changed classes is set.
  const int state = HasIndex(traceStates, u) ? static_cast<int>(traceStates[u]) : 0;
  switch (genotypeClass) {
    case HomozygousFirst:
      if (state & (ReplacedByConsensus | WeakConsensus)) genotypes[u] = ChangedToFirst;
      primaryCalls[u] = first;
      secondaryCalls[u] = first;
      break;
    case HomozygousSecond:
      // This test compares with the calls as they were, so it must run before they are overwritten
      // below.
      if (((state & WeakConsensus) && second != primaryCalls[u]) ||
          ((state & ReplacedByConsensus) && second != secondaryCalls[u]))
        genotypes[u] = ChangedToSecond;
      primaryCalls[u] = second;
      secondaryCalls[u] = second;
      break;
    case Heterozygous: {
      const signed char a = static_cast<signed char>(first);
      const signed char b = static_cast<signed char>(second);
      // A heterozygous pair is stored in ascending order, whichever allele came first: T and C
      // give primary C and secondary T.
      primaryCalls[u] = static_cast<char>(a < b ? a : b);
      secondaryCalls[u] = static_cast<char>(a < b ? b : a);
      break;
    }
    default:
      break;
  }
}

long Sequence::GetQualityPercent() const {
  if (!HasIndex(genotypePosterior, cursorIndex)) return 0;
  const float x = 100.0f * genotypePosterior[cursorIndex];
  // A posterior that is not a number (or below 0) gives no quality at all.
  if (!(x > 0.0f)) return 0;
  // A posterior of 1.0 gives 100 and is cut to 99, so the result stays within 0..99.
  if (x > 99.9f) return 99;
  return static_cast<long>(x);
}

// ---- text extraction ----

bool Sequence::GetSequence(Str& out, long column, long n, bool reverse) const {
  // Bases are appended to what out already holds, and a false answer leaves it unchanged.
  if (!Covers(column) || n < 0) return false;
  const long v = MapAt(column);
  if (!reverse) {
    const long b = v > 0 ? v : -v;  // a pad: the base before it
    if (b == 0 || b + n > unpaddedLength) return false;
    for (long u = b; u < b + n; ++u) out.Append(primaryCalls[u]);
    return true;
  }
  const long b = v > 0 ? v : 1 - v;  // a pad: the base after it
  if (b > unpaddedLength || b - n < 0) return false;
  // The reverse direction only changes the order; the bases are not complemented.
  for (long u = b; u > b - n; --u) out.Append(primaryCalls[u]);
  return true;
}

bool Sequence::GetSequencePair(Str& primary, Str& secondary, long column, long n) const {
  if (!Covers(column) || n < 0) return false;
  const long v = MapAt(column);
  long b;
  long step;
  // The walk follows read order, so a complemented read is read leftwards, its bases as stored. A
  // pad at the column starts it from the neighbour on the far side of the walk.
  if (!complemented) {
    b = v > 0 ? v : -v;
    if (b == 0 || b + n > unpaddedLength) return false;
    step = 1;
  } else {
    b = v > 0 ? v : 1 - v;
    if (b > unpaddedLength || b - n < 0) return false;
    step = -1;
  }
  for (long k = 0, u = b; k < n; ++k, u += step) {
    const char call = primaryCalls[u];
    primary.Append(call);
    const char other = HasIndex(secondaryCalls, u) ? secondaryCalls[u] : 'N';
    const bool strong = HasIndex(areaRatio, u) && areaRatio[u] >= 0.25f;
    // A missing or weak secondary call repeats the primary one, so both strings grow by n
    // characters. After ReleaseTraceInput there are no ratios and the two pieces are equal.
    secondary.Append(other != 'N' && strong ? other : call);
  }
  return true;
}

bool SequenceNameLess(const Sequence* a, const Sequence* b) {
  // Compares bytes, so upper case sorts before lower case.
  return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
}

bool SequenceStartLess(const Sequence* a, const Sequence* b) {
  // Reads with the same start count as equal, so their relative order is up to the sort that uses
  // this.
  return a->paddedStart < b->paddedStart;
}

}  // namespace Varisift
