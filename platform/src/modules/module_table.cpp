/*
 * Keeps the table of libraries loaded through LoadLibrary, keyed by their dlopen handle, next to
 * the executable and the library holding this code, which are found once on first use and never
 * counted or unloaded. ModuleLoad opens a file, folds a repeat load into a reference count, finds
 * the library's own DllMain and runs its process attach; ModuleFree counts down and, at zero, runs
 * the process detach, erases the entry and closes the handle. Every access to the table goes
 * through the loader's recursive mutex, which DllMain calls may take again. Lookups by handle, by
 * name stem or by code address serve GetModuleHandle, GetProcAddress and GetModuleFileName.
 */
#include "modules/module_table.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "modules/library_search.h"
#include "text/utf.h"
#include "win32/debug.h"
#include "win32/errors.h"
#include "win32/modules.h"

namespace kelo::platform {
namespace {

// One library loaded through LoadLibrary; the table owns it, and the entry is destroyed just
// before its handle is closed.
struct Module {
  HMODULE handle = nullptr;
  // Compared by SymbolOwned with a symbol's owning object, so GetProcAddress and the DllMain
  // lookup see only this library's exports.
  const link_map* map = nullptr;
  std::string hostPath;
  // Taken from the normalized host path, so two different paths to files with the same name share
  // one stem and ModuleFindByName returns the earlier of them.
  std::u16string stem;
  // 0 while the last reference's process detach runs.
  int references = 1;
  DLLMAIN_ROUTINE dllMain = nullptr;
  // The stand-in sends no thread notifications at all; the library's choice is kept all the same.
  bool threadCallsDisabled = false;
};

struct Loader {
  // Recursive: a DllMain that runs under it may load and free other libraries.
  std::recursive_mutex lock;
  std::vector<std::unique_ptr<Module>> modules;
};

// The loader is never deleted, so static destruction at exit cannot leave it destroyed while
// something still uses it.
Loader& TheLoader() {
  static auto* loader = new Loader;
  return *loader;
}

const link_map* LinkMapOf(void* handle) {
  link_map* map = nullptr;
  // Null when dlinfo fails, which then gives the module no map and makes every symbol lookup on it
  // fail.
  return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// Only its address matters: dladdr on it names the shared object that holds this code.
const int kPlatformAnchor = 0;

// The objects that are loaded before any LoadLibrary and never unloaded.
struct FixedModules {
  HMODULE executable = nullptr;
  const link_map* executableMap = nullptr;
  std::string executablePath;
  HMODULE platform = nullptr;
  const link_map* platformMap = nullptr;
  std::string platformPath;
};

const FixedModules& Fixed() {
  // A function-local static, so the lookup runs once, on the first call from any thread. A failed
  // readlink leaves executablePath empty, and without a usable dladdr result the platform handle
  // stays null.
  static const FixedModules fixed = [] {
    FixedModules modules;
    void* executable = dlopen(nullptr, RTLD_NOW);
    modules.executable = static_cast<HMODULE>(executable);
    modules.executableMap = LinkMapOf(executable);
    std::error_code error;
    modules.executablePath = std::filesystem::read_symlink("/proc/self/exe", error).string();
    Dl_info info{};
    if (dladdr(&kPlatformAnchor, &info) && info.dli_fname) {
      modules.platformPath = std::filesystem::absolute(info.dli_fname, error).string();
      // RTLD_NOLOAD returns the handle of the object already mapped and loads nothing new.
      void* platform = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
      modules.platform = static_cast<HMODULE>(platform);
      modules.platformMap = platform ? LinkMapOf(platform) : nullptr;
    }
    return modules;
  }();
  return fixed;
}

// Null is never fixed, even when the platform handle could not be found and is itself null.
bool IsFixed(HMODULE module) { return module && (module == Fixed().executable || module == Fixed().platform); }

Module* FindLocked(HMODULE handle) {
  for (auto& module : TheLoader().modules) {
    if (module->handle == handle) return module.get();
  }
  return nullptr;
}

void UnloadLocked(HMODULE handle) {
  auto& modules = TheLoader().modules;
  for (auto it = modules.begin(); it != modules.end(); ++it) {
    if ((*it)->handle != handle) continue;
    // The entry leaves the table before the library is closed, so no lookup finds a handle whose
    // library is already gone.
    modules.erase(it);
    dlclose(handle);
    return;
  }
}

// dlsym also searches the libraries a module depends on; Windows looks only at the
// module's own exports.
void* SymbolOwned(HMODULE handle, const link_map* map, const char* name) {
  // Example: a library linked against the C library, asked for "malloc", gets the C library's
  // symbol from dlsym; dladdr1 names that library's link map as the owner, it differs from map,
  // and the result is null.
  void* symbol = dlsym(handle, name);
  if (!symbol) return nullptr;
  Dl_info info{};
  link_map* owner = nullptr;
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != map) return nullptr;
  return symbol;
}

// Runs the process attach of a module just loaded; false when it refused, after its
// process detach ran and it was unloaded.
bool ModuleAttachLocked(HMODULE handle, DLLMAIN_ROUTINE dllMain) {
  if (!dllMain || dllMain(handle, DLL_PROCESS_ATTACH, nullptr)) return true;
  // DllMain may already have freed its own handle during the attach, which ran the detach and
  // removed the entry; the lookup keeps that from running twice.
  if (FindLocked(handle)) {
    dllMain(handle, DLL_PROCESS_DETACH, nullptr);
    UnloadLocked(handle);
  }
  return false;
}

}  // namespace

HMODULE ModuleLoad(const std::string& hostPath, DWORD& error) {
  std::lock_guard guard(TheLoader().lock);
  std::error_code ignored;
  // Absolute and lexically normalized, so that two spellings of one file give the same stored path
  // and stem; a failure of absolute() is ignored and dlopen gets what it produced.
  const std::string path = std::filesystem::absolute(hostPath, ignored).lexically_normal().string();
  // RTLD_LOCAL keeps the library's symbols out of the global scope, so libraries loaded later do
  // not bind to them by accident.
  const auto handle = static_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!handle) {
    // Missing symbols and wrong architectures show up here; Windows' loader, too, tells
    // the debugger why a load failed.
    const char* reason = dlerror();
    OutputDebugStringA(("LoadLibrary: " + std::string(reason ? reason : path) + "\n").c_str());
    // Every dlopen failure, whatever its cause, is reported as ERROR_BAD_EXE_FORMAT.
    error = ERROR_BAD_EXE_FORMAT;
    return nullptr;
  }
  if (IsFixed(handle)) {
    // The executable and this library are never counted, so the extra dlopen reference is dropped
    // and the handle comes back as is.
    dlclose(handle);
    return handle;
  }
  if (Module* loaded = FindLocked(handle)) {
    dlclose(handle);  // one dlopen reference per module; the count is ours
    ++loaded->references;
    return handle;
  }
  auto module = std::make_unique<Module>();
  module->handle = handle;
  module->map = LinkMapOf(handle);
  module->hostPath = path;
  module->stem = LibraryStem(Utf16FromUtf8(path));
  // Only a DllMain defined by the library itself counts; one reachable only through a dependency
  // is ignored.
  module->dllMain = reinterpret_cast<DLLMAIN_ROUTINE>(SymbolOwned(handle, module->map, "DllMain"));
  // Copied before the move, because the attach may erase the entry and destroy the Module.
  const DLLMAIN_ROUTINE dllMain = module->dllMain;
  // Entered before the attach runs, so a DllMain that looks up or frees its own handle finds it.
  TheLoader().modules.push_back(std::move(module));
  if (!ModuleAttachLocked(handle, dllMain)) {
    error = ERROR_DLL_INIT_FAILED;
    return nullptr;
  }
  return handle;
}

bool ModuleFree(HMODULE handle) {
  std::lock_guard guard(TheLoader().lock);
  if (IsFixed(handle)) return true;
  Module* module = FindLocked(handle);
  if (!module) return false;
  if (module->references == 0) return true;  // freed again from its own detach
  // Example: two loads leave references at 2; the first free makes it 1 and returns, the second
  // makes it 0 and goes on to the detach.
  if (--module->references > 0) return true;
  if (module->dllMain) module->dllMain(handle, DLL_PROCESS_DETACH, nullptr);
  UnloadLocked(handle);
  return true;
}

HMODULE ModuleExecutable() { return Fixed().executable; }

HMODULE ModulePlatform() { return Fixed().platform; }

HMODULE ModuleFindByName(std::u16string_view name) {
  const std::u16string stem = LibraryStem(name);
  std::lock_guard guard(TheLoader().lock);
  for (auto& module : TheLoader().modules) {
    if (LibraryNamesEqual(module->stem, stem)) return module->handle;
  }
  return nullptr;
}

std::optional<std::string> ModuleHostPath(HMODULE handle) {
  // The fixed modules never change after the first call to Fixed(), so they are answered without
  // the lock.
  if (handle && handle == Fixed().executable) return Fixed().executablePath;
  if (handle && handle == Fixed().platform) return Fixed().platformPath;
  std::lock_guard guard(TheLoader().lock);
  if (Module* module = FindLocked(handle)) return module->hostPath;
  return std::nullopt;
}

void* ModuleSymbolFind(HMODULE handle, const char* name, DWORD& error) {
  const link_map* map = nullptr;
  std::lock_guard guard(TheLoader().lock);
  // A null handle matches none of the three cases and ends with ERROR_MOD_NOT_FOUND.
  if (handle && handle == Fixed().executable) map = Fixed().executableMap;
  else if (handle && handle == Fixed().platform) map = Fixed().platformMap;
  else if (Module* module = FindLocked(handle)) map = module->map;
  if (!map) {
    error = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  void* symbol = SymbolOwned(handle, map, name);
  if (!symbol) error = ERROR_PROC_NOT_FOUND;
  return symbol;
}

bool ModuleDisableThreadCalls(HMODULE handle) {
  std::lock_guard guard(TheLoader().lock);
  Module* module = FindLocked(handle);
  if (!module) return false;
  module->threadCallsDisabled = true;
  return true;
}

std::string ModuleExecutableHostPath() { return Fixed().executablePath; }

std::optional<std::string> ModuleHostPathAt(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !info.dli_fname) return std::nullopt;
  // The executable's path is the one read from /proc/self/exe, not the name dladdr reports; every
  // other object gets dli_fname made absolute.
  if (map == Fixed().executableMap) return Fixed().executablePath;
  std::error_code ignored;
  return std::filesystem::absolute(info.dli_fname, ignored).string();
}

}  // namespace kelo::platform
