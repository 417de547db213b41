// Finds the host program that runs for a Windows program name, as CreateProcess finds an
// executable: a drive path maps through the path map; a file named "x.exe" that the host
// lacks runs the host program "x" beside it (host programs have no extension); the
// stand-in's system programs run when the machine holds no file of their name.
#pragma once

#include <string>
#include <string_view>

#include "win32/base.h"

namespace kelo::platform {

struct FoundProgram {
  std::string hostPath;        // absolute
  std::u16string windowsPath;  // where it was found: the child's process image
};

// `name` is the application name (used as given, relative to the current folder) or, when
// `fromCommandLine`, the command line's first token: then ".exe" is added to a name without
// extension, and a bare name is searched in the caller's image folder, the current folder,
// C:\Windows\System32 and C:\Windows. Returns ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED (a folder or device) or ERROR_BAD_EXE_FORMAT (a file that does not run).
DWORD ProgramFind(std::u16string_view name, bool fromCommandLine, FoundProgram* found);

}  // namespace kelo::platform
