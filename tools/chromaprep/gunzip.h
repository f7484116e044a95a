// Decompression of a gzip-compressed chromatogram through the gunzip program.
#pragma once

#include <string>

namespace Chromaprep {

// Runs `gunzip -c -f <path>` directly (no command shell), with the standard
// input from /dev/null, the standard output into the open descriptor outFd and
// the standard error stream discarded (the caller reports a failure itself).
// A relative path that begins with '-' is given as "./" + path, so that gunzip
// cannot take it for an option.  True only when gunzip ran and exited with
// status 0.
bool Gunzip(const std::string& path, int outFd);

}  // namespace Chromaprep
