// A drive folder whose files live in this process's memory instead of on the disk (set with
// KeloPlatformSetMemoryFolder): for programs such as fuzz targets that rewrite a few small
// files many thousand times a second. No call on them reaches the host.
#pragma once

#include <memory>
#include <string>

#include "win32/base.h"

namespace kelo::platform {

struct MemoryFileData;

// Whether the host path names a file directly inside the memory folder.
bool MemoryFolderHolds(const std::string& hostPath);

// The file as CreateFile's `disposition` asks for it, created or emptied as it says; null
// with errno (EEXIST, ENOENT) when the disposition cannot be met. *existed tells whether it
// was there before.
std::shared_ptr<MemoryFileData> MemoryFolderOpen(const std::string& hostPath, DWORD disposition, bool* existed);

// Whether the file is there.
bool MemoryFolderHas(const std::string& hostPath);

// Removes the file; open handles keep its content. False when it is not there.
bool MemoryFolderRemove(const std::string& hostPath);

}  // namespace kelo::platform
