// The completion status an overlapped request leaves in OVERLAPPED::Internal, and the
// Win32 error GetOverlappedResult reports for it.
#pragma once

#include "win32/errors.h"
#include "win32/files.h"

namespace kelo::platform {

// A Win32 error kept as a status: FACILITY_WIN32 in an error-severity NTSTATUS.
constexpr ULONG_PTR kStatusFromWin32 = 0xC0070000;

constexpr ULONG_PTR IoStatusFromWin32(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return STATUS_WAIT_0;
    case ERROR_OPERATION_ABORTED: return STATUS_CANCELLED;
    case ERROR_HANDLE_EOF: return STATUS_END_OF_FILE;
    default: return kStatusFromWin32 | (error & 0xFFFF);
  }
}

constexpr DWORD IoStatusToWin32(ULONG_PTR status) {
  switch (status) {
    case STATUS_WAIT_0: return ERROR_SUCCESS;
    case STATUS_CANCELLED: return ERROR_OPERATION_ABORTED;
    case STATUS_END_OF_FILE: return ERROR_HANDLE_EOF;
    case STATUS_PENDING: return ERROR_IO_INCOMPLETE;
    default: return (status & 0xFFFF0000) == kStatusFromWin32 ? static_cast<DWORD>(status & 0xFFFF) : ERROR_GEN_FAILURE;
  }
}

}  // namespace kelo::platform
