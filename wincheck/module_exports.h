// Loading a deliverable as Windows loads it, and reading the names it exports from its image.
#pragma once

#include <set>
#include <string>

#include "win32.h"

namespace kelo::wincheck {

// LoadLibrary of `folder`\`name`; NULL (with the loader's error printed) when it fails.
HMODULE DeliverableLoad(const char* folder, const char* name);

// The export `name` of `module` as a function of type F, or NULL.
template <typename F>
F ExportFind(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Every name in the export directory of the loaded module.
std::set<std::string> ModuleExportNames(HMODULE module);

// Checks that the module exports exactly `expected`, naming each missing and extra export.
void ExportsCheck(HMODULE module, const char* name, const std::set<std::string>& expected);

}  // namespace kelo::wincheck
