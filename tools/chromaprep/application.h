// Chromaprep::Application: the frame of the chromaprep program: banner,
// -help and -version, settings, directory set-up and the conversion.
#pragma once

namespace Chromaprep {

// Prints the crash banner and ends the process with the signal's number.
void CrashHandler(int signalNumber);

// Writes the usage table to the standard error stream.
void PrintUsage();

class Application {
 public:
  Application();  // installs CrashHandler for segmentation faults and bus errors
  // Runs the program; returns after the conversion, ends the process itself
  // (status 0) after -version or -help.  Errors are thrown to the caller.
  void Run(int argc, char** argv);
};

// The entry point's body: runs the application and turns what it throws into
// a message and exit status 1.
int Main(int argc, char** argv);

}  // namespace Chromaprep
