#include "detect/local_aligner.h"

namespace Varisift {

LocalAligner::LocalAligner()
    : matrix(new int[201 * 81]()),
      cells(matrix + 81 + 1),
      firstPath(new int[80]()),
      secondPath(new int[80]()),
      shiftCounts(new int[280]()),
      maxRows(200),
      maxColumns(80),
      rowStride(81),
      histogramSize(280),
      divergence(0) {}

LocalAligner::~LocalAligner() {
  delete[] matrix;
  delete[] firstPath;
  delete[] secondPath;
  delete[] shiftCounts;
}

int LocalAligner::Align(const Str&, const Str&, const Str&) { return 0; }

}  // namespace Varisift
