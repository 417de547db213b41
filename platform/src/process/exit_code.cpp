#include "process/exit_code.h"

#include <csignal>

#include <sys/wait.h>

namespace kelo::platform {
namespace {

struct SignalCode {
  int signal;
  DWORD exitCode;
};

// An access violation, an illegal instruction, an integer division by zero, the runtime's
// abort and a console interrupt.
constexpr SignalCode kSignalCodes[] = {
    {SIGSEGV, 0xC0000005}, {SIGBUS, 0xC0000005}, {SIGILL, 0xC000001D}, {SIGFPE, 0xC0000094}, {SIGABRT, 3}, {SIGINT, 0xC000013A},
};

// Any other end by a signal: as a process ended from outside without a code of its own.
constexpr DWORD kOtherSignalCode = 1;

}  // namespace

DWORD ExitCodeFromStatus(int status, std::optional<DWORD> terminateCode) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  const int signal = WTERMSIG(status);
  if (terminateCode && signal == SIGKILL) return *terminateCode;
  for (const SignalCode& entry : kSignalCodes) {
    if (entry.signal == signal) return entry.exitCode;
  }
  return kOtherSignalCode;
}

}  // namespace kelo::platform
