// Moves and deletions left for the next start of the machine, kept where Windows keeps them:
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager, value PendingFileRenameOperations
// (REG_MULTI_SZ pairs "\??\source", "\??\target"; an empty target deletes, "!" replaces).
#pragma once

#include "win32/base.h"

namespace kelo::platform {

// Appends one pair; FALSE with the last error set when it cannot be recorded.
BOOL PendingRenameRecord(LPCWSTR existing, LPCWSTR target, bool replaceExisting);

}  // namespace kelo::platform
