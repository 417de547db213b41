// The loaded modules of the process: the executable, the stand-in itself (which serves as
// kernel32 and the other system libraries) and the libraries loaded by LoadLibrary, each
// with its reference count and DllMain. An HMODULE is the library's dlopen handle.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win32/base.h"

namespace kelo::platform {

// Loads the library file at hostPath, or counts one more reference when it is loaded
// already. The first load runs DllMain's process attach under the loader lock, which
// DllMain may take again to load other libraries. Null, with the Win32 error in error,
// when the file is not a library or DllMain refused.
HMODULE ModuleLoad(const std::string& hostPath, DWORD& error);

// Drops one reference; the last one runs DllMain's process detach and unloads the library.
// False for a handle that names no loaded library.
bool ModuleFree(HMODULE module);

HMODULE ModuleExecutable();
HMODULE ModulePlatform();

// The loaded module whose file name matches name, without regard to case and to ".dll".
HMODULE ModuleFindByName(std::u16string_view name);

// The host file of a module; nothing for a handle that names no module.
std::optional<std::string> ModuleHostPath(HMODULE module);

// An exported symbol defined by the module itself (not by a library it depends on).
// Null with ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND in error.
void* ModuleSymbolFind(HMODULE module, const char* name, DWORD& error);

// Records that the library wants no thread notifications; false for a handle that names
// no library loaded by LoadLibrary.
bool ModuleDisableThreadCalls(HMODULE module);

// The host file of the executable, and of whatever object holds the code at address.
std::string ModuleExecutableHostPath();
std::optional<std::string> ModuleHostPathAt(const void* address);

}  // namespace kelo::platform
