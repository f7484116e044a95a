// The settings of a run before any option or run-control file: the record's
// defaults with the program's built-in values stored (for tests of the
// option parser and the project set-up, which link the program's core).
#pragma once

#include "app/application.h"
#include "input/parameters.h"

namespace testkit {

inline Varisift::Parameters AppDefaults() {
  Varisift::Parameters p;
  Varisift::StoreBuiltInDefaults(p);
  return p;
}

}  // namespace testkit
