// The two directories from which the programs build paths.  Both results end
// in a slash, so that a file name can be appended directly.
#pragma once

#include "lib/str.h"

namespace Varisift {

// The value of HOME with a slash appended when it lacks one; empty text when
// HOME is not set (a set but empty HOME gives "/").
Str HomeDir();

// The value of PWD when it is set and not empty, else the working directory as
// the system reports it, with a slash appended when it lacks one.  When the
// system cannot report it, "Warning: getpwd failed: " and the error number go
// to the standard error stream and the result is "/".
Str CurrentDir();

// Whether a name stands for a file of a directory itself: not empty, not "."
// or "..", and without a directory part ('/').  The PHD file names of the ACE
// file's DS lines are used only so, by the loader and by -clear alike.
bool IsBareFileName(const char* name);

}  // namespace Varisift
