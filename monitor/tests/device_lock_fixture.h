// Virtual printers plus the monitor's device lock, for tests that run device exchanges in
// this process without initialising the whole monitor.
#pragma once

#include "monitor_state.h"
#include "monitor_test_support.h"

namespace kelo::monitor::testing {

class DeviceLockedPrinterTest : public PrinterMachineTest {
 protected:
  void SetUp() override {
    PrinterMachineTest::SetUp();
    g_monitor.deviceLock = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_TRUE(g_monitor.deviceLock);
  }
  void TearDown() override {
    CloseHandle(g_monitor.deviceLock);
    g_monitor.deviceLock = nullptr;
    PrinterMachineTest::TearDown();
  }
};

}  // namespace kelo::monitor::testing
