/*
 * Maps requested access to granted rights, fetches printer handle objects from the process's
 * handle table, and finds a printer's registry key from the id stored in its handle. Grants depend
 * only on the request, since nothing here checks a security descriptor.
 */
#include "spooler/printer_handle.h"

#include "kernel/handle_table.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace kelo::platform {

PrinterHandleObject::~PrinterHandleObject() = default;

ACCESS_MASK PrinterAccessGrant(ACCESS_MASK desired, bool server) {
  if (desired == 0) return server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  const ACCESS_MASK all = server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  const ACCESS_MASK read = server ? SERVER_READ : PRINTER_READ;
  const ACCESS_MASK write = server ? (STANDARD_RIGHTS_WRITE | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE) : PRINTER_WRITE;
  // Specific rights pass through unchanged while the generic bits are dropped and then replaced by
  // their mapped rights. For a printer, GENERIC_READ | PRINTER_ACCESS_USE becomes PRINTER_READ |
  // PRINTER_ACCESS_USE.
  ACCESS_MASK granted = desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
  if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) granted |= all;
  if (desired & (GENERIC_READ | GENERIC_EXECUTE)) granted |= read;
  if (desired & GENERIC_WRITE) granted |= write;
  return granted;
}

std::shared_ptr<PrinterHandleObject> PrinterHandleGet(HANDLE handle) { return HandleTableGetAs<PrinterHandleObject>(handle); }

std::shared_ptr<PrinterHandleObject> PrinterHandleGetPrinter(HANDLE handle) {
  auto object = PrinterHandleGet(handle);
  // A valid server or monitor handle is rejected with ERROR_INVALID_HANDLE; a null object is
  // passed through as it is.
  if (object && object->kind != PrinterHandleKind::kPrinter) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

DWORD PrinterHandleFindKey(RegistryTree& tree, const PrinterHandleObject& handle, RegistryKey*& key) {
  // Key ids are never reused, so the id finds this printer and no later one of its name.
  key = tree.Find(handle.printerKeyId);
  return key ? ERROR_SUCCESS : ERROR_PRINTER_DELETED;
}

}  // namespace kelo::platform
