/*
 * Finds a string by id in string-table resource type 6. The block is (id >> 4) + 1, and within it
 * the walk skips counted strings up to index id & 15. For example, id 37 reads block 3 and skips 5
 * strings to reach index 5. Any id above 0xFFFF, a truncated block or an empty string reports the
 * name as not found.
 */
#include "resources/string_table.h"

#include <cstring>

#include "resources/resource_lookup.h"
#include "win32/errors.h"
#include "win32/resources.h"

namespace kelo::platform {

std::optional<std::u16string_view> StringTableFind(HMODULE module, UINT id) {
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  const auto block = ResourceBytes(module, 6, ResName::Ordinal(static_cast<WORD>((id >> 4) + 1)));
  if (!block) return std::nullopt;
  size_t at = 0;
  for (UINT index = 0; index <= (id & 15); ++index) {
    WORD length = 0;
    if (block->size() - at < 2) break;
    std::memcpy(&length, block->data() + at, 2);
    at += 2;
    if ((block->size() - at) / 2 < length) break;  // a count past the block's end: damaged
    if (index == (id & 15)) {
      if (length == 0) break;
      return std::u16string_view(reinterpret_cast<const char16_t*>(block->data() + at), length);
    }
    at += 2 * static_cast<size_t>(length);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return std::nullopt;
}

}  // namespace kelo::platform
