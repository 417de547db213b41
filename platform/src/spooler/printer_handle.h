// Printer handles: kernel objects in the process's handle table that remember what was
// opened (the local server, a printer, or a port monitor for transceive requests) and the
// access granted, and carry the document being spooled through the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kelohost/unique_fd.h"
#include "kernel/object.h"
#include "registry/registry_tree.h"
#include "win32/spool.h"

namespace kelo::platform {

enum class PrinterHandleKind { kServer, kPrinter, kXcvMonitor };

// A document between StartDocPrinter and EndDocPrinter.
struct SpoolingDocument {
  DWORD jobId = 0;
  kelo::host::UniqueFd data;  // the job's spool file, open for appending
  uint64_t recordSeen = 0;    // identity of the record file when last read (inode and change time)
  bool cancelled = false;     // the job was cancelled while being spooled
  uint64_t bytes = 0;         // spooled so far
  uint64_t checksum = 0;      // of the bytes spooled so far (spool_checksum.h)
};

class PrinterHandleObject final : public KernelObject {
 public:
  PrinterHandleObject(PrinterHandleKind handleKind, ACCESS_MASK grantedAccess, std::u16string objectName, uint64_t keyId)
      : kind(handleKind), granted(grantedAccess), name(std::move(objectName)), printerKeyId(keyId) {}
  ~PrinterHandleObject() override;

  const PrinterHandleKind kind;
  const ACCESS_MASK granted;
  const std::u16string name;    // the printer's or the port monitor's name
  const uint64_t printerKeyId;  // the printer's identity (its key), for printer handles

  // The settings record the handle was opened with (PRINTER_DEFAULTS), for its documents; or none.
  std::vector<uint8_t> devMode;

  std::mutex documentLock;  // guards document
  std::optional<SpoolingDocument> document;
};

// The rights a request for `desired` access gets on this one-user machine, whose user
// administers it: everything asked for, generic rights mapped, nothing asked for meaning
// the right to use the printer (or to enumerate the server).
ACCESS_MASK PrinterAccessGrant(ACCESS_MASK desired, bool server);

// The handle's object; null with ERROR_INVALID_HANDLE for anything else.
std::shared_ptr<PrinterHandleObject> PrinterHandleGet(HANDLE handle);
// As PrinterHandleGet, for printer handles only.
std::shared_ptr<PrinterHandleObject> PrinterHandleGetPrinter(HANDLE handle);

// The key of the printer a printer handle names: ERROR_PRINTER_DELETED once the printer is gone.
DWORD PrinterHandleFindKey(RegistryTree& tree, const PrinterHandleObject& handle, RegistryKey*& key);

}  // namespace kelo::platform
