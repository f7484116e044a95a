// fauxtrace: synthetic reads (chromatogram, PHD and POLY files) from FASTA.
#include "lib/standard_descriptors.h"
#include "tools/fauxtrace/fauxtrace.h"

int main(int argc, char** argv) {
  Varisift::OpenClosedStandardDescriptors();
  return Varisift::RunFauxtrace(argc, argv);
}
