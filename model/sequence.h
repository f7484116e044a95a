// Varisift::Sequence: one read of a contig.
//
// Two orders count a read's L bases (L = unpaddedLength):
//   contig order  left to right along the contig: index u = 1..L is the u-th
//                 base of the read's padded text as the ACE file aligns it;
//                 used by every OffsetVec, qualities, polySecondaryCalls, the
//                 clip range and cursorIndex;
//   read order    the order of the PHD file, i = 1..L; used by peakPositions
//                 and by every position printed for a read.
// For a complemented read contig index u is read index L - u + 1.
// Columns are padded contig columns from 0; the read covers paddedStart ..
// paddedStart + P - 1 (P = paddedLength); paddedStart is negative for a read
// that begins left of the consensus.  The pad map follows TextSequence: a base
// holds its contig index, a pad minus the number of bases before it.
#pragma once

#include <ios>
#include <map>
#include <string>
#include <vector>

#include "lib/file_status.h"
#include "lib/offset_vec.h"
#include "lib/str.h"

namespace Varisift {

class Contig;
class Files;
class Parameters;
class TextSequence;
struct HetIndelResults;
struct IndelLogProbTables;
struct IndelReadStats;

// One base line of a PHD file as the loader hands it to the read.
struct PhdRecord {
  char base = 0;          // word 1's first character, as written
  long peakPosition = 0;  // trace sample index of the base's peak
  long quality = 0;       // quality value as read (capped by the read)
};

// One peak line of a POLY file; the empty record stands for a base that the
// file has no line for.
struct PolyRecord {
  char secondaryBase = 'N';    // strongest other peak's base, contig channels; 'N' = none
  long secondaryPosition = 0;  // its trace position
  float primaryArea = 0;       // area of the called peak
  float secondaryArea = 0;     // area of the secondary peak
  long amplitudeA = 0;         // channel amplitudes, scaled, in the contig's channels
  long amplitudeC = 0;
  long amplitudeG = 0;
  long amplitudeT = 0;
};

class Sequence {
 public:
  // Genotype stored per base (first base = consensus base, second = variant).
  enum Genotype_t : int {
    HomozygousFirst = 0,
    HomozygousSecond = 1,
    Heterozygous = 2,
    ChangedToFirst = 4,   // homozygous first although the read's own call differed
    ChangedToSecond = 5,  // homozygous second although the read's own call differed
  };
  // Trace state bits per base.
  enum State_t : int {
    CleanPrimary = 1,
    HasSecondary = 2,
    ReplacedByConsensus = 4,  // call replaced by the consensus base (always with 2)
    WeakConsensus = 8,        // call disagrees with a weak consensus channel
    RejectedSecondary = 16,
  };

  const Parameters* parameters;  // the run's settings, not owned
  Files* files;                  // the run's file context, not owned; set by SetName
  long readIndex;                // index in Contig::readNames
  std::string name;              // read name
  std::streampos aceRecordPosition;  // ACE file position of the line after the RD line
  Str phdFileName;               // PHD file name from the DS line (in the PHD directory)
  std::string phdText;           // the PHD file's bytes as read at load, kept for its rewrite
                                 // while -update is on and the read is held; else empty
  FileStatus phdStatus;          // the PHD file as it was when phdText was read
  long unpaddedLength;           // L
  long paddedLength;             // P
  std::vector<long> paddedToUnpadded;  // P entries by padded index (contig order)
  OffsetVec<char> primaryCalls;        // 1..L contig order: calls (A C G T N)
  OffsetVec<char> secondaryCalls;      // 1..L contig order: 'N' = none, lower case = rejected
  std::vector<char> qualities;         // L + 2 entries, [1..L] capped quality, contig order
  OffsetVec<long> amplitudeA;          // 1..L contig order, contig channels
  OffsetVec<long> amplitudeC;
  OffsetVec<long> amplitudeG;
  OffsetVec<long> amplitudeT;
  OffsetVec<long> primaryAmplitude;    // 1..L: amplitude of the call's channel
  OffsetVec<long> secondaryAmplitude;  // 1..L: amplitude of the secondary call's channel
  OffsetVec<float> primarySignal;      // 1..L: trace signals and scales (trace analysis)
  OffsetVec<float> primaryCrossSignal;
  OffsetVec<float> secondarySignal;
  OffsetVec<float> secondaryCrossSignal;
  OffsetVec<float> primaryScale;
  OffsetVec<float> secondaryScale;
  OffsetVec<float> genotypePosterior;  // 1..L: posterior of the stored genotype
  OffsetVec<float> areaRatio;          // 1..L: secondary / primary peak area, 0 = none
  OffsetVec<State_t> traceStates;      // 1..L: trace state bits
  OffsetVec<Genotype_t> genotypes;     // 1..L: stored genotype
  std::vector<long> peakPositions;     // L + 2 entries, read order: [0] = 0,
                                       // [1..L] PHD peaks, [L+1] = 2147483647
  long paddedStart;     // contig column of the read's first padded character
  long firstColumn;     // first column inside the consensus: paddedStart raised to 0
  long endColumn;       // one past the last: paddedStart + P lowered to the contig's length
  long clipStart;       // clip range, contig order, both included; 1..0 = empty
  long clipEnd;
  long nearSiteColumn;  // a marked site column of the read; 0 = none
  char averageQuality;  // mean quality over the clip range, truncated
  bool complemented;    // complemented in the contig
  bool valid;           // usable; true after construction
  bool indelHet;        // found heterozygous for an indel
  bool phdRead;         // the loader opened and read the PHD file
  Contig* contig;       // owning contig, not owned; set by Load
  std::vector<double>* primaryMeans;    // per-column trace means of the read's strand
  std::vector<double>* secondaryMeans;
  long cursorColumn;    // column of the last base query
  long cursorIndex;     // contig index (or pad value) found by the last base query
  float hetScore;       // heterozygous log-odds at the current column
  float homScore;       // homozygous log-odds at the current column
  std::vector<char> polySecondaryCalls;  // L + 2 entries, contig order: secondary
                                         // call as the POLY file gave it

  explicit Sequence(const Parameters* parameters);
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  // ---- naming and placement ----
  void SetName(const Str& name, long paddedStart, bool complemented, Files* files);
  // Source ID: delimiter mode (start < 0, c the delimiter) or position mode
  // (c the length, start the 0-based start); empty when it does not fit.
  Str GetSourceId(char c, long start) const;
  std::string GetSourceIdString(char c, long start) const;
  // Negative position: text occurs anywhere; else the text stands at that position.
  bool NameMatches(const Str& text, long position) const;

  // ---- setters of the per-read loader, in this order ----
  void SetPaddedSequence(const Str& padded);
  void SetClipping(long start, long end);  // 1-based padded positions in the read
  void AllocateBaseArrays();
  // The arrays that the trace analysis and the genotype store fill (trace
  // signals and scales, trace states, genotypes and their posteriors):
  // sized zero-filled unless they already are sized for the read, and freed.
  // AllocateBaseArrays sizes them; the streaming pipeline frees them right
  // after loading, so that the reads loaded ahead of the analysis do not hold
  // them, and AnalyzeTrace sizes them again.
  void SizeAnalysisArrays();
  void ReleaseAnalysisArrays();
  void SetPhdBase(long readIndex, const PhdRecord& record);   // read order
  void SetPolyPeak(long contigIndex, const PolyRecord& record);  // contig order

  // ---- loading, release ----
  // Loads the read through the file context, clips it by quality and counts
  // its calls into the contig.
  void Load(Contig* owner, long qualityLimit, long windowLength);
  // Rewrites the read's PHD file with its tags (the PHD tag writer).
  void UpdatePhdFile();
  // Frees the peak data that only the trace analysis reads (the four channel
  // amplitudes, the called channel's amplitude, the area ratios, the POLY
  // file's secondary calls); the streaming pipeline calls it once a read is
  // analysed.
  void ReleaseTraceInput();
  // Frees the per-base arrays the streaming pipeline no longer needs: all of
  // them, except, with -indel, what the indel locus stage at the end of the
  // contig reads (pad map, calls, qualities, peak positions) and, with
  // -update and -indel both on, what the PHD rewrite after it reads (also the
  // genotypes).
  void Release();
  // Frees what Release kept for the indel locus stage, once the streaming
  // pipeline knows that no indel locus lies near the read; the PHD rewrite's
  // part (pad map, calls, genotypes) stays while -update is on.
  void ReleaseLocusData();

  // ---- clip range and coordinates ----
  long GetClipStart() const;  // read order
  long GetClipEnd() const;    // read order
  // Against the pad map's size, which is paddedLength until a release has
  // freed the map: a released read then covers nothing.
  bool Covers(long column) const {
    return column >= paddedStart && column - paddedStart < static_cast<long>(paddedToUnpadded.size());
  }
  long MapAt(long column) const {  // pad-map value at a covered column
    return paddedToUnpadded[static_cast<std::size_t>(column - paddedStart)];
  }
  long GetUnpaddedIndex(long column) const;  // -1 outside; pad -> base after it
  long GetReadPosition(long column) const;   // read order; caller keeps column inside
  long GetPaddedColumn(long contigIndex) const;
  long GetCursorReadPosition() const;
  long GetPeakPosition(long contigIndex) const;
  void GetSiteScores(float& het, float& hom) const;
  long SetClipFromConsensus(long consensusPosition, const TextSequence& consensus);

  // ---- base queries (set the cursor) ----
  bool HasBaseAt(long column);
  bool IsCalledBase(long column);
  // Inline: asked for every read at every column.
  bool IsCoveredBase(long column) {
    cursorColumn = column;
    if (!Covers(column)) return false;
    const long v = MapAt(column);
    if (v <= 0) {
      cursorIndex = -v;
      return false;
    }
    cursorIndex = v;
    return clipStart <= v && v <= clipEnd && primaryCalls[v] != 'N';
  }
  bool IsNearSite(long column);

  // ---- at the cursor ----
  void GetBases(char& primary, char& secondary) const;
  char GetAlleleBase();
  void SetGenotype(char first, char second, Genotype_t genotypeClass, float posterior);
  long GetQualityPercent() const;

  // ---- text extraction ----
  bool GetSequence(Str& out, long column, long n, bool reverse) const;
  bool GetSequencePair(Str& primary, Str& secondary, long column, long n) const;

  // ---- Members implemented by the detection code ----
  // Mean of `in` over the n nearest bases on each side whose call is
  // `letter` (the base itself excluded), for every base 1..L.
  void SameBaseWindowAverage(OffsetVec<float>& out, const OffsetVec<float>& in,
                             const OffsetVec<char>& calls, char letter, int n) const;
  // Trace signals, secondary peaks and trace states; adds to the column sums.
  void AnalyzeTrace();
  // Subtracts the column means and sets the local signal scales.
  void Normalize();
  // The read's heterozygous and homozygous log-odds at the column.
  void ScoreSite(long column);

  // ---- heterozygous-indel search (detect/het_indel_test.cpp,
  //      detect/indel_read_features.cpp) ----
  // Whether the read's trace over the unpadded consensus interval start..end
  // looks heterozygous for an indel: fills `results` (llr -7.0 = no call;
  // the caller sets llr to -7.0 first, an interval the read or the consensus
  // does not hold leaves it so).  maxIns / maxDel: longest insertion and
  // deletion searched.  With useCarried and upstreamSums not empty the
  // upstream peak heights come from the carried maps; otherwise the call
  // replaces them with its own.  The detector passes bandWidth 20 and
  // gapProbability 0.05.
  void TestHetIndel(long start, long end, const TextSequence& consensus, HetIndelResults& results,
                    const IndelLogProbTables& tables, long maxIns, long maxDel, bool useCarried,
                    std::map<char, double>& upstreamSums, std::map<char, long>& upstreamCounts,
                    double upstreamQuality, long bandWidth, double gapProbability) const;
  // Read positions usable for the indel search from a contig index, in the
  // read's own direction: up to 20 before the read's end, and not into a run
  // of eight N calls within the first 900 positions.
  long GetUsableLength(long contigIndex) const;
  // Inserted bases, pads and qualities of the read over the unpadded
  // consensus window [position, position + length), kept two positions inside
  // the read's clip range.
  IndelReadStats IndelRegionStats(long position, long length, const TextSequence& consensus) const;
  // Alignment discontinuities of the read over the same window and the
  // regularity of its trace peaks around each.
  IndelReadStats IndelPeakSpacingStats(long position, long length,
                                       const TextSequence& consensus) const;
  // The read has a called base (a pad counting as the base before it) at
  // some unpadded position a .. b - 1 of its contig's compare sequence.
  bool HasBaseInRange(long a, long b);
};

// Byte-wise (strcmp) order of the names.
bool SequenceNameLess(const Sequence* a, const Sequence* b);
// Order of paddedStart.
bool SequenceStartLess(const Sequence* a, const Sequence* b);

}  // namespace Varisift
