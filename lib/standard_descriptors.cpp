#include "lib/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Varisift {

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) _exit(1);
    // The lowest free number is this one, since those below it are open.
    if (opened != fd) {
      if (dup2(opened, fd) != fd) _exit(1);
      close(opened);
    }
  }
}

}  // namespace Varisift
