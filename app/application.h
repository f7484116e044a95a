// The varisift program object: the run's settings with the program's own
// defaults, the top-level control of a run, its help and version texts and
// the run driver.
#pragma once

#include <string>

#include "input/parameters.h"

namespace Varisift {

// Installed for SIGSEGV, SIGBUS, SIGTERM and SIGINT: reports the signal on
// descriptor 2 and ends the process with the signal's number.
void SignalHandler(int signalNumber);

// The program's own built-in defaults (version, build stamp, directory and
// file names, reference ID, limits, tag type) on top of the record's.
void StoreBuiltInDefaults(Parameters& settings);

class Application : public Parameters {
 public:
  // Installs the signal handler, unties the standard streams from C stdio
  // and stores the built-in defaults.
  Application();

  // Answers help and version requests, prints the start banner and runs the
  // driver, turning every failure into a message and the exit status.
  int Run(int argc, char** argv);

  // One run from the command line to the last contig.
  void RunPipeline(int argc, char** argv);

  std::string HelpText() const;
  std::string VersionText() const;
};

}  // namespace Varisift
