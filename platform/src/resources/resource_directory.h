// The resources of a module: the compiled resource file its build embedded, parsed once per
// file. Directories are kept for the life of the process, so a resource handle given out
// stays valid even after its module was let go.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/res_format.h"
#include "win32/base.h"

namespace kelo::platform {

struct ResourceDirectory {
  std::vector<BYTE> bytes;
  std::vector<ResEntry> entries;  // views into bytes
};

// Parses a module's resource bytes; null when they are damaged.
std::shared_ptr<const ResourceDirectory> ResourceDirectoryParse(std::vector<BYTE> bytes);

// The directory of the module file at hostPath: empty when the file has no resources, null
// with the last error set when it is no module file or its resources are damaged. Read again
// only when the file changed.
std::shared_ptr<const ResourceDirectory> ResourceDirectoryOfFile(const std::string& hostPath);

// The directory of a loaded module, a data-file module, or the executable for null.
std::shared_ptr<const ResourceDirectory> ResourceDirectoryOf(HMODULE module);

// The resource of that type and name in the preferred language: the exact language when one
// is asked for, else language-neutral, then US English, then whatever language there is.
// Null with ERROR_RESOURCE_TYPE_NOT_FOUND, ..._NAME_NOT_FOUND or ..._LANG_NOT_FOUND.
const ResEntry* ResourceFind(const ResourceDirectory& directory, const ResName& type, const ResName& name, std::optional<WORD> language);

// Whether entry is a resource of some directory handed out so far (a real resource handle).
bool ResourceEntryIsKnown(const ResEntry* entry);

}  // namespace kelo::platform
