// Chromaprep::Application: the frame of the chromaprep program: banner,
// -help and -version, settings, directory set-up and the conversion.
#pragma once

namespace Chromaprep {

// Prints the crash banner and ends the process with the signal's number.
void CrashHandler(int signalNumber);

// For SIGINT, SIGTERM and SIGHUP: removes the pending temporary files, then
// ends the process by the signal's default action.
void StopHandler(int signalNumber);

// Writes the usage table to the standard error stream.
void PrintUsage();

class Application {
 public:
  // Installs CrashHandler for segmentation faults and bus errors, StopHandler
  // for SIGINT, SIGTERM and SIGHUP (unless they are ignored), and ignores
  // SIGXFSZ.
  Application();
  // Runs the program; returns after the conversion, ends the process itself
  // (status 0) after -version or -help.  Errors are thrown to the caller.
  void Run(int argc, char** argv);
};

// The entry point's body: runs the application and turns what it throws into
// a message and exit status 1.
int Main(int argc, char** argv);

}  // namespace Chromaprep
