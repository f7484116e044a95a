// fauxtrace: synthetic reads (chromatogram, PHD and POLY files) from FASTA.
#include "tools/fauxtrace/fauxtrace.h"

int main(int argc, char** argv) { return Varisift::RunFauxtrace(argc, argv); }
