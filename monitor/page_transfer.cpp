#include "page_transfer.h"

#include "device_lock.h"
#include "device_transfer.h"
#include "monitor_log.h"
#include "printer_command.h"

namespace {

// Whether the printer's status lets it take a page of `dataLength` bytes now.
BOOL PrinterHasRoom(const PrinterStatusRecord& status, DWORD dataLength) {
  if (status.PrintStatus == PRINT_STATUS_ERROR || status.PrintStatus == PRINT_STATUS_CHECKING) return FALSE;
  if (status.QueueCount >= PRINTER_QUEUE_LIMIT) {
    MonLog("!!!!!! Queue Full\n");
    return FALSE;
  }
  if (status.FreeMemory < dataLength) {
    MonLog("!!!!!! Memory Error:%08x need %08x\n", status.FreeMemory, dataLength);
    return FALSE;
  }
  return TRUE;
}

// The transfer itself; the caller holds the page's turn.
LONG PageTransferInTurn(PortContext* port, PageNode* page) {
  const BYTE* bytes = PageNodeBytes(page);
  PageHeader header;
  PageHeaderDecode(bytes, &header);
  MonLog("One Page Send Size:%08x M1:%08x M2:%08x\n", PAGE_HEADER_SIZE + page->dataLength, header.Magic1, header.Magic2);

  const DWORD pageKinds = static_cast<DWORD>(header.PageKinds);
  PrinterStatusRecord& status = port->printerStatus;
  const LONG result = SendPrinterCmd(port->device, CMD_GET_PRN_STATUS, &pageKinds, sizeof pageKinds, &status, sizeof status);
  if (result <= 0) {
    MonLog("!!!! GetPrnStatus Error:%d\n", static_cast<int>(result));
    return result;
  }
  MonLog("PrintStatus:%08x QueueCount:%08x PaperStstus:%08x\n", status.PrintStatus, status.QueueCount, status.PaperStatus);
  if (!PrinterHasRoom(status, page->dataLength)) return PAGE_NOT_READY;

  // A status server command may run between pages, never inside one.
  DeviceLockTake();
  DWORD written = 0;
  if (!WritePortAct(port->device, port->ioEvent, bytes, PAGE_HEADER_SIZE, &written)) {
    MonLog("Header Send Error:%d\n", static_cast<int>(GetLastError()));
    DeviceLockRelease();
    return 0;
  }
  Sleep(PAGE_HEADER_PAUSE_MS);
  DWORD sent = 1;
  for (DWORD offset = 0; offset < page->dataLength && sent; offset += PAGE_PIECE_MAX) {
    const DWORD left = page->dataLength - offset;
    const DWORD piece = left < PAGE_PIECE_MAX ? left : PAGE_PIECE_MAX;
    sent = WritePortAct(port->device, port->ioEvent, bytes + PAGE_HEADER_SIZE + offset, piece, &written);
    MonLog("Send:%08x Ret:%08x\n", piece, sent);
  }
  const DWORD error = GetLastError();
  DeviceLockRelease();
  MonLog("Send Ret:%d Err:%d\n", static_cast<int>(sent), static_cast<int>(error));
  return static_cast<LONG>(sent);
}

}  // namespace

LONG PageTransfer(PortContext* port, PageNode* page) {
  // Status-server requests wait from the page's status exchange to its last data write, so
  // none can come between them and a flood of them holds the page back by one exchange at most.
  DevicePageTurnBegin();
  const LONG result = PageTransferInTurn(port, page);
  DevicePageTurnEnd();
  return result;
}
