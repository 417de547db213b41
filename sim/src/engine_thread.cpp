/*
 * Drives the printer on its own thread. Run calls Advance and then sleeps until the printer's next
 * deadline, a change notice or a stop. Start registers the change descriptor as a printer
 * observer, and Stop removes it only after the thread has been joined.
 */
#include "kelosim/engine_thread.h"

#include <poll.h>

namespace kelo::sim {

EngineThread::EngineThread(Printer& printer, Clock& clock) : printer_(printer), clock_(clock) {}

EngineThread::~EngineThread() { Stop(); }

bool EngineThread::Start() {
  if (!changed_.ok() || !stop_.ok()) return false;
  printer_.AddObserver(&changed_);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void EngineThread::Stop() {
  stop_.Wake();
  if (!thread_.joinable()) return;
  thread_.join();
  printer_.RemoveObserver(&changed_);
}

void EngineThread::Run() {
  pollfd fds[2] = {{stop_.fd(), POLLIN, 0}, {changed_.fd(), POLLIN, 0}};
  for (;;) {
    // Cleared before Advance, so a change made during Advance still wakes the next poll.
    changed_.Clear();
    printer_.Advance();
    int ready = poll(fds, 2, clock_.PollTimeoutMs(printer_.Deadline()));
    if (ready > 0 && fds[0].revents != 0) return;
  }
}

}  // namespace kelo::sim
