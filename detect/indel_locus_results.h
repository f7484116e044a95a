// Varisift::IndelLocusResults: one candidate indel locus, a cluster of the
// reads' indel positions.  The clustering sets its bounds; the locus stage
// fills the rest.  The field names are the column names of the -idat locus
// table.  Positions are unpadded compare-sequence positions (from 1).
#pragma once

namespace Varisift {

struct IndelLocusResults {
  long posn = 0;           // indelPosn of the locus's best read
  long indelLen = 0;       // indelLen of the best read
  long msatPosn = 0;       // msatPosn of the best read
  long start = 0;          // first position of the cluster
  long end = 0;            // last position of the cluster
  long cardinality = 0;    // read records whose indelPosn lies in start..end
  long dbmsatPosn = -1;    // first repeat position among them (read-name order), -1 = none
  double llr = 0.0;        // locus log-odds of the score model
  double seqllr = 0.0;     // the best read's llr
  double fracNR = 0.0;     // cardinality / (reads near posn + 0.0001)
};

}  // namespace Varisift
