/*
 * Carries one command to the printer and back. A fixed 128-byte packet is written, and after a
 * short pause the reply is read into the same buffer. The reply is accepted only when its magics,
 * its command echo and its pLen match the wanted response length. Both entry points share this
 * exchange and differ only in how they take the device lock. Length checks come before any lock or
 * I/O, and every later path releases the lock and closes the event.
 */
#include "printer_command.h"

#include <string.h>

#include "device_lock.h"
#include "device_transfer.h"
#include "monitor_log.h"

namespace {

constexpr DWORD kAnswerDelayMs = 50;  // the printer needs a moment before its answer can be read

// The exchange, with the device lock taken by `lockTake`.
LONG Exchange(HANDLE device, DWORD cmd, const void* request, DWORD requestLength, void* response, DWORD responseLength,
              void (*lockTake)()) {
  HANDLE event = CreateEventW(NULL, TRUE, FALSE, NULL);
  DevicePacket packet;
  memset(&packet, 0, sizeof packet);
  MonLog("SendPrintCmd Start.");

  // The response length is checked before the request length, so when both exceed 112 bytes the
  // result is PRN_CMD_RESPONSE_TOO_LONG, with no device I/O either way.
  if (responseLength > DEVICE_PAYLOAD_MAX) {
    if (event) CloseHandle(event);
    return PRN_CMD_RESPONSE_TOO_LONG;
  }
  if (requestLength > DEVICE_PAYLOAD_MAX) {
    if (event) CloseHandle(event);
    return PRN_CMD_REQUEST_TOO_LONG;
  }
  if (!event) return PRN_CMD_WRITE_FAILED;

  packet.Magic1 = DEVICE_MAGIC1;
  packet.Magic2 = DEVICE_MAGIC2;
  packet.Cmd = cmd;
  // With a 4-byte request, pLen is 20; the full 128-byte packet is still written, with the unused
  // payload left zero by the memset.
  packet.pLen = DEVICE_PACKET_HEADER_SIZE + requestLength;
  if (requestLength) memcpy(packet.payload, request, requestLength);

  lockTake();
  BYTE* bytes = reinterpret_cast<BYTE*>(&packet);
  DWORD count = 0;
  if (!WritePortAct(device, event, bytes, DEVICE_PACKET_SIZE, &count)) {
    MonLog("%s Error:%d\n", "SendPrinterCmd", static_cast<int>(GetLastError()));
    DeviceLockRelease();
    CloseHandle(event);
    return PRN_CMD_WRITE_FAILED;
  }
  MonLog("Write Success:%d\n", static_cast<int>(count));
  Sleep(kAnswerDelayMs);
  // The answer overwrites the request in the same packet, so the checks below see only the
  // printer's bytes.
  if (!ReadExact(device, event, bytes, &count)) {
    MonLog("%s Error:%d\n", "SendPrinterCmd", static_cast<int>(GetLastError()));
    DeviceLockRelease();
    CloseHandle(event);
    return PRN_CMD_READ_FAILED;
  }
  MonLog("Read Success:%d\n", static_cast<int>(count));
  DeviceLockRelease();
  CloseHandle(event);

  // For a 32-byte status record only a pLen of 48 passes; 16, 47 or 49 give PRN_CMD_BAD_RESPONSE
  // and leave the response untouched.
  if (count == DEVICE_PACKET_SIZE && packet.Magic1 == DEVICE_MAGIC1 && packet.Magic2 == DEVICE_MAGIC2 && packet.Cmd == cmd &&
      packet.pLen == DEVICE_PACKET_HEADER_SIZE + responseLength) {
    if (responseLength) memcpy(response, packet.payload, responseLength);
    MonLog("%s Success: Packet Len:%08x Magic1:%08x Magic2:%08x Cmd:%08x pLen:%08x InLen:%08x\n", "SendPrinterCmd", DEVICE_PACKET_SIZE,
           packet.Magic1, packet.Magic2, packet.Cmd, packet.pLen, responseLength);
    return PRN_CMD_SUCCESS;
  }
  MonLog("%s Error: Packet Error Len:%08x Magic1:%08x Magic2:%08x Cmd:%08x pLen:%08x InLen:%08x\n", "SendPrinterCmd", count, packet.Magic1,
         packet.Magic2, packet.Cmd, packet.pLen, responseLength);
  return PRN_CMD_BAD_RESPONSE;
}

}  // namespace

LONG SendPrinterCmd(HANDLE device, DWORD cmd, const void* request, DWORD requestLength, void* response, DWORD responseLength) {
  return Exchange(device, cmd, request, requestLength, response, responseLength, DeviceLockTake);
}

LONG SendPrinterCmdAfterPages(HANDLE device, DWORD cmd, const void* request, DWORD requestLength, void* response, DWORD responseLength) {
  return Exchange(device, cmd, request, requestLength, response, responseLength, DeviceLockTakeAfterPages);
}
