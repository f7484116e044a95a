// Entry point of varisift: the one program object carries the run's settings.
#include "app/application.h"

Varisift::Application varisiftApplication;

int main(int argc, char** argv) { return varisiftApplication.Run(argc, argv); }
