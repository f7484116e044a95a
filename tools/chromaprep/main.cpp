// chromaprep: turns the chromatograms of a project into .phd.1 and .poly files.
#include "lib/standard_descriptors.h"
#include "tools/chromaprep/application.h"

int main(int argc, char** argv) {
  Varisift::OpenClosedStandardDescriptors();
  return Chromaprep::Main(argc, argv);
}
