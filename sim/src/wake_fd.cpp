#include "kelosim/wake_fd.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kelo::sim {

WakeFd::WakeFd() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void WakeFd::Wake() {
  std::uint64_t one = 1;
  // Fails only when the counter is about to overflow, and then it is readable anyway.
  [[maybe_unused]] ssize_t written = write(fd_.get(), &one, sizeof one);
}

void WakeFd::Clear() {
  std::uint64_t count = 0;
  [[maybe_unused]] ssize_t drained = read(fd_.get(), &count, sizeof count);
}

}  // namespace kelo::sim
