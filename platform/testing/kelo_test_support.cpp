/*
 * Gives each test its own machine root in a fresh temporary folder and points the platform at it
 * until TearDown clears both. The other helpers read host files, open host loopback connections,
 * lower the descriptor limit and poll conditions. DebugCapture sets itself as the platform's debug
 * sink for as long as it lives and guards its list with a mutex, since Receive and Texts may run
 * on different threads.
 */
#include "kelo_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelo::testing {

void MachineTest::SetUp() {
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp fills in the six X's in place, so the
  // pattern must be a writable string.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelo-test-XXXXXX";
  // ASSERT returns from SetUp on failure, leaving root_ empty and the platform root unchanged.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  KeloPlatformSetRoot(root_.c_str());
}

void MachineTest::TearDown() {
  KeloPlatformSetRoot(nullptr);
  std::error_code ignored;
  // Errors are ignored, so a tree that cannot be fully removed does not fail the test at teardown.
  std::filesystem::remove_all(root_, ignored);
}

std::string MachineTest::HostPath(const std::string& windowsPath) const {
  char host[4096];
  // The string is built from the returned length rather than from a terminating zero.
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

DescriptorLimit::DescriptorLimit(unsigned headroom) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  std::error_code error;
  const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd", error), std::filesystem::directory_iterator());
  if (error) return;
  // For example, 12 descriptors open and a headroom of 300 give a soft limit of 312; only rlim_cur
  // changes, the hard limit stays.
  const auto wanted = static_cast<rlim_t>(open) + headroom;
  // A limit already as tight serves as it is, with nothing to give back.
  if (limit.rlim_cur <= wanted) {
    inForce_ = true;
    return;
  }
  previous_ = limit.rlim_cur;
  limit.rlim_cur = wanted;
  // A failed setrlimit leaves both flags false, so the destructor has nothing to restore.
  lowered_ = setrlimit(RLIMIT_NOFILE, &limit) == 0;
  inForce_ = lowered_;
}

DescriptorLimit::~DescriptorLimit() {
  if (!lowered_) return;
  rlimit limit{};
  // The limit is read again so that the hard limit is kept as it is now and only the soft limit
  // goes back to previous_.
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previous_);
  setrlimit(RLIMIT_NOFILE, &limit);
}

int HostLoopbackConnect(unsigned short port) {
  // SOCK_CLOEXEC keeps this descriptor out of the programs the test starts.
  const int descriptor = socket(PF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = KeloPlatformGetLoopbackAddress();
  if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

void HostDescriptorClose(int descriptor) { close(descriptor); }

std::string ReadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool WaitForCondition(const std::function<bool()>& condition, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // After each 20 ms sleep the condition is checked before the deadline, so one that becomes true
  // right at the bound still counts, and a condition already true returns at once.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace kelo::testing
