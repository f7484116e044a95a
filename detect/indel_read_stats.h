// IndelReadStats: how a read is aligned across a candidate indel locus, as
// Sequence::IndelRegionStats and Sequence::IndelPeakSpacingStats measure it
// over a window of unpadded consensus positions; the locus genotyping takes
// the numbers as inputs.  Each operation fills the fields named for it and
// leaves the others at their defaults.  Quality means are truncated integer
// quotients.
#pragma once

namespace Varisift {

struct IndelReadStats {
  long insertQuality = 0;    // region: mean quality of the read's inserted bases; -1 = window too short
  long gapQuality = 0;       // spacing: mean over the discontinuities of the mean quality around each
  long meanQuality = 0;      // both: mean quality over the window
  long gapCount = 0;         // region: inserted bases minus read pads, at least 0;
                             // spacing: window positions where the read's alignment jumps
  double spacingRatio = 0.0; // spacing: mean over the discontinuities of smallest / largest peak spacing
  bool valid = false;        // the window holds at least 3 positions
};

}  // namespace Varisift
