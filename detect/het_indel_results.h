// The per-read outcome of the heterozygous-indel search and its -idat data
// rows.  The per-read test (Sequence::TestHetIndel) fills the likelihoods and
// features; the indel detector adds the searched interval, the repeat
// distances, the orientation and the coverage, and keeps one record per
// searched read.  Positions are unpadded positions of the compare sequence
// (from 1).
#pragma once

#include <iosfwd>

namespace Varisift {

struct HetIndelResults {
  double pIndel = -1e20;   // log-likelihood of the best indel model; -1e20 = none scored
  double pNonIndel = 0.0;  // log-likelihood of all observations under the no-indel model
  double pIndelIR = 0.0;   // log-likelihood of the mixed (downstream) part of the best model
  double llr = -7.0;       // the read's indel score; -7.0 = no call
  double htRatio = 0.0;    // median secondary/primary amplitude ratio behind the indel point; -1 = none
  double htDrop = 0.0;     // mean drop of ln(peak height + 1) across the indel point
  double upstreamQ = 0.0;  // quality sum in front of the indel point / (its length + 1)
  double upHtRatio = 0.0;  // median secondary/primary amplitude ratio in front of it; -1 = none
  double nsallr = -7.0;    // score of the veto model; -7.0 = not computed
  long start = -1;         // first position of the searched interval
  long end = -1;           // last position of the searched interval
  long indelPosn = -1;     // position of the first mixed observation (the indel point)
  long downstreamLen = -1; // observations behind the indel point
  long msatPosn = -1;      // position beside the nearest repeat site in the interval; -1 = none
  long dbmsatPosn = -1;    // the same, refreshed before the -idat dump; -1 = none
  long nSites = 0;         // observations of the test minus one
  long indelLen = 0;       // length of the best indel (never negative)
  long msDist = 0;         // distance from indelPosn to the nearest repeat site; 999 = none found
  long segmentStart = 0;   // start of the segment searched first (not dumped)
  long segmentEnd = 0;     // end of that segment (not dumped)
  long nAlnReads = 0;      // reads aligned at indelPosn, at least 1 (only with -idat)
  bool complement = false; // the read is complemented in the contig
};

// Writing one to a stream writes the -idat column header line.
struct IDatHeader {};

// One data row: twenty fixed-width fields (width 15, one blank between),
// line end and flush.  The caller writes the read name (width 30) and one
// blank in front, so that rows line up with the header.
std::ostream& operator<<(std::ostream& out, const HetIndelResults& results);
// "seqName" in width 30, then the twenty column names, each after one blank
// in width 15; line end and flush.
std::ostream& operator<<(std::ostream& out, const IDatHeader& header);

}  // namespace Varisift
