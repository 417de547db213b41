// A drive folder whose files live in this process's memory instead of on the disk (set with
// KeloPlatformSetMemoryFolder): for programs such as fuzz targets that rewrite a few small
// files many thousand times a second. Each file is an anonymous memory file; every open gets
// a descriptor of its own on it, so handles keep their own file pointers as on a disk.
#pragma once

#include <string>

#include "win32/base.h"

namespace kelo::platform {

// Whether the host path names a file directly inside the memory folder.
bool MemoryFolderHolds(const std::string& hostPath);

// Opens the file as CreateFile's `disposition` asks, with open(2) `flags` (access and status
// flags; creation is the disposition's business). *existed tells whether it was there before;
// CREATE_ALWAYS and TRUNCATE_EXISTING empty it. The descriptor, or -1 with errno.
int MemoryFileOpen(const std::string& hostPath, int flags, DWORD disposition, bool* existed);

// Whether the file is there.
bool MemoryFileExists(const std::string& hostPath);

// Removes the file; open handles keep what they have. False with errno ENOENT when absent.
bool MemoryFileDelete(const std::string& hostPath);

}  // namespace kelo::platform
