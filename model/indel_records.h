// The indel results a contig keeps after its indel loci are scored and its
// reads genotyped at them; the reports, the tag writers and the indel
// navigation file read them.  Positions are those of the compare sequence
// (unpadded, from 1) unless a field says padded.
#pragma once

#include "lib/str.h"

namespace Varisift {

// One accepted indel locus, in the contig's indelLoci in acceptance order.
struct indelLocResults {
  long posn = 0;        // locus position
  long paddedPosn = 0;  // padded column of posn on the compare sequence (from 0)
  long indelLen = 0;    // indel length
  int score = 0;        // locus score 0..99
  long start = 0;       // cluster bounds
  long end = 0;
  long msatPosn = 0;    // repeat positions of the locus
  long dbmsatPosn = 0;
  bool hidden = false;  // left out of the INDELPOLY listing, no genotypes
  double llr = 0;       // the locus log-odds
};

// One read at one accepted locus, in Contig::indelGenotypes[posn][read name].
struct indelGtResults {
  char code = 'N';        // 'H' +-, 'L' ++, 'S' --, 'N' none, 'w' represented, 'X' no base
  long posn = 0;          // the locus posn
  long readPosn = 0;      // locus column in the read, read order
  long indelPosn = 0;     // with 'H': indel position of the positive call
  long indelLen = 0;      // with 'H': its length
  int score = 0;          // trunc(100 x probability); -1 for 'N' and 'w'
  long msatPosn = 0;      // the locus msatPosn
  double probability = 0; // the read's (or individual's) indel probability
};

// One entry of the indel navigation file, in Contig::indelNavRecords.
struct indelNavData {
  Str readName;         // the best read
  long locusScore = 0;  // the locus score
  long readScore = 0;   // trunc(100 e^llr / (1 + e^llr)) of the best read
  long posn = 0;
  long indelLen = 0;
  long msatPosn = 0;
};

}  // namespace Varisift
