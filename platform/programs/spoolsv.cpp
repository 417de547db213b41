// The spooler service's program, which the service manager starts for StartService: the
// service of the machine under KELO_ROOT until SIGTERM (ControlService) or SIGINT.
// Exit codes: 0 after a stop, 1 when the service cannot start, 2 when called with arguments.
#include <cstdio>

#include "kelo_platform.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fprintf(stderr, "spoolsv: takes no arguments\n");
    return 2;
  }
  return KeloSpoolerServiceRun("spoolsv") ? 0 : 1;
}
