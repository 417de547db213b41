// Modules loaded as data files: only their resources are read, nothing of them runs. As on
// Windows their handles have the lowest bit set, so they are never taken for a loaded library.
#pragma once

#include <memory>
#include <string>

#include "resources/resource_directory.h"
#include "win32/base.h"

namespace kelo::platform {

bool DataModuleIsHandle(HMODULE module);

// Reads the file's resources; null with the last error when the file is missing, no module
// file, or its resources are damaged. Loading one file again counts one more reference.
HMODULE DataModuleLoad(const std::string& hostPath);

// Drops a reference; false for a handle that names no data-file module.
bool DataModuleFree(HMODULE module);

// The directory of a data-file module; null for any other handle.
std::shared_ptr<const ResourceDirectory> DataModuleResources(HMODULE module);

}  // namespace kelo::platform
