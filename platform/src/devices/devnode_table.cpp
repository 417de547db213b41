#include "devices/devnode_table.h"

#include <mutex>
#include <vector>

#include "text/utf.h"

namespace kelo::platform {
namespace {

struct DevnodeTable {
  std::mutex lock;
  std::vector<std::u16string> instances;  // DEVINST n is instances[n - 1]
};

DevnodeTable& Table() {
  static auto* table = new DevnodeTable;  // outlives threads still running at exit
  return *table;
}

}  // namespace

DEVINST DevnodeTableIntern(std::u16string_view instance) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  for (size_t i = 0; i < table.instances.size(); ++i) {
    if (Utf16EqualsIgnoringCase(table.instances[i], instance)) return static_cast<DEVINST>(i + 1);
  }
  table.instances.emplace_back(instance);
  return static_cast<DEVINST>(table.instances.size());
}

std::optional<std::u16string> DevnodeTableInstance(DEVINST devInst) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  if (devInst == 0 || devInst > table.instances.size()) return std::nullopt;
  return table.instances[devInst - 1];
}

}  // namespace kelo::platform
