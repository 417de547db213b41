// Keeps the printer model moving on real time: wakes at each moment the model changes by
// itself (a page printed, a cleaning done) so that pages reach the output tray even when no
// host asks for the status. On a manual clock the advances themselves move the model.
#pragma once

#include <thread>

#include "kelosim/clock.h"
#include "kelosim/printer.h"
#include "kelosim/wake_fd.h"

namespace kelo::sim {

class EngineThread {
 public:
  EngineThread(Printer& printer, Clock& clock);
  ~EngineThread();
  EngineThread(const EngineThread&) = delete;
  EngineThread& operator=(const EngineThread&) = delete;

  bool Start();
  void Stop();

 private:
  void Run();

  Printer& printer_;
  Clock& clock_;
  WakeFd changed_;
  WakeFd stop_;
  std::thread thread_;
};

}  // namespace kelo::sim
