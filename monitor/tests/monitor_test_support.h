// What the monitor's tests share: virtual printers in this process, plugged into the test
// machine's USB device table the way `kelo sim --port N` plugs one in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelo_platform.h"
#include "kelo_test_support.h"
#include "kelosim/virtual_printer.h"
#include "win32.h"

namespace kelo::monitor::testing {

inline constexpr char kMakerDescription[] = "Veltrane RZ T300";

class PrinterMachineTest : public kelo::testing::MachineTest {
 protected:
  void TearDown() override {
    for (auto& printer : printers_) printer.reset();
    kelo::testing::MachineTest::TearDown();
  }

  // Starts a virtual printer and registers it on USB port `port` with `description`; it runs
  // with `config`, on `clock` when one is given.
  kelo::sim::VirtualPrinter* PrinterPlug(DWORD port, const std::string& serial, const std::string& description = kMakerDescription,
                                         const kelo::sim::PrinterConfig& config = {}, kelo::sim::Clock* clock = nullptr) {
    kelo::sim::VirtualPrinterOptions options;
    options.socketPath = root() + "/" + serial + ".sock";
    options.outputDir = root() + "/" + serial + ".out";
    options.config = config;
    options.clock = clock;
    options.log = [](std::string_view) {};
    std::string error;
    auto printer = kelo::sim::VirtualPrinter::Start(options, &error);
    EXPECT_TRUE(printer) << error;
    if (!printer) return nullptr;
    KeloUsbPrinter entry{};
    entry.portNumber = port;
    entry.portDescription = description.c_str();
    entry.deviceDescription = description.c_str();
    entry.friendlyName = description.c_str();
    entry.serial = serial.c_str();
    entry.vendorId = 0x4B45;
    entry.productId = 0x0300;
    entry.hostEndpoint = options.socketPath.c_str();
    EXPECT_TRUE(KeloPlatformRegisterUsbPrinter(&entry)) << GetLastError();
    printers_.push_back(std::move(printer));
    return printers_.back().get();
  }

 private:
  std::vector<std::unique_ptr<kelo::sim::VirtualPrinter>> printers_;
};

}  // namespace kelo::monitor::testing
