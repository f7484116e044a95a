// One summary record per read loaded by the streaming pipeline: the read's
// clip range in its own (PHD) orientation and its average quality, listed in
// the SAMPLE block of the reports.
#pragma once

namespace Varisift {

struct Sample {
  long readIndex = 0;       // index in the contig's read-name table
  long clipStart = 0;       // first clipped-in base, read orientation
  long clipEnd = 0;         // last clipped-in base, read orientation
  long averageQuality = 0;  // the read's average base quality
};

}  // namespace Varisift
