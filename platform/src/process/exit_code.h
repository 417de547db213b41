// The Windows exit code of a host process's end.
#pragma once

#include <optional>

#include "win32/base.h"

namespace kelo::platform {

// `status` as waitpid reports it. A program that exited reports its code; one ended by a
// signal what Windows reports for the like ending (see win32/process.h), or
// `terminateCode` when TerminateProcess ended it.
DWORD ExitCodeFromStatus(int status, std::optional<DWORD> terminateCode);

}  // namespace kelo::platform
