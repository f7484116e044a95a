// The fauxtrace program: command line, FASTA reading, messages, exit status.
//
//   fauxtrace FASTA-file [-q quality] [-r [suffix]] [-abi]
//
// Every FASTA record becomes a synthetic read (SyntheticTraceWriter); with -r
// only the first record is written, under its name followed by the reference
// suffix.  Exit status: 0 when everything asked for was written, 1 after the
// usage text of a bare command line and after any error.
#pragma once

#include <string>
#include <vector>

#include "lib/str.h"

namespace Varisift {

// The settings of one run, as the words after the FASTA file give them.
struct FauxtraceOptions {
  Str quality = Str("59");   // written for every base, as typed
  Str suffix = Str(".REF");  // reference suffix
  bool reference = false;    // -r: the first record only, named with the suffix
  bool abif = false;         // -abi: ABIF chromatograms instead of SCF
};

// Parses the option words; false after printing the error of the first bad
// word on the standard error stream.
bool ParseFauxtraceOptions(const std::vector<std::string>& words, FauxtraceOptions& options);

// The whole program; returns the exit status.
int RunFauxtrace(int argc, char** argv);

}  // namespace Varisift
