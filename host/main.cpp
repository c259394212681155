#include <fcntl.h>

#include "host/run.h"

int main(int argc, char** argv) {
  // A closed standard stream would be taken by the next file opened (the record file, say), and
  // Scilab's output would go into it: a closed one reads and writes /dev/null instead.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) return 2;
  return qm::host::run_command(argc, argv);
}
