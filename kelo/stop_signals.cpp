/*
 * Lets a foreground process wait for SIGINT or SIGTERM synchronously: StopSignalsBlock masks both
 * so that they stay pending, and StopSignalWait then takes one with sigwait.
 */
#include "stop_signals.h"

#include <csignal>
#include <pthread.h>

namespace kelo::cli {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

bool StopSignalsBlock() {
  sigset_t set = StopSignals();
  return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

int StopSignalWait() {
  sigset_t set = StopSignals();
  int received = 0;
  // sigwait returns nonzero on failure, so the loop retries until one of the two signals is taken.
  while (sigwait(&set, &received) != 0) {
  }
  return received;
}

}  // namespace kelo::cli
