// Access rights shared by the securable objects, and the thread's identity calls.
#pragma once

#include "win32/base.h"

typedef DWORD ACCESS_MASK;
typedef PVOID PSECURITY_DESCRIPTOR;

#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define WRITE_DAC 0x00040000L
#define WRITE_OWNER 0x00080000L
#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
#define MAXIMUM_ALLOWED 0x02000000L

// The stand-in machine has one user, who is also its administrator: a thread always runs as
// that user, so ending an impersonation succeeds and changes nothing.
KELO_IMPORT BOOL WINAPI RevertToSelf(void);
