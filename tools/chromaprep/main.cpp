// chromaprep: turns the chromatograms of a project into .phd.1 and .poly files.
#include "tools/chromaprep/application.h"

int main(int argc, char** argv) { return Chromaprep::Main(argc, argv); }
