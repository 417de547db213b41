/*
 * Keeps a process-wide table of files opened only for their resources, keyed by handle values made
 * from each entry's address with the lowest bit set. DataModuleLoad either counts another
 * reference on a matching entry or adds one, DataModuleFree erases the entry when its count
 * reaches zero, and DataModuleResources hands out the directory; one mutex guards the table for
 * all three.
 */
#include "resources/data_module.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace kelo::platform {
namespace {

struct DataModule {
  std::string hostPath;
  std::shared_ptr<const ResourceDirectory> resources;
  int references = 1;
};

struct DataModules {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::unique_ptr<DataModule>> byHandle;
};

DataModules& Modules() {
  // Never deleted, so the table stays usable during static destruction.
  static auto* modules = new DataModules;
  return *modules;
}

// A DataModule is aligned at least as strictly as its std::string, so the low bit of its address
// is free for the tag.
uintptr_t HandleValue(const DataModule* module) { return reinterpret_cast<uintptr_t>(module) | 1; }

}  // namespace

bool DataModuleIsHandle(HMODULE module) { return (reinterpret_cast<uintptr_t>(module) & 1) != 0; }

HMODULE DataModuleLoad(const std::string& hostPath) {
  std::error_code ignored;
  // Absolute and lexically normal, so a/./b and a/b reach the same entry; symbolic links are not
  // resolved.
  const std::string path = std::filesystem::absolute(hostPath, ignored).lexically_normal().string();
  auto resources = ResourceDirectoryOfFile(path);
  if (!resources) return nullptr;
  std::lock_guard guard(Modules().lock);
  for (auto& [handle, module] : Modules().byHandle) {
    // Reused only when both the path and the very same directory object match.
    if (module->hostPath == path && module->resources == resources) {
      ++module->references;
      return reinterpret_cast<HMODULE>(handle);
    }
  }
  auto module = std::make_unique<DataModule>(DataModule{path, std::move(resources)});
  const uintptr_t handle = HandleValue(module.get());
  Modules().byHandle.emplace(handle, std::move(module));
  return reinterpret_cast<HMODULE>(handle);
}

bool DataModuleFree(HMODULE module) {
  std::lock_guard guard(Modules().lock);
  auto found = Modules().byHandle.find(reinterpret_cast<uintptr_t>(module));
  if (found == Modules().byHandle.end()) return false;
  // A directory already handed out by DataModuleResources outlives the erased entry through its
  // shared_ptr.
  if (--found->second->references == 0) Modules().byHandle.erase(found);
  return true;
}

std::shared_ptr<const ResourceDirectory> DataModuleResources(HMODULE module) {
  std::lock_guard guard(Modules().lock);
  auto found = Modules().byHandle.find(reinterpret_cast<uintptr_t>(module));
  return found == Modules().byHandle.end() ? nullptr : found->second->resources;
}

}  // namespace kelo::platform
