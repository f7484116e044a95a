// The standard descriptors 0, 1 and 2 of a program that was started with
// one of them closed (`2>&-`): the first file it opened would take that
// number, and its messages or report would land in that file.
#pragma once

namespace Varisift {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (for
// reading on 0, for writing on 1 and 2).  Called first in main, before
// anything else is opened; a program that cannot do it ends with status 1.
void OpenClosedStandardDescriptors();

}  // namespace Varisift
