#include "tools/chromaprep/application.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "lib/temp_file.h"
#include "tools/chromaprep/converter.h"
#include "tools/chromaprep/parameters.h"

namespace Chromaprep {

namespace {

const std::string kRule62(62, '-');

const char kCrashBanner[] =
    "\n--------------------------------------------------------------------"
    "\n A critical error has occurred.                                     "
    "\n Please report this crash, with the input that caused it."
    "\n--------------------------------------------------------------------\n"
    "\n";

bool HasArgument(const std::vector<std::string>& args, std::initializer_list<const char*> names) {
  for (const std::string& arg : args) {
    for (const char* name : names) {
      if (arg == name) return true;
    }
  }
  return false;
}

}  // namespace

void CrashHandler(int signalNumber) {
  // Only async-signal-safe calls here: write(2), unlink(2) and _exit(2).
  const char* text = kCrashBanner;
  size_t length = sizeof(kCrashBanner) - 1;
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) break;
    text += written;
    length -= static_cast<size_t>(written);
  }
  Varisift::RemovePendingTempFiles();
  _exit(signalNumber);
}

void StopHandler(int signalNumber) {
  // The temporary files go (the copies being written and the decompressed
  // traces in the working directory); then the signal's own action ends the
  // process, so its status stays what the signal gives.
  Varisift::RemovePendingTempFilesAndRaise(signalNumber);
}

void PrintUsage() {
  std::cerr << " flag               function"
            << "\n ---------------    ----------------------------"
            << "\n -dir       (-d)    set the data directory"
            << "\n -help      (-h)    print this information"
            << "\n -list      (-l)    set the chromat list file"
            << "\n -overwrite (-o)    overwrite existing files"
            << "\n -nostrip   (-s)    leave extensions intact"
            << "\n -version           print Chromaprep version"
            << "\n" << kRule62 << "\n" << std::endl;
}

Application::Application() {
  signal(SIGSEGV, CrashHandler);
  signal(SIGBUS, CrashHandler);
  // A signal the caller had ignored (as nohup does) stays ignored.
  Varisift::RemoveTempFilesOnSignals({SIGINT, SIGTERM, SIGHUP});
  // A write past the file-size limit fails and is reported like any other.
  signal(SIGXFSZ, SIG_IGN);
}

void Application::Run(int argc, char** argv) {
  Parameters params;
  std::cerr << "\nCHROMAPREP   Version " << params.version << std::endl;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  if (HasArgument(args, {"-version", "--version"})) {
    std::cerr << "Build " << params.buildStamp << "\n" << std::endl;
    std::exit(0);
  }
  std::cerr << kRule62 << std::endl;
  if (HasArgument(args, {"-h", "-help", "--help"})) {
    PrintUsage();
    std::exit(0);
  }
  params.ReadRcFile();
  params.ParseArgs(args, "COMMAND LINE");
  Converter converter(&params);
  converter.SetupDirectories();
  converter.ConvertAll();
}

int Main(int argc, char** argv) {
  Application application;
  try {
    application.Run(argc, argv);
    return 0;
  } catch (int) {
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "\n Unexpected exception thrown."
              << "\n Please report this problem, with the input that caused it." << std::endl;
  }
  std::cerr << "\n\nCHROMAPREP is terminating.\n" << std::endl;
  return 1;
}

}  // namespace Chromaprep
