/*
 * Resolves a module to its directory and finds one entry; ResourceBytes does this for a numbered
 * type and returns the entry's bytes. The entry outlives the dropped shared_ptr, because the store
 * keeps every directory.
 */
#include "resources/resource_lookup.h"

namespace kelo::platform {

const ResEntry* ResourceLookup(HMODULE module, const ResName& type, const ResName& name, std::optional<WORD> language) {
  auto directory = ResourceDirectoryOf(module);
  if (!directory) return nullptr;
  return ResourceFind(*directory, type, name, language);
}

std::optional<std::span<const BYTE>> ResourceBytes(HMODULE module, WORD type, const ResName& name) {
  const ResEntry* entry = ResourceLookup(module, ResName::Ordinal(type), name);
  if (!entry) return std::nullopt;
  return entry->data;
}

}  // namespace kelo::platform
