// Running in the foreground until the user or the service manager says stop: the one way the
// long-running programs (the spooler service, the virtual printer) wait for SIGINT or SIGTERM.
#pragma once

#include <pthread.h>

#include <csignal>

namespace kelo::host {

inline sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it starts afterwards,
// so that StopSignalWait alone takes them. Call before starting threads.
inline bool StopSignalsBlock() {
  const sigset_t set = StopSignals();
  return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

// Waits for SIGINT or SIGTERM and returns its number.
inline int StopSignalWait() {
  const sigset_t set = StopSignals();
  int received = 0;
  while (sigwait(&set, &received) != 0) {
  }
  return received;
}

}  // namespace kelo::host
