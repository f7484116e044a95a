// Varisift::IndelDetector: finds heterozygous insertion/deletion
// polymorphisms in one contig.  The pipelines make one per contig when -indel
// is on; it
//   1. prepares the contig (PrepareContig): the tandem repeats of the compare
//      sequence that cut the reads' searched extents, the searched lengths;
//   2. searches each read (SearchRead) with the per-read heterozygous-indel
//      test and files one HetIndelResults record per searched read;
//   3. clusters the credible indel positions into loci, scores and genotypes
//      every locus and stores the accepted loci, their navigation records and
//      the reads' genotypes in the contig (AnalyzeLoci).
// With -idat it also writes its working data to the standard output.
//
// Every position it computes or stores is an unpadded position of the
// contig's compare sequence (from 1); repeat sites keep padded columns.  It
// refers to the contig, its reads and its compare sequence and owns none of
// them.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "detect/het_indel_results.h"
#include "detect/indel_locus_results.h"
#include "detect/indel_log_prob_tables.h"
#include "lib/str.h"

namespace Varisift {

class Contig;
class Sequence;
class TextSequence;

class IndelDetector {
 public:
  IndelLogProbTables logProbTables;  // the test's two log-probability tables (fitted constants)
  std::multimap<Str, HetIndelResults> readResults;  // per searched read, by name (strcmp order)
  long maxInsertionLength;   // longest insertion searched
  long maxDeletionLength;    // longest deletion searched
  std::vector<int> repeatLimits;     // minimum copies of a repeat by unit length 1, 2, ...
  std::map<char, double> upstreamSums;  // upstream statistics the last test left behind
  std::map<char, long> upstreamCounts;
  double upstreamQuality;    // carried upstream quality, -1.0 at construction
  bool showIndelData;        // -idat
  std::map<long, long> coverage;  // position -> reads with a called base there (-idat only)
  std::multiset<long> crediblePositions;  // indel positions of calls above -1.0 (complemented
                                          // reads' moved as the locus stage moves them)

  IndelDetector(bool showIndelData, const std::vector<int>& repeatLimits);
  ~IndelDetector();
  IndelDetector(const IndelDetector&) = delete;
  IndelDetector& operator=(const IndelDetector&) = delete;

  // ---- the pipelines' steps ----
  void PrepareContig(Contig& contig);
  void SearchRead(Contig& contig, Sequence& read, const TextSequence& compare);
  // The in-memory pipeline's whole search: prepare, every valid read, loci.
  void ProcessContig(Contig& contig);
  // The locus stage: loci, their scores, navigation records and genotypes.
  void AnalyzeLoci(Contig& contig);

  // ---- streaming: what the locus stage will read of a released read ----
  // A locus reads the reads with a base within 60 positions of it (its
  // genotyping window); one more to spare.
  static const long kLocusReach = 61;
  // True once no read that is still to be searched (the first of them
  // starting at `nextStartColumn`) can make a call within reach of the read.
  bool Settled(Contig& contig, const Sequence& read, long nextStartColumn) const;
  // A credible call of a searched read lies within reach of the read.
  bool NearCredibleCall(Contig& contig, const Sequence& read) const;

  // ---- helpers of the search ----
  // The extent start..end cut at the contig's indel repeats, in pairs of
  // positions (both included), left to right.
  std::vector<std::pair<long, long> > ReadSegments(Contig& contig, long start, long end, bool complemented) const;
  // (position beside, distance to) the nearest repeat inside the record's
  // searched interval; (-1, -1) when none.
  std::pair<long, long> NearestRepeatSite(Contig& contig, const HetIndelResults& result) const;
  void SetRepeatPosition(Contig& contig, HetIndelResults& result) const;  // dbmsatPosn only
  void SetRepeatDistance(Contig& contig, HetIndelResults& result) const;  // msatPosn, dbmsatPosn, msDist
  // Column of an unpadded compare-sequence position (below 1 counts as 1);
  // false beyond the sequence.
  static bool PositionColumn(const TextSequence& compare, long position, long& column);
  // Reads with a called base at the position; 0 beyond the compare sequence.
  long CountReadsAt(long position, Contig& contig) const;
  // Reads with a called base at any of position - w .. position + w - 1.
  long CountReadsNear(long position, Contig& contig, long halfWidth) const;

  // ---- clustering of indel positions ----
  // Groups of sorted positions whose neighbours lie at most gap apart; sorts
  // the positions and appends a sentinel.
  static std::unique_ptr<std::vector<std::vector<long> > > GroupByGap(std::vector<long>& positions, long gap);
  // One-dimensional k-medians from the given start centres.
  static std::vector<int> KMedians(const std::vector<long>& group, int k, std::vector<long>& centres, long& total);
  // k values at distinct random indices.
  static std::unique_ptr<std::vector<long> > RandomSample(const std::vector<long>& values, int k);
  static double Median(std::vector<long> values);
  // Loci (start and end set) of the positions; reseeds the random numbers.
  static std::unique_ptr<std::vector<IndelLocusResults> > FindLoci(std::vector<long>& positions, long gap,
                                                                  long maxSpan);

 private:
  // Scores one locus and, when it is accepted and has a positive read, stores
  // it with its navigation record and the covering reads' genotypes.
  void AnalyzeLocus(Contig& contig, IndelLocusResults& locus);
  // The reads' coverage at a position for -idat, counted when first needed
  // (in the streaming pipeline only then are all reads there loaded).
  long CoverageAt(long position, Contig& contig);
  // First and last compare-sequence positions of the read's columns.
  void ReadPositions(Contig& contig, const Sequence& read, long& first, long& last) const;
  void WriteRepeatSites(const Contig& contig) const;
  void WriteReadRows(Contig& contig);
  static void WriteLocusTable(const std::vector<IndelLocusResults>& loci);
};

}  // namespace Varisift
