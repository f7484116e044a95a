// The PHD rewrite of a whole contig; kept apart from the rest of the contig so
// that only a program that rewrites PHD files links the tag writer.
#include <iostream>

#include "lib/progress_meter.h"
#include "model/contig.h"

namespace Varisift {

void Contig::UpdateSequenceFiles(bool showProgress) {
  if (empty()) return;
  std::cerr << "  Updating information for " << consensus.name << std::endl;
  ProgressMeter meter(static_cast<int>(size()));
  meter.Reset();
  for (Sequence* read : *this) {
    if (showProgress) meter.Step(nullptr);
    read->UpdatePhdFile();
  }
}

}  // namespace Varisift
