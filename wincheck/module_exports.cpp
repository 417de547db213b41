/*
 * Helpers that load a built module from a folder and compare its exported names with an expected
 * set, reporting each outcome through Check. ModuleExportNames walks the loaded image's PE headers
 * itself, from the DOS header's e_lfanew to the export directory's name table. It therefore sees
 * only entry points exported by name.
 */
#include "module_exports.h"

#include <cstdio>
#include <string>

#include "check_report.h"

namespace kelo::wincheck {

HMODULE DeliverableLoad(const char* folder, const char* name) {
  const std::string path = std::string(folder) + "\\" + name;
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == NULL) std::printf("LoadLibrary(%s) failed with error %lu\n", path.c_str(), GetLastError());
  // A failed load is counted as a check as well as printed with the loader's error code.
  Check(module != NULL, ("LoadLibrary " + path).c_str());
  return module;
}

std::set<std::string> ModuleExportNames(HMODULE module) {
  const BYTE* image = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::set<std::string> names;
  // A module with no export directory gives an empty set, so every expected name then fails in
  // ExportsCheck.
  if (directory.VirtualAddress == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + directory.VirtualAddress);
  const auto* nameOffsets = reinterpret_cast<const DWORD*>(image + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.insert(reinterpret_cast<const char*>(image + nameOffsets[i]));
  }
  return names;
}

void ExportsCheck(HMODULE module, const char* name, const std::set<std::string>& expected) {
  const std::set<std::string> actual = ModuleExportNames(module);
  for (const std::string& wanted : expected) {
    Check(actual.count(wanted) == 1, (std::string(name) + " exports " + wanted).c_str());
  }
  // The second pass catches extra exports, which the first pass alone would let through.
  for (const std::string& found : actual) {
    Check(expected.count(found) == 1, (std::string(name) + " exports nothing but its entry points, not " + found).c_str());
  }
}

}  // namespace kelo::wincheck
