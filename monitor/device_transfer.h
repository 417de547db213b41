// The two bounded transfers on the printer device. Every failure reports 0 bytes, and a
// transfer that timed out has had its pending I/O cancelled and collected before it returns.
#pragma once

#include "win32.h"

#define DEVICE_TRANSFER_TIMEOUT_MS 5000

// Writes exactly `length` bytes with `event` (manual-reset) in the overlapped record.
// 1 with *written = length, or 0 with *written = 0.
DWORD WritePortAct(HANDLE device, HANDLE event, const BYTE* buffer, DWORD length, DWORD* written);

// Reads exactly one 128-byte packet into `buffer`. 1 with *read = 128, or 0 with *read = 0.
DWORD ReadExact(HANDLE device, HANDLE event, BYTE* buffer, DWORD* read);

// Reads exactly `length` bytes, with the messages of ReadExact. 1, or 0 with *read = 0.
DWORD ReadPortAct(HANDLE device, HANDLE event, BYTE* buffer, DWORD length, DWORD* read);
