#include "app/application.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "lib/temp_file.h"

namespace Varisift {

namespace {

#ifndef VARISIFT_BUILDER
#define VARISIFT_BUILDER "cmake"
#endif

// "Mmm dd yyyy hh:mm:ss" of the build, then the builder's mark.
const char kBuildStamp[] = __DATE__ " " __TIME__ " " VARISIFT_BUILDER;

const char kCrashBanner[] =
    "\n--------------------------------------------------------------------"
    "\n A critical error has occurred.                                     "
    "\n--------------------------------------------------------------------\n"
    "\n";
static_assert(sizeof(kCrashBanner) == 69 + 69 + 70 + 1 + 1, "crash banner rules of 68");

// Only async-signal-safe calls below: poll(2), write(2) and _exit(2).
// Writes to the standard error descriptor only what it takes at once: a full
// pipe that nobody reads must not hold a process that is ending (and making
// the shared descriptor non-blocking would change it for the parent too).
void WriteIfWritable(const char* text, size_t length) {
  while (length > 0) {
    pollfd ready = {STDERR_FILENO, POLLOUT, 0};
    if (poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) return;
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

}  // namespace

void SignalHandler(int signalNumber) {
  // A file being rewritten stays as it was; only our unfinished copies go,
  // first, so that nothing the message waits for can keep them.
  RemovePendingTempFiles();
  if (signalNumber == SIGSEGV || signalNumber == SIGBUS) {
    WriteIfWritable(kCrashBanner, sizeof(kCrashBanner) - 1);
  } else {
    char message[64] = "\nCaught signal ";
    size_t length = std::strlen(message);
    char digits[16];
    size_t count = 0;
    unsigned int value = static_cast<unsigned int>(signalNumber);
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 && count < sizeof(digits));
    while (count > 0) message[length++] = digits[--count];
    message[length++] = '\n';
    WriteIfWritable(message, length);
  }
  _exit(signalNumber);
}

void StoreBuiltInDefaults(Parameters& settings) {
  settings.version = "6.15";
  settings.build = kBuildStamp;
  settings.aceDir = "edit_dir/";
  settings.phdDir = "phd_dir/";
  settings.polyDir = "poly_dir/";
  settings.outputFile = "varisift.out";
  settings.SetNavFile("varisift.nav");
  settings.SetIndelNavFile("indel.nav");
  settings.refId = ".REF";
  settings.scoreLimit = 70.0f;
  settings.qualityLimit = 25;
  settings.windowLength = 20;
  settings.tagType = "genotype";
  settings.flankingLength = 10;
}

Application::Application() {
  const int handled[] = {SIGSEGV, SIGBUS, SIGTERM, SIGINT};
  for (int signalNumber : handled) signal(signalNumber, SignalHandler);
  // A run holds a temporary file for every file it rewrites until it has
  // succeeded: a hang-up or a closed pipe also removes them, and still ends
  // the process by the signal.
  RemoveTempFilesOnSignals({SIGHUP, SIGPIPE});
  // A write past the file-size limit then fails, and the failure is reported
  // and cleaned up like any other, instead of ending the process silently.
  signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);

  StoreBuiltInDefaults(*this);
}

int Application::Run(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool help = argument == "-help" || argument == "--help" || argument == "-h";
    const bool versionRequest = argument == "-version" || argument == "--version";
    if (help || versionRequest) {
      std::cerr << (help ? HelpText() : VersionText()) << std::flush;
      std::exit(0);
    }
  }

  std::cerr << "\nVARISIFT  Version " << version << '\n'
            << "--------------------------------------------------------------" << std::endl;

  try {
    RunPipeline(argc, argv);
  } catch (const std::bad_alloc& e) {
    std::cerr << "Error: variSift is out of memory! (" << e.what() << ")" << std::endl;
    throw;
  } catch (const std::exception& e) {
    std::cerr << "varisift: unexpected error: " << e.what() << std::endl;
    return 1;
  } catch (int) {
    std::cerr << "\n\nVARISIFT is terminating.\n" << std::endl;
    return 1;
  } catch (...) {
    std::cerr << "\n A string error has occurred." << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace Varisift
