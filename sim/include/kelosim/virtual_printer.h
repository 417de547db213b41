// A whole virtual printer: the model, its engine, its output tray, its device socket and its
// control channel, started and stopped together.
#pragma once

#include <memory>
#include <string>

#include "kelosim/clock.h"
#include "kelosim/device_server.h"
#include "kelosim/engine_thread.h"
#include "kelosim/fault_plan.h"
#include "kelosim/logger.h"
#include "kelosim/page_output.h"
#include "kelosim/printer.h"
#include "kelosim/printer_config.h"

namespace kelo::sim {

class ControlServer;

struct VirtualPrinterOptions {
  std::string socketPath;   // the device socket
  std::string outputDir;    // where printed pages are kept
  std::string controlPath;  // the control socket; empty for none
  PrinterConfig config;
  // The printer's clock; null for real time. A ManualClock also enables "clock advance".
  Clock* clock = nullptr;
  Logger::Sink log;  // empty: stderr
};

class VirtualPrinter {
 public:
  // Starts a printer; null with `error` when it cannot (bad config, socket or folder).
  static std::unique_ptr<VirtualPrinter> Start(const VirtualPrinterOptions& options, std::string* error);
  // Stops serving, then writes the pages already printed.
  ~VirtualPrinter();
  VirtualPrinter(const VirtualPrinter&) = delete;
  VirtualPrinter& operator=(const VirtualPrinter&) = delete;

  Printer& printer() { return printer_; }
  FaultPlan& faults() { return faults_; }
  PageOutput& output() { return output_; }
  const ServerCounters& deviceCounters() const { return device_.counters(); }

 private:
  VirtualPrinter(const VirtualPrinterOptions& options, Clock& clock);

  std::unique_ptr<SteadyClock> ownClock_;
  Clock& clock_;
  Logger log_;
  FaultPlan faults_;
  PageOutput output_;
  Printer printer_;
  EngineThread engine_;
  DeviceServer device_;
  std::unique_ptr<ControlServer> control_;
};

}  // namespace kelo::sim
