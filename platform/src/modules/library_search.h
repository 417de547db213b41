// How a Windows library name becomes a host file: "keloext.dll" is keloext.so, looked for
// in the caller's folder, the executable's folder, the machine's system folder
// (C:\Windows\System32) and then $KELO_DLL_PATH; a drive path
// ("C:\Windows\System32\x.dll") is mapped and names its folder itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelo::platform {

// The host path of the library that LoadLibrary(name) means when called from code at
// callerAddress; nothing when no such file exists. The exact file name is tried first,
// then a spelling that differs only in case.
std::optional<std::string> LibrarySearch(std::u16string_view name, const void* callerAddress);

// A library name without folder and without ".dll" or ".so": the part GetModuleHandle
// compares (without regard to case).
std::u16string LibraryStem(std::u16string_view name);

// Whether name is one of the system's own libraries (kernel32, user32, winspool.drv, ...),
// all of which the stand-in itself provides.
bool LibraryIsSystem(std::u16string_view name);

// Whether the system library `name` is taken away from this process, and the control that
// takes it away (present FALSE) or gives it back.
bool LibraryIsAbsent(std::u16string_view name);
void LibrarySetPresent(std::u16string_view name, bool present);

// Equality of names without regard to the case of letters.
bool LibraryNamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace kelo::platform
