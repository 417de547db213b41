// Virtual printers plus the monitor's device lock, for tests that run device exchanges in
// this process without initialising the whole monitor.
#pragma once

#include "device_lock.h"
#include "monitor_state.h"
#include "monitor_test_support.h"

namespace kelo::monitor::testing {

class DeviceLockedPrinterTest : public PrinterMachineTest {
 protected:
  void SetUp() override {
    PrinterMachineTest::SetUp();
    ASSERT_TRUE(DeviceLockCreate());
  }
  void TearDown() override {
    DeviceLockClose();
    PrinterMachineTest::TearDown();
  }
};

}  // namespace kelo::monitor::testing
