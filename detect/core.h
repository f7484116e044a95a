// The detection core shared by the streaming and the in-memory pipeline:
// per-contig set-up, the consensus rebuild rule, the column means rule, the
// column step (scoring one consensus column from the reads that cover it)
// and the creation of a SNP site with one genotype record per read.
#pragma once

#include <algorithm>
#include <vector>

#include "detect/column.h"
#include "input/parameters.h"
#include "model/contig.h"
#include "model/sequence.h"

namespace Varisift {

// What the column step found at one column.
struct ColumnOutcome {
  float score = 0.0f;       // after the repeat cap and the reference flip
  char consensusBase = 0;
  char allele = 0;          // the allele call (consensus base when none was made)
  long covering = 0;        // reads with a covered base at the column
  bool flipped = false;     // reference-compare flip applied
};

class DetectionCore {
 public:
  // Per-contig set-up: the contig's copies of the settings, reference mode,
  // the Column's settings and the per-column vectors, sized to the contig or,
  // `windowed`, empty: then each loaded read makes them hold its columns
  // (Contig::HoldColumns), and the pipeline drops the columns behind it.
  DetectionCore(Contig& contig, const Parameters& settings, bool windowed = false);

  // Sets the consensus base at the column from the weighted call counts; the
  // caller has just queried the column on the consensus (IsBase or IsValidBase).
  void RebuildColumn(long column);
  // Column means of the four trace groups, where the consensus base is valid.
  void ColumnMeans(long column);

  // The column step.  `forEachCandidate(take)` calls take(read) for every
  // candidate read in the driver's order.  With `alwaysCallAllele` the allele
  // call is made at every scored column (streaming), else only where the
  // score reaches the limit.  Returns false when the column is not scored.
  template <class ForEachCandidate>
  bool ScoreColumn(long column, bool insideRepeat, bool alwaysCallAllele, ForEachCandidate forEachCandidate,
                   ColumnOutcome& outcome);

  const Parameters& settings;
  Contig& contig;
  float limit;
  // The score of a column capped inside a repeat: the limit, or the next
  // float above it when the limit's float lies below its whole percent (0.7f
  // is 0.69999999), so that a capped site shows the limit itself (70, not
  // 69) and still compares as the limit everywhere.
  float cappedScore;
  bool referencePresent = false;
  bool referenceCompare = false;
};

// Whether columns, visited in increasing order, lie inside a microsatellite
// (first and last column both included).  The in-memory pipeline moves its
// cursor by at most one repeat per column, and a column that makes it move
// counts as outside; the streaming pipeline's rule is exact.  Past the last
// repeat the interval is (padded length, padded length).
class RepeatInterval {
 public:
  typedef MarkedSites<RepeatSite>::Map Map;
  // The cursor is the caller's: it is placed on the first repeat here.
  RepeatInterval(Map& repeats, Map::iterator& cursor, long paddedLength, bool stepwise);
  bool Inside(long column);

 private:
  void Take();  // the interval of the repeat at the cursor
  Map& repeats_;
  Map::iterator& cursor_;
  long end_;
  bool stepwise_;
  long first_ = -1, last_ = -1;
};

// The reads whose columns hold the current column, in contig order, for
// columns visited in increasing order; the contig's reads and their pad maps
// stay as they are while it is in use.
class ReadsOverColumn {
 public:
  explicit ReadsOverColumn(Contig& contig);
  // Makes the column current.
  void MoveTo(long column);
  // Calls take(read) for every read over the current column, in contig order.
  template <class Take>
  void ForEach(Take take) const {
    for (size_t i : active_) take(reads_[i]);
  }

 private:
  std::vector<Sequence*> reads_;  // contig order
  std::vector<size_t> byStart_;   // indices into reads_ by padded start
  size_t next_ = 0;               // first of byStart_ not yet made active
  std::vector<size_t> active_;    // indices of the reads over the column, increasing
};

// Files a SNP site at the column with one genotype record per read of the
// contig's Column (every read's cursor stands on the column).
void AddSnpSite(Contig& contig, long column, float score, char consensusBase, char allele, bool genotypeListed,
                bool columnListed, const ManualSite* indelTag);

template <class ForEachCandidate>
bool DetectionCore::ScoreColumn(long c, bool insideRepeat, bool alwaysCallAllele, ForEachCandidate forEachCandidate,
                                ColumnOutcome& outcome) {
  Column& column = contig.column;
  column.DeleteAll();
  outcome = ColumnOutcome();
  const size_t at = static_cast<size_t>(c);
  TextSequence& consensus = contig.consensus;
  if (!consensus.IsValidBase(c)) {
    if (c >= 0 && c < contig.paddedLength) contig.sourceCounts[at] = 0;
    return false;
  }
  const char base = consensus.bases[static_cast<size_t>(consensus.cursor)];
  if (referencePresent && !contig.reference.IsBase(c)) {
    contig.sourceCounts[at] = 0;
    return false;
  }
  long covering = 0;
  forEachCandidate([&](Sequence* read) {
    if (!read->IsCoveredBase(c)) return;
    read->ScoreSite(c);
    column.AddSequence(read);
    ++covering;
  });
  float score = column.Score();
  if (settings.microsatelliteMode == 2 && insideRepeat && score >= limit) score = cappedScore;
  bool flipped = false;
  if (referenceCompare && score < limit && contig.reference.IsValidBase(c) &&
      contig.reference.bases[static_cast<size_t>(contig.reference.cursor)] != base) {
    score = 1.0f - score;
    flipped = true;
  }
  outcome.score = score;
  outcome.consensusBase = base;
  outcome.allele = base;
  outcome.covering = covering;
  outcome.flipped = flipped;
  if (alwaysCallAllele || score >= limit) {
    if (flipped) {
      column.SetAllele(base);
    } else {
      outcome.allele = column.GetAllele(base);
    }
  }
  contig.sourceCounts[at] = static_cast<long>(column.size());
  return true;
}

}  // namespace Varisift
