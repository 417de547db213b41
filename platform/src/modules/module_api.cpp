// The exported module calls: LoadLibrary, FreeLibrary, GetProcAddress, module handles and
// module file names.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelo_platform.h"
#include "machine/path_map.h"
#include "machine/sysinfo.h"
#include "modules/library_search.h"
#include "modules/module_table.h"
#include "resources/data_module.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/modules.h"

using namespace kelo::platform;

namespace {

HMODULE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

HMODULE LibraryLoad(std::u16string_view name, const void* callerAddress) {
  // System names never touch the module table: the process's own library handle comes back
  // uncounted, so FreeLibrary on it has no effect, and a library taken away fails as if it had no
  // file.
  if (LibraryIsSystem(name)) return LibraryIsAbsent(name) ? Fail(ERROR_MOD_NOT_FOUND) : ModulePlatform();
  // As on Windows, a plain name that a loaded module already has means that module,
  // whichever folder it came from.
  const bool plainName = name.find_first_of(u"\\/:") == std::u16string_view::npos;
  HMODULE loaded = plainName ? ModuleFindByName(name) : nullptr;
  // Reusing the stored host path makes ModuleLoad reopen the same file and count a reference,
  // instead of searching folders that could lead to a different file with the same name.
  auto path = loaded ? ModuleHostPath(loaded) : std::nullopt;
  if (!path) path = LibrarySearch(name, callerAddress);
  if (!path) return Fail(ERROR_MOD_NOT_FOUND);
  DWORD error = ERROR_SUCCESS;
  // ModuleLoad fills error with the Win32 code only on failure, so the ERROR_SUCCESS start is
  // never passed on.
  HMODULE module = ModuleLoad(*path, error);
  return module ? module : Fail(error);
}

constexpr DWORD kDataFileFlags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;

// LoadLibraryEx: the search-path flag changes nothing here, as the caller's folder is searched
// anyway; a data-file load of a library already loaded shares it, as on Windows.
HMODULE LibraryLoadEx(std::u16string_view name, HANDLE file, DWORD flags, const void* callerAddress) {
  // Any file handle, or any flag outside the data-file set and LOAD_WITH_ALTERED_SEARCH_PATH, is
  // refused with ERROR_INVALID_PARAMETER.
  if (file || (flags & ~(kDataFileFlags | LOAD_WITH_ALTERED_SEARCH_PATH))) return Fail(ERROR_INVALID_PARAMETER);
  if (!(flags & kDataFileFlags)) return LibraryLoad(name, callerAddress);
  const bool plainName = name.find_first_of(u"\\/:") == std::u16string_view::npos;
  // A system library, or a plain name of a library already loaded, is loaded the normal way, which
  // returns the shared handle with one more reference instead of a separate data module.
  if (LibraryIsSystem(name) || (plainName && ModuleFindByName(name))) return LibraryLoad(name, callerAddress);
  const auto path = LibrarySearch(name, callerAddress);
  if (!path) return Fail(ERROR_MOD_NOT_FOUND);
  return DataModuleLoad(*path);
}

// The executable's Windows path: the process image set for this process, else the host file.
std::u16string ExecutableWindowsPath() {
  // The image set for the process takes precedence over the host file mapped to a Windows path.
  if (auto image = ProcessImageOverride()) return *image;
  return PathMapToWindows(ModuleExecutableHostPath());
}

HMODULE HandleFind(std::u16string_view name) {
  // The order matters: system names first, then libraries from LoadLibrary, then the executable by
  // its stem, compared without regard to case.
  if (LibraryIsSystem(name)) return LibraryIsAbsent(name) ? Fail(ERROR_MOD_NOT_FOUND) : ModulePlatform();
  if (HMODULE module = ModuleFindByName(name)) return module;
  if (LibraryNamesEqual(LibraryStem(name), LibraryStem(ExecutableWindowsPath()))) return ModuleExecutable();
  return Fail(ERROR_MOD_NOT_FOUND);
}

std::optional<std::u16string> ModuleWindowsPath(HMODULE module) {
  // A null handle means the executable, as in GetModuleFileName.
  if (!module || module == ModuleExecutable()) return ExecutableWindowsPath();
  auto host = ModuleHostPath(module);
  if (!host) return std::nullopt;
  return PathMapToWindows(*host);
}

// Windows' buffer protocol for module names: the length on success; when the name does
// not fit, as much as fits with a terminator, nSize and ERROR_INSUFFICIENT_BUFFER.
template <typename Char>
DWORD NameDeliver(std::basic_string_view<Char> name, Char* buffer, DWORD size) {
  // A null buffer is handled as a size of zero, so nothing is written and only the error comes
  // back.
  if (!buffer) size = 0;
  // Strictly less, because the terminator needs a slot too. Example: an 8-character path fits a
  // 9-slot buffer and returns 8; with 8 slots, 7 characters and a terminator are written and 8
  // comes back with ERROR_INSUFFICIENT_BUFFER.
  if (name.size() < size) {
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    return static_cast<DWORD>(name.size());
  }
  if (size > 0) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character; moving keep back to the lead
    // byte drops a character that would be cut. Example: "é" is C3 A9; if keep points at A9, the
    // copy ends before C3.
    size_t keep = size - 1;
    if constexpr (sizeof(Char) == 1) {
      while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // whole characters only
    }
    name.copy(buffer, keep);
    buffer[keep] = 0;
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace

extern "C" {

KELO_IMPORT HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  if (!lpLibFileName) return Fail(ERROR_INVALID_PARAMETER);
  return LibraryLoad(Utf16FromUtf8(lpLibFileName), __builtin_return_address(0));
}

KELO_IMPORT HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName) return Fail(ERROR_INVALID_PARAMETER);
  return LibraryLoad(lpLibFileName, __builtin_return_address(0));
}

KELO_IMPORT HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (!lpLibFileName) return Fail(ERROR_INVALID_PARAMETER);
  return LibraryLoadEx(Utf16FromUtf8(lpLibFileName), hFile, dwFlags, __builtin_return_address(0));
}

KELO_IMPORT HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (!lpLibFileName) return Fail(ERROR_INVALID_PARAMETER);
  return LibraryLoadEx(lpLibFileName, hFile, dwFlags, __builtin_return_address(0));
}

KELO_IMPORT BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  // Data-file modules and code modules keep separate tables, so the handle is first checked
  // against the data modules.
  if (DataModuleIsHandle(hLibModule) ? DataModuleFree(hLibModule) : ModuleFree(hLibModule)) return TRUE;
  SetLastError(ERROR_MOD_NOT_FOUND);
  return FALSE;
}

KELO_IMPORT FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // Values below 64K are ordinals; the stand-in's libraries export by name only.
  if (reinterpret_cast<uintptr_t>(lpProcName) <= 0xFFFF) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  // A null handle means the executable; an unknown handle gives ERROR_MOD_NOT_FOUND and a missing
  // name ERROR_PROC_NOT_FOUND.
  void* symbol = ModuleSymbolFind(hModule ? hModule : ModuleExecutable(), lpProcName, error);
  if (!symbol) {
    SetLastError(error);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

KELO_IMPORT HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  // A null name means the executable, whose handle is never counted.
  if (!lpModuleName) return ModuleExecutable();
  return HandleFind(Utf16FromUtf8(lpModuleName));
}

KELO_IMPORT HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) return ModuleExecutable();
  return HandleFind(lpModuleName);
}

KELO_IMPORT DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  const auto path = ModuleWindowsPath(hModule);
  if (!path) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return NameDeliver(std::string_view(Utf8FromUtf16(*path)), lpFilename, nSize);
}

KELO_IMPORT DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  const auto path = ModuleWindowsPath(hModule);
  if (!path) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return NameDeliver(std::u16string_view(*path), lpFilename, nSize);
}

KELO_IMPORT BOOL KeloPlatformSetSystemLibraryPresent(const char* name, BOOL present) {
  // Only names the system set contains can be taken away or given back; any other name, or null,
  // is refused with ERROR_INVALID_PARAMETER.
  if (!name || !LibraryIsSystem(Utf16FromUtf8(name))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Any nonzero BOOL counts as present.
  LibrarySetPresent(Utf16FromUtf8(name), present != FALSE);
  return TRUE;
}

KELO_IMPORT BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) {
  // Only libraries from LoadLibrary are in the table, so the executable's or the platform
  // library's handle fails with ERROR_INVALID_HANDLE.
  if (ModuleDisableThreadCalls(hLibModule)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

}  // extern "C"
