// The printer's driver and queues as the monitor's and the maintenance client's tests set
// them up: the spooler tests' configuration library with placeholder render driver and data
// files, added without a language monitor, and print queues of it. Needs
// KELO_SPOOL_TEST_CONFIG.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "driver_install.h"
#include "win32.h"

namespace kelo::monitor::testing {

inline constexpr char16_t kTestDriverName[] = u"RZ-T300";

// Installs the driver `name`.
inline void TestDriverInstall(std::u16string name = kTestDriverName) {
  kelo::testing::TestDriver driver;
  driver.name = std::move(name);
  driver.configLibrary = KELO_SPOOL_TEST_CONFIG;
  ASSERT_TRUE(kelo::testing::TestDriverInstall(driver)) << GetLastError();
}

// Adds the print queue `name` of `driver` on `port`.
inline void TestQueueAdd(std::u16string name, std::u16string port, std::u16string driver = kTestDriverName) {
  HANDLE printer = kelo::testing::TestQueueAdd(std::move(name), std::move(port), std::move(driver));
  ASSERT_TRUE(printer) << GetLastError();
  ClosePrinter(printer);
}

}  // namespace kelo::monitor::testing
