// Helpers for tests on the stand-in: a private machine root per test and a capture of the
// debugger output.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "kelo_platform.h"

namespace kelo::testing {

// Gives each test a fresh, empty machine root (KELO_ROOT) and removes it afterwards.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host path of a drive path in this test's machine, e.g. HostPath("c:\\temp\\x").
  std::string HostPath(const std::string& windowsPath) const;
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// Collects the debugger output of the process while it lives.
class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  std::vector<std::string> Texts() const;

 private:
  static void Receive(const char* text, void* context);
  mutable std::mutex lock_;
  std::vector<std::string> texts_;
};

// Lowers this process's limit of open descriptors to `headroom` above the number open now
// (a limit already at most that stays), so that a test can run the process out of them with a
// few hundred sockets; a lowered limit comes back when it goes.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(unsigned headroom);
  ~DescriptorLimit();
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  // Whether the process now has at most `headroom` descriptors to spare.
  bool inForce() const { return inForce_; }

 private:
  unsigned long long previous_ = 0;
  bool lowered_ = false;
  bool inForce_ = false;
};

// A TCP connection to the machine's 127.0.0.1 (its own loopback address) at `port`, on the
// host's own sockets, not the stand-in's; its descriptor, or -1. For tests that load a server with many connections of their own.
int HostLoopbackConnect(unsigned short port);
void HostDescriptorClose(int descriptor);

// Reads a whole host file; empty when it cannot be read.
std::string ReadHostFile(const std::string& hostPath);

// Polls `condition` until it holds; false when it did not within `bound`, which is generous:
// a bound that runs out is a failure, never an expectation.
bool WaitForCondition(const std::function<bool()>& condition, std::chrono::seconds bound = std::chrono::seconds(30));

}  // namespace kelo::testing
