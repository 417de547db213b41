#include "kelo_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelo::testing {

void MachineTest::SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelo-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  KeloPlatformSetRoot(root_.c_str());
}

void MachineTest::TearDown() {
  KeloPlatformSetRoot(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string MachineTest::HostPath(const std::string& windowsPath) const {
  char host[4096];
  size_t length = KeloPlatformMapPath(windowsPath.c_str(), host, sizeof host);
  return std::string(host, length);
}

DebugCapture::DebugCapture() { KeloPlatformSetDebugSink(&DebugCapture::Receive, this); }
DebugCapture::~DebugCapture() { KeloPlatformSetDebugSink(nullptr, nullptr); }

void DebugCapture::Receive(const char* text, void* context) {
  auto* self = static_cast<DebugCapture*>(context);
  std::lock_guard guard(self->lock_);
  self->texts_.emplace_back(text);
}

std::vector<std::string> DebugCapture::Texts() const {
  std::lock_guard guard(lock_);
  return texts_;
}

std::string ReadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool WaitForCondition(const std::function<bool()>& condition, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace kelo::testing
