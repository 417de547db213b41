#include "queue_port.h"

#include <string.h>

#include <memory>
#include <new>

#include "log/module_log.h"

namespace {

constexpr DWORD kRecordSize = 4096;
// The spooler's own answer to "how much"; a record larger than this is not believed.
constexpr DWORD kRecordLimit = 1u << 20;

// A name that does not fit is refused: cut short it would name another port.
BOOL PortNameCopy(const PRINTER_INFO_2W* info, WCHAR* portName) {
  if (!info->pPortName) {
    DebugLogStamped("Error GetPrinterData");
    return FALSE;
  }
  const int length = lstrlenW(info->pPortName);
  if (length >= PEER_PORT_NAME_CHARS) {
    DebugLogStamped("Port Name Too Long:%ws\n", info->pPortName);
    return FALSE;
  }
  memset(portName, 0, PEER_PORT_NAME_CHARS * sizeof(WCHAR));
  memcpy(portName, info->pPortName, static_cast<size_t>(length) * sizeof(WCHAR));
  return TRUE;
}

}  // namespace

BOOL QueuePortName(HANDLE printer, WCHAR* portName) {
  union {
    PRINTER_INFO_2W info;
    BYTE bytes[kRecordSize];
  } record;
  DWORD needed = 0;
  if (GetPrinterW(printer, 2, record.bytes, sizeof record, &needed)) return PortNameCopy(&record.info, portName);

  // Long texts or settings of a queue can outgrow the usual buffer; read those once more.
  if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed > kRecordSize && needed <= kRecordLimit) {
    std::unique_ptr<BYTE[]> large(new (std::nothrow) BYTE[needed]);
    if (large && GetPrinterW(printer, 2, large.get(), needed, &needed)) {
      return PortNameCopy(reinterpret_cast<const PRINTER_INFO_2W*>(large.get()), portName);
    }
  }
  DebugLogStamped("Error GetPrinterData");
  return FALSE;
}
