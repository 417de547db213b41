// A file descriptor that polls readable once woken, so that a thread blocked in poll() on
// its sockets also wakes for state changes and stop requests.
#pragma once

#include "kelohost/unique_fd.h"

namespace kelo::sim {

class WakeFd {
 public:
  WakeFd();
  WakeFd(const WakeFd&) = delete;
  WakeFd& operator=(const WakeFd&) = delete;

  // False when the descriptor could not be made (the process is out of descriptors).
  bool ok() const { return static_cast<bool>(fd_); }
  int fd() const { return fd_.get(); }
  // Stays readable until cleared; every thread polling it sees it.
  void Wake();
  void Clear();

 private:
  kelo::host::UniqueFd fd_;
};

}  // namespace kelo::sim
