// Contig::Process, the detection core and the in-memory pipeline (-lomem
// off): every read is loaded first and every step runs over the whole contig.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

#include "detect/core.h"
#include "detect/indel_detector.h"
#include "detect/orderings.h"
#include "detect/repeats.h"
#include "lib/progress_meter.h"

namespace Varisift {

// ---- the detection core ----

DetectionCore::DetectionCore(Contig& owner, const Parameters& parameters, bool windowed)
    : settings(parameters), contig(owner), limit(parameters.scoreLimit / 100.0f), cappedScore(limit) {
  // A site's percent is its score times 100 as a double, truncated.
  if (static_cast<long>(static_cast<double>(limit) * 100.0) < static_cast<long>(parameters.scoreLimit))
    cappedScore = std::nextafter(limit, 2.0f);
  contig.maxIndelLength = settings.maxIndelLength;
  contig.indelSearch = settings.indelSearch;
  contig.sourceIdLength = settings.sourceIdLength;
  contig.sourceIdStart = settings.sourceIdStart;
  contig.indelScoreLimit = settings.indelScoreLimit;
  if (settings.referenceMode != 0 && contig.reference.unpaddedLength > 0) {
    contig.compareSequence = &contig.reference;
    referencePresent = true;
    referenceCompare = settings.referenceMode == 2;
  }
  contig.column.SetParameters(settings);
  // Every column is held, or (windowed) the loaded reads and the pipeline
  // make the arrays hold the columns of the window as it goes.
  const size_t columns = static_cast<size_t>(std::max(contig.paddedLength, 0L));
  const size_t held = windowed ? 0 : columns;
  contig.columnBase = 0;
  contig.windowedColumns = windowed;
  for (std::vector<long>& counts : contig.baseCounts) std::vector<long>(held, 0).swap(counts);
  for (std::vector<double>& stats : contig.traceStats) std::vector<double>(held, 0.0).swap(stats);
  if (contig.sourceCounts.size() < columns) contig.sourceCounts.resize(columns, 0);
}

// Picks the most frequent base of the column. The strict comparison settles ties in the order A,
// C, G, T: counts 3, 5, 5, 0 give C, and a column without counts gives N. The result goes to the
// consensus cursor, so the caller must have tested this same column with IsBase or IsValidBase
// just before.
void DetectionCore::RebuildColumn(long c) {
  static const char kLetters[4] = {'A', 'C', 'G', 'T'};
  const size_t at = contig.ColumnSlot(c);
  char base = 'N';
  long best = 0;
  for (int k = 0; k < 4; ++k) {
    if (contig.baseCounts[k][at] > best) {
      best = contig.baseCounts[k][at];
      base = kLetters[k];
    }
  }
  TextSequence& consensus = contig.consensus;
  consensus.bases[static_cast<size_t>(consensus.cursor)] = base;
}

// Slots 0 to 3 hold sums, 4 to 7 their counts and 8 to 11 the means: a sum of 6.0 over a count of
// 4 stores 1.5. A group with no count keeps its earlier mean, which avoids dividing by zero.
void DetectionCore::ColumnMeans(long c) {
  const size_t at = contig.ColumnSlot(c);
  for (int group = 0; group < 4; ++group) {
    const double count = contig.traceStats[4 + group][at];
    if (count != 0.0) contig.traceStats[8 + group][at] = contig.traceStats[group][at] / count;
  }
}

RepeatInterval::RepeatInterval(Map& repeats, Map::iterator& cursor, long paddedLength, bool stepwise)
    : repeats_(repeats), cursor_(cursor), end_(paddedLength), stepwise_(stepwise) {
  cursor_ = repeats_.begin();
  if (stepwise_) Take();
}

// Past the last repeat both bounds become the padded length, which no column of the contig
// reaches, so Inside then answers false.
void RepeatInterval::Take() {
  if (cursor_ == repeats_.end()) {
    first_ = last_ = end_;
  } else {
    first_ = cursor_->second.position;
    last_ = cursor_->second.end;
  }
}

// Columns must be asked in ascending order, because the cursor never moves back. Both ends of a
// repeat count as inside. In stepwise mode a call advances by one repeat at most and answers false
// for the column that made it advance: with repeats 10..20 and 21..30, column 21 gives false and
// column 22 true.
bool RepeatInterval::Inside(long c) {
  if (stepwise_) {
    if (c > last_) {
      if (cursor_ != repeats_.end()) ++cursor_;
      Take();
      return false;
    }
    return c >= first_;
  }
  // Skips as many repeats as needed: for column 25 with repeats 5..10 and 20..30, the first is
  // taken, passed over, and the second answers true.
  if (last_ < c) {
    for (Take(); c > last_ && cursor_ != repeats_.end(); Take()) ++cursor_;
  }
  return first_ <= c && c <= last_;
}

// Files a site with the genotypes of the reads now in contig.column, so it must run while that
// still holds the reads scored for c.
void AddSnpSite(Contig& contig, long c, float score, char consensusBase, char allele, bool genotypeListed,
                bool columnListed, const ManualSite* indelTag) {
  SnpSite site(c, score, consensusBase, allele);
  site.genotypeListed = genotypeListed;
  site.columnListed = columnListed;
  if (indelTag != nullptr) {
    site.manualIndel = true;
    // The site keeps the pointer, so the tag must outlive it.
    site.manualIndelTag = indelTag;
  }
  site.consensusPosition = contig.consensus.GetUnpaddedPosition(c);
  site.referencePosition = contig.reference.IsBase(c) ? contig.reference.GetUnpaddedPosition(c) : 0;
  for (Source* source : contig.column) {
    for (Sequence* read : *source) {
      Genotype genotype;
      genotype.readIndex = read->readIndex;
      genotype.readPosition = read->GetCursorReadPosition();
      read->GetBases(genotype.base1, genotype.base2);
      genotype.qualityPercent = read->GetQualityPercent();
      genotype.complemented = read->complemented;
      // The peak of this very base: peak positions run in read order.
      genotype.peakPosition = read->peakPositions[static_cast<size_t>(genotype.readPosition)];
      site.genotypes.push_back(genotype);
    }
  }
  std::sort(site.genotypes.begin(), site.genotypes.end(),
            GenotypeNameCompare<std::vector<std::string> >(contig.readNames.names));
  contig.snpSites.Insert(site);
}

// ---- the reads over a column ----

ReadsOverColumn::ReadsOverColumn(Contig& contig) : reads_(contig.begin(), contig.end()) {
  // Only the indices are sorted by start; reads_ stays in contig order, so comparing two indices
  // compares contig order.
  byStart_.resize(reads_.size());
  for (size_t i = 0; i < reads_.size(); ++i) byStart_[i] = i;
  std::stable_sort(byStart_.begin(), byStart_.end(),
                   [this](size_t a, size_t b) { return reads_[a]->paddedStart < reads_[b]->paddedStart; });
}

// Must be called with ascending columns, since a read passed by next_ is never looked at again.
// The end is exclusive: a read starting at 100 with 50 map entries leaves at column 150.
void ReadsOverColumn::MoveTo(long c) {
  // A read holds the columns its pad map covers (what IsCoveredBase asks).
  auto end = [this](size_t i) { return reads_[i]->paddedStart + static_cast<long>(reads_[i]->paddedToUnpadded.size()); };
  active_.erase(std::remove_if(active_.begin(), active_.end(), [&](size_t i) { return end(i) <= c; }), active_.end());
  for (; next_ < byStart_.size() && reads_[byStart_[next_]]->paddedStart <= c; ++next_) {
    const size_t i = byStart_[next_];
    if (end(i) <= c) continue;
    // Inserting by index keeps active_ in contig order whatever the start order: 5 joining 2 and 7
    // gives 2, 5, 7.
    active_.insert(std::upper_bound(active_.begin(), active_.end(), i), i);
  }
}

// ---- Contig ----

void Contig::Process(const Parameters& settings) {
  std::cerr << "Processing the contig " << consensus.name << '\n';
  if (settings.lowMemory) {
    FindSnpsStreaming(settings);
  } else {
    FindSnps(settings);
  }
  SortSequencesByName();
}

void Contig::FindSnps(const Parameters& settings) {
  ProgressMeter meter(100);
  DetectionCore core(*this, settings);
  const int reads = static_cast<int>(size());
  meter.SetTotal(3 * reads);
  meter.Reset();
  for (Sequence* read : *this) {
    meter.Step(nullptr);
    read->Load(this, settings.qualityLimit, settings.windowLength);
  }
  for (long c = 0; c < paddedLength; ++c) {
    if (consensus.IsValidBase(c)) core.RebuildColumn(c);
  }
  if (indelSearch && reads > 0) {
    IndelDetector detector(settings.showIndelData, settings.repeatMinCopies);
    detector.ProcessContig(*this);
  }
  const bool capRepeats = settings.microsatelliteMode == 2;
  if (settings.microsatelliteMode != 0) FindMicrosatellites(consensus, microsatellites.sites);
  // A column that the ACE consensus holds as 'N' (an ambiguity code such as
  // R at a heterozygous column) is rebuilt and scored too, but only now: the
  // indel search and the repeat finder above see it as 'N', as the streaming
  // pipeline finds its repeats on the ACE consensus before loading a read.
  for (long c = 0; c < paddedLength; ++c) {
    if (consensus.IsBase(c) && !consensus.IsValidBase(c)) core.RebuildColumn(c);
  }
  for (int k = 0; k < 8; ++k) std::fill(traceStats[k].begin(), traceStats[k].end(), 0.0);
  for (Sequence* read : *this) {
    meter.Step(nullptr);
    read->AnalyzeTrace();
  }
  for (long c = 0; c < paddedLength; ++c) {
    if (consensus.IsValidBase(c)) core.ColumnMeans(c);
  }
  for (Sequence* read : *this) {
    meter.Step(nullptr);
    read->Normalize();
  }
  RepeatInterval repeats(microsatellites.sites, microsatellites.cursor, paddedLength, true);
  std::cerr << "Searching for SNPs" << '\n';
  // The column loop shows its own progress from 0 %.
  ProgressMeter columnMeter(paddedLength > 0 ? static_cast<int>(paddedLength) : 1);
  columnMeter.Reset();
  // Each column is offered only the reads whose columns hold it, in contig
  // order (the order the scores are combined in), so that the work grows with
  // the reads around a column and not with the reads of the contig.
  ReadsOverColumn covering(*this);
  auto coveringReads = [&covering](auto take) { covering.ForEach(take); };
  for (long c = 0; c < paddedLength; ++c) {
    columnMeter.Step(nullptr);
    const bool inside = capRepeats && repeats.Inside(c);
    covering.MoveTo(c);
    ColumnOutcome outcome;
    if (!core.ScoreColumn(c, inside, false, coveringReads, outcome)) continue;
    if (outcome.score >= core.limit)
      AddSnpSite(*this, c, outcome.score, outcome.consensusBase, outcome.allele, true, false, nullptr);
  }
  AddManualSites();
}

// Runs after the column loop, so that a tagged column which already has sites is only flagged, not
// filed twice.
void Contig::AddManualSites() {
  for (auto& entry : manualSites.sites) {
    const long p = entry.second.position;
    auto existing = snpSites.sites.equal_range(p);
    if (existing.first != existing.second) {
      for (auto it = existing.first; it != existing.second; ++it) {
        it->second.columnListed = true;
        it->second.genotypeListed = true;
      }
      continue;
    }
    // This test also places the consensus cursor that the next line reads.
    if (!consensus.IsValidBase(p)) continue;
    const char base = consensus.bases[static_cast<size_t>(consensus.cursor)];
    // The column object is shared with the main loop and may still hold its last reads.
    column.DeleteAll();
    for (Sequence* read : *this) {
      if (!read->IsCoveredBase(p)) continue;
      read->ScoreSite(p);
      column.AddSequence(read);
    }
    // Recorded whatever its value: a manual site is not held to the score limit.
    const float score = column.Score();
    const char allele = column.GetAllele(base);
    // The site lists every covering read's genotype, as the streaming
    // pipeline's forced sites do.
    AddSnpSite(*this, p, score, base, allele, false, true, nullptr);
  }
}

}  // namespace Varisift
