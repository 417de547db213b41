/*
 * Checks key names and splits subkey paths into views of the caller's string, so the names live
 * only as long as that string.
 */
#include "registry/registry_path.h"

#include "registry/registry_tree.h"
#include "win32/errors.h"

namespace kelo::platform {

bool RegistryKeyNameIsValid(std::u16string_view name) {
  return !name.empty() && name.size() <= kRegistryMaxKeyName && name.find(u'\\') == std::u16string_view::npos;
}

LSTATUS RegistryPathSplit(std::u16string_view path, std::vector<std::u16string_view>& names) {
  names.clear();
  if (path.starts_with(u'\\')) return ERROR_BAD_PATHNAME;
  // Only one trailing "\" is dropped: "Software\Kelo\" gives two names, but "Kelo\\" leaves an
  // empty last name and fails.
  if (path.ends_with(u'\\')) path.remove_suffix(1);
  if (path.empty()) return ERROR_SUCCESS;
  size_t start = 0;
  while (true) {
    const size_t end = path.find(u'\\', start);
    const std::u16string_view name = path.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > kRegistryMaxKeyName) return ERROR_INVALID_PARAMETER;
    names.push_back(name);
    if (end == std::u16string_view::npos) return ERROR_SUCCESS;
    start = end + 1;
  }
}

}  // namespace kelo::platform
