// One lock per port, held by a runner from the start of a document on the port to its end,
// so that printers sharing a port take turns with whole jobs.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "registry/registry_tree.h"

namespace kelo::platform {

class PortLocks {
 public:
  std::mutex& For(const std::u16string& port) {
    std::lock_guard guard(lock_);
    auto& entry = locks_[port];
    if (!entry) entry = std::make_unique<std::mutex>();
    return *entry;
  }

 private:
  std::mutex lock_;
  std::map<std::u16string, std::unique_ptr<std::mutex>, RegistryNameLess> locks_;
};

}  // namespace kelo::platform
