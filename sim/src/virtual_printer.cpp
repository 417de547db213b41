/*
 * Builds a simulated printer from validated options: an output writer, the printer model, a print
 * engine, the device socket server and an optional control server. All parts share one clock and
 * one log. Start() brings the parts up in that order and returns nullptr with an error text at the
 * first failure. The destructor stops them in the reverse order.
 */
#include "kelosim/virtual_printer.h"

#include "control_server.h"

namespace kelo::sim {

VirtualPrinter::VirtualPrinter(const VirtualPrinterOptions& options, Clock& clock)
    : clock_(clock),
      log_(options.log),
      output_(options.outputDir, log_),
      printer_(options.config, clock_, output_),
      engine_(printer_, clock_),
      device_(printer_, faults_, clock_, log_, options.config.ioTimeoutMs) {}

std::unique_ptr<VirtualPrinter> VirtualPrinter::Start(const VirtualPrinterOptions& options, std::string* error) {
  *error = PrinterConfigCheck(options.config);
  if (!error->empty()) return nullptr;
  // With no clock given, an owned SteadyClock is used. Moving the unique_ptr into ownClock_
  // afterwards keeps the object's address, so the references the members hold stay valid.
  auto ownClock = options.clock ? nullptr : std::make_unique<SteadyClock>();
  Clock& clock = options.clock ? *options.clock : *ownClock;
  std::unique_ptr<VirtualPrinter> printer(new VirtualPrinter(options, clock));
  printer->ownClock_ = std::move(ownClock);
  // On any failure from here on, the returned nullptr destroys the partly started printer through
  // the destructor below.
  if (!printer->output_.Start(error)) return nullptr;
  if (!printer->engine_.Start()) {
    *error = "out of file descriptors";
    return nullptr;
  }
  if (!printer->device_.Start(options.socketPath, error)) return nullptr;
  if (!options.controlPath.empty()) {
    // The cast yields null unless the clock is a ManualClock, and the control server then refuses
    // clock requests, as the RealTime test shows.
    ControlTarget target{printer->printer_, printer->faults_, printer->output_, printer->device_.counters(),
                         dynamic_cast<ManualClock*>(&clock)};
    printer->control_ = std::make_unique<ControlServer>(target, printer->log_, options.config.ioTimeoutMs);
    if (!printer->control_->Start(options.controlPath, error)) return nullptr;
  }
  return printer;
}

VirtualPrinter::~VirtualPrinter() {
  if (control_) control_->Stop();
  device_.Stop();
  engine_.Stop();
  output_.Stop();
}

}  // namespace kelo::sim
