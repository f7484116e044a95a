// The streaming pipeline (the default, -lomem on): the contig's reads, in
// order of their padded start, move through a window.  Each pass loads a
// batch of reads, rebuilds the consensus as far as the loaded reads allow,
// analyses, normalises and scores every read and column whose data is
// complete, and releases the reads wholly behind the scored columns, so that
// only the reads around the current part of the contig hold their per-base
// arrays.
#include <algorithm>
#include <iostream>
#include <memory>
#include <vector>

#include "detect/core.h"
#include "detect/indel_detector.h"
#include "detect/orderings.h"
#include "detect/repeats.h"
#include "lib/progress_meter.h"

namespace Varisift {

namespace {

// The PHD rewrite of one read (the PHD tag writer, which does nothing while
// updating is off).  A read whose PHD file was never read is left alone, so
// that no file appears for it.
void RewritePhdFile(Sequence& read) {
  if (!read.phdRead) return;
  read.UpdatePhdFile();
}

}  // namespace

// Rewrites one read's PHD file with its read tags.
struct UpdateSeq {
  void operator()(Sequence* read) const { RewritePhdFile(*read); }
};

namespace {

long EndOf(const Sequence* read) { return read->paddedStart + read->paddedLength; }

// A cursor over one of the two manual column-tag lists: the tag position in
// force at the current column.
struct TagCursor {
  explicit TagCursor(MarkedSites<ManualSite>& tags) : next(tags.sites.begin()), end(tags.sites.end()) {}
  // Brings the current tag up to the column; true when it stands there.
  bool At(long c) {
    if (c > position) {
      while (next != end) {
        position = next->first;
        tag = &next->second;
        ++next;
        if (!(position < c)) break;
      }
    }
    return c == position;
  }
  MarkedSites<ManualSite>::Map::iterator next, end;
  long position = -1;
  const ManualSite* tag = nullptr;
};

}  // namespace

void Contig::FindSnpsStreaming(const Parameters& settings) {
  DetectionCore core(*this, settings, true);
  std::vector<Sequence*> ordered(begin(), end());
  std::stable_sort(ordered.begin(), ordered.end(), SequenceStartLess);
  const size_t total = ordered.size();
  const bool verbose = settings.verbosity > 2;

  std::unique_ptr<IndelDetector> detector;
  if (indelSearch && total > 0) {
    detector.reset(new IndelDetector(settings.showIndelData, settings.repeatMinCopies));
    detector->PrepareContig(*this);
  }
  const bool capRepeats = settings.microsatelliteMode == 2;
  if (settings.microsatelliteMode == 1 || capRepeats) {
    microsatellites.sites.clear();
    FindMicrosatellites(consensus, microsatellites.sites);
  }
  MarkedSites<RepeatSite>::Map::iterator repeatCursor;
  RepeatInterval repeats(microsatellites.sites, repeatCursor, paddedLength, false);
  TagCursor snpTags(manualSites);
  TagCursor indelTags(manualIndelSites);

  ProgressMeter meter(static_cast<int>(paddedLength + 4 * static_cast<long>(total)));
  meter.Reset();
  samples.reserve(total);
  long held = 0, peak = 0;
  size_t load = 0, analysis = 0, normalised = 0, released = 0;
  // Released reads up to here have been given up by the indel locus stage
  // (or kept for a call near them).
  size_t settled = 0;
  // The normalised valid reads that may still cover the next column, in
  // padded-start order: each column is offered only these, so its work grows
  // with the reads around it, not with the reads behind a long one.
  std::vector<Sequence*> active;
  size_t activated = 0;
  long consensusFrontier = 0, meansFrontier = 0, scoreFrontier = 0;

  auto release = [&](Sequence* read) {
    if (verbose) std::cerr << "Releasing sequence " << read->name << '\n';
    meter.Step(settings.updateFiles ? "updating PHD files" : "processing");
    // Without indel detection the read's tags are final now; with it they
    // wait for the indel genotypes at the end of the contig.
    if (settings.updateFiles && !settings.indelSearch) RewritePhdFile(*read);
    read->Release();
    --held;
  };

  for (;;) {
    // Loading: the window refills to its largest size so far, at least 50 reads.
    const long batch = peak - held >= 50 ? peak - held : 50;
    for (long loaded = 0; loaded < batch && load < total; ++loaded) {
      Sequence* read = ordered[load];
      ++held;
      read->Load(this, settings.qualityLimit, settings.windowLength);
      read->ReleaseAnalysisArrays();
      Sample sample;
      sample.readIndex = read->readIndex;
      sample.clipStart = read->GetClipStart();
      sample.clipEnd = read->GetClipEnd();
      sample.averageQuality = read->averageQuality;
      samples.push_back(sample);
      ++load;
      meter.Step("reading sequences");
    }
    peak = std::max(peak, held);

    // Every column before w is covered only by loaded reads.
    const long w = load < total ? ordered[load]->paddedStart : paddedLength;
    // The per-column arrays: nothing asks again for a column before the
    // scored ones or before the first read still held; the consensus
    // rebuild below reaches w.
    const long behind = std::min(scoreFrontier, released < total ? ordered[released]->paddedStart : paddedLength);
    HoldColumns(std::max(behind, 0L), std::min(w, paddedLength));
    if (verbose) std::cerr << "Building consensus for sites " << consensusFrontier << " - " << w << '\n';
    for (long c = std::max(consensusFrontier, 0L); c < std::min(w, paddedLength); ++c) {
      if (consensus.IsBase(c)) core.RebuildColumn(c);
    }
    consensusFrontier = std::max(consensusFrontier, w);

    // Analysis of the reads whose columns are all rebuilt.
    while (analysis < load) {
      Sequence* read = ordered[analysis];
      if (read->valid) {
        if (load < total && EndOf(read) >= consensusFrontier - 20) break;
        if (detector) {
          if (verbose) std::cerr << "DEBUG: Searching sequence " << read->name << " for indels." << '\n';
          detector->SearchRead(*this, *read, *compareSequence);
        }
        read->AnalyzeTrace();
        read->ReleaseTraceInput();
        meter.Step("processing");
      }
      ++analysis;
    }
    const long a = analysis < total ? ordered[analysis]->paddedStart : paddedLength;
    for (long c = std::max(meansFrontier, 0L); c < std::min(a, paddedLength); ++c) {
      if (consensus.IsValidBase(c)) core.ColumnMeans(c);
    }
    meansFrontier = std::max(meansFrontier, a);

    // Normalisation of the reads whose columns all have their means.
    while (normalised < analysis) {
      Sequence* read = ordered[normalised];
      if (read->valid) {
        if (analysis < total && EndOf(read) >= meansFrontier - 20) break;
        read->Normalize();
        meter.Step("processing");
      }
      ++normalised;
    }
    const long n = normalised < total ? std::min(ordered[normalised]->paddedStart, paddedLength) : paddedLength;

    if (verbose) std::cerr << "Processing sites " << scoreFrontier << " - " << n << '\n';
    for (long c = std::max(scoreFrontier, 0L); c < n; ++c) {
      meter.Step("searching for SNPs");
      const bool inside = capRepeats && repeats.Inside(c);
      // Candidates: the normalised valid reads, in padded-start order, up to
      // the first that starts after the column.  Reads that end before it
      // cover nothing here and leave the list.
      while (activated < normalised) {
        Sequence* read = ordered[activated++];
        if (read->valid) active.push_back(read);
      }
      active.erase(std::remove_if(active.begin(), active.end(), [c](const Sequence* read) { return EndOf(read) < c; }),
                   active.end());
      auto candidates = [&](auto take) {
        for (Sequence* read : active) {
          if (read->paddedStart > c) break;
          take(read);
        }
      };
      ColumnOutcome outcome;
      if (!core.ScoreColumn(c, inside, true, candidates, outcome)) continue;
      if (verbose) {
        std::cerr << "Phase4: posn " << c << " " << outcome.covering << " sequences. score "
                  << static_cast<double>(outcome.score) << '\n';
      }
      const bool snpTag = snpTags.At(c);
      const bool indelTag = indelTags.At(c);
      if (outcome.score >= core.limit || snpTag || indelTag) {
        AddSnpSite(*this, c, outcome.score, outcome.consensusBase, outcome.allele, outcome.score >= core.limit,
                   snpTag, indelTag ? indelTags.tag : nullptr);
      }
    }
    scoreFrontier = std::max(scoreFrontier, n);

    // Release of the reads wholly behind the scored columns, in order.
    while (released < load) {
      Sequence* read = ordered[released];
      // A valid read is released only once normalised and wholly scored, so
      // that a read lying left of the consensus is not freed before its
      // analysis.
      if (read->valid && (released >= normalised || EndOf(read) >= scoreFrontier)) break;
      release(read);
      ++released;
    }
    // With indel detection a released read keeps what the locus stage reads
    // only while a call near it is possible, so that memory follows the window.
    if (detector) {
      const long next = analysis < total ? ordered[analysis]->paddedStart : paddedLength;
      for (; settled < released && detector->Settled(*this, *ordered[settled], next); ++settled) {
        if (!detector->NearCredibleCall(*this, *ordered[settled])) ordered[settled]->ReleaseLocusData();
      }
    }
    if (scoreFrontier >= paddedLength) break;
  }

  // Final phase.
  while (released < load) release(ordered[released++]);
  std::cerr << '\n' << '\n';
  // That the PHD files were updated is said at the end of the run, once
  // they are in place.
  if (!settings.updateFiles) std::cerr << "Not updating the PHD files." << '\n';
  if (detector) {
    detector->AnalyzeLoci(*this);
    detector.reset();
    // With indel detection the PHD files wait for the indel genotypes.
    std::for_each(ordered.begin(), ordered.end(), UpdateSeq());
  }
  std::sort(samples.begin(), samples.end(), SampleSorter(readNames.names));
}

}  // namespace Varisift
