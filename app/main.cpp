// Entry point of varisift: the one program object carries the run's settings.
#include "app/application.h"
#include "lib/standard_descriptors.h"

Varisift::Application varisiftApplication;

int main(int argc, char** argv) {
  Varisift::OpenClosedStandardDescriptors();
  return varisiftApplication.Run(argc, argv);
}
