// Varisift::Contig: one contig of the ACE file with everything its analysis
// produces.  It is the owning list of its reads; it holds the padded consensus
// and the reference read, the per-column counts and trace statistics, the
// column scorer, the site containers, the indel results and the per-read
// sample records.  Columns are padded consensus columns from 0.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "detect/column.h"
#include "detect/sample.h"
#include "lib/str.h"
#include "lib/vector.h"
#include "model/indel_records.h"
#include "model/read_lists.h"
#include "model/sequence.h"
#include "model/sites.h"
#include "model/string_vec.h"
#include "model/text_sequence.h"

namespace Varisift {

class Parameters;

class Contig : public AutoPtrList<Sequence> {
 public:
  // Indices of baseCounts.
  enum Base_t { BaseA = 0, BaseC = 1, BaseG = 2, BaseT = 3 };

  const Parameters* parameters;  // the run's settings, not owned
  StringVec readNames;           // accepted read names by read index (AF order)
  TextSequence consensus;        // padded consensus; name = contig name, offset 0, forward
  TextSequence reference;        // the reference read; empty name when there is none
  TextSequence* compareSequence; // consensus, or reference in reference mode
  long paddedLength;             // consensus padded length (number of columns)
  // The per-column working arrays hold the columns from columnBase on: slot
  // c - columnBase is column c (ColumnSlot).  The in-memory pipeline holds
  // every column (columnBase 0); the streaming one only its window's.
  std::vector<long> baseCounts[4];      // per column: 2 per primary call, 1 per secondary (A C G T)
  std::vector<double> traceStats[12];   // per column trace sums, counts and means
  long columnBase = 0;                  // column of slot 0 of baseCounts and traceStats
  bool windowedColumns = false;         // a loaded read makes the arrays hold its columns
  Column column;                 // scorer of the current column, reused for every column
  MarkedSites<SnpSite> snpSites;           // SNP sites by column
  MarkedSites<ManualSite> verifiedSites;   // consensus tags of the verified types
  MarkedSites<ManualSite> manualSites;     // consensus tags of the manual SNP column types
  MarkedSites<ManualSite> manualIndelSites;  // consensus tags of the manual indel column types
  MarkedSites<ManualGenotype> manualGenotypes;  // PHD read tags of the manual tag types
  MarkedSites<RepeatSite> microsatellites;  // tandem repeats of the consensus
  MarkedSites<RepeatSite> indelRepeats;     // tandem repeats used by the indel search
  std::vector<long> sourceCounts;  // per column: number of individuals seen
  long maxIndelLength;             // copy of Parameters::maxIndelLength (set by the pipeline)
  bool indelSearch;                // copy of Parameters::indelSearch
  char sourceIdLength;             // copy of Parameters::sourceIdLength
  long sourceIdStart;              // copy of Parameters::sourceIdStart
  std::vector<indelLocResults> indelLoci;  // accepted indel loci
  std::map<long, std::map<Str, indelGtResults> > indelGenotypes;  // locus posn -> read name -> genotype
  std::vector<indelNavData> indelNavRecords;  // indel navigation entries
  float indelScoreLimit;           // percent; 80.0 until the pipeline sets it
  std::vector<Sample> samples;     // one summary per loaded read (streaming pipeline)
  std::map<std::string, Sequence*> readsByName;  // accepted reads by name, not owning

  explicit Contig(const Parameters* parameters);

  // The slot of a column in baseCounts and traceStats (the caller knows the
  // column is held).
  std::size_t ColumnSlot(long column) const { return static_cast<std::size_t>(column - columnBase); }
  // Makes baseCounts and traceStats hold the columns first .. end - 1 (new
  // ones as zeros) and perhaps fewer columns before first; no column before
  // first may be asked for afterwards.  Columns are dropped in bulk, once
  // half the arrays lie before first, so that each column is moved at most
  // about once.
  void HoldColumns(long first, long end);
  ~Contig() override;

  // Builds the consensus from the joined CO-record lines (upper-cased copy),
  // sets paddedLength and sizes sourceCounts.
  void SetConsensus(const std::string& padded);
  // The read of exactly that name, or null.
  Sequence* GetSequence(const std::string& name) const;
  // Stable byte-wise sort of the read list by name.
  void SortSequencesByName();
  // Rewrites every read's PHD file with its tags.
  void UpdateSequenceFiles(bool showProgress);

  // ---- Members implemented by the detection code ----
  // Runs the SNP pipeline (streaming or in memory) and sorts the reads by name.
  void Process(const Parameters& settings);
  // In-memory pipeline: every read loaded first, every step over the whole contig.
  void FindSnps(const Parameters& settings);
  // Streaming pipeline: reads pass through a window ordered by their start.
  void FindSnpsStreaming(const Parameters& settings);
  // Sites at manual SNP tags, after the in-memory column loop.
  void AddManualSites();

  // ---- Members implemented by the report code ----
  // Appends the coverage profile: (first unpadded position of a run of the
  // compare sequence, individuals covering it) per run, then one position
  // past the last base.
  void GetCoverage(Vector<long>& profile) const;
};

}  // namespace Varisift
