#include "device_transfer.h"

#include "monitor_log.h"
#include "protocol/device_packet.h"

namespace {

struct TransferTexts {
  const char* startError;  // "...File Error:%d\n"
  const char* mismatch;    // "... Size Missmatch %08x %08x\n"
};

const TransferTexts kWriteTexts = {"WriteFile Error:%d\n", "Send Size Missmatch %08x %08x\n"};
const TransferTexts kReadTexts = {"ReadFile Error:%d\n", "Read Size Missmatch %08x %08x\n"};

// One overlapped transfer of exactly `length` bytes, bounded by the transfer time-out.
DWORD TransferRun(HANDLE device, HANDLE event, BYTE* buffer, DWORD length, BOOL write, const TransferTexts& texts, DWORD* done) {
  *done = 0;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event;
  ResetEvent(event);
  const BOOL started = write ? WriteFile(device, buffer, length, NULL, &overlapped) : ReadFile(device, buffer, length, NULL, &overlapped);
  if (!started && GetLastError() != ERROR_IO_PENDING) {
    MonLog(texts.startError, static_cast<int>(GetLastError()));
    return 0;
  }
  DWORD moved = 0;
  if (WaitForSingleObject(event, DEVICE_TRANSFER_TIMEOUT_MS) != WAIT_OBJECT_0) {
    // The overlapped record lives on this stack: the cancelled transfer must be over before we return.
    CancelIo(device);
    GetOverlappedResult(device, &overlapped, &moved, TRUE);
    MonLog("Error Time Out\n");
    SetLastError(ERROR_TIMEOUT);
    return 0;
  }
  if (!GetOverlappedResult(device, &overlapped, &moved, TRUE)) {
    MonLog("GetOverlappedResult Fail:%d\n", static_cast<int>(GetLastError()));
    return 0;
  }
  if (moved != length) {
    MonLog(texts.mismatch, moved, length);
    SetLastError(write ? ERROR_WRITE_FAULT : ERROR_READ_FAULT);
    return 0;
  }
  *done = moved;
  return 1;
}

}  // namespace

DWORD WritePortAct(HANDLE device, HANDLE event, const BYTE* buffer, DWORD length, DWORD* written) {
  MonLog("%s Len:%08x\n", "WritePortAct", length);
  // WriteFile takes a const buffer; the shared path takes it as a mutable one for ReadFile.
  return TransferRun(device, event, const_cast<BYTE*>(buffer), length, TRUE, kWriteTexts, written);
}

DWORD ReadExact(HANDLE device, HANDLE event, BYTE* buffer, DWORD* read) {
  MonLog("MyReadPort Inner");
  return TransferRun(device, event, buffer, DEVICE_PACKET_SIZE, FALSE, kReadTexts, read);
}

DWORD ReadPortAct(HANDLE device, HANDLE event, BYTE* buffer, DWORD length, DWORD* read) {
  return TransferRun(device, event, buffer, length, FALSE, kReadTexts, read);
}
