// The stand-in's own controls of its USB printers (kelo_platform.h).
#include <string>
#include <vector>

#include "devices/host_endpoint.h"
#include "devices/usb_printer_record.h"
#include "devices/usb_printer_table.h"
#include "kelo_platform.h"
#include "text/utf.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

// A UTF-8 text of the registration as UTF-16 (NULL is empty); false for ill-formed UTF-8.
bool TextFrom(const char* text, std::u16string& wide) {
  // Cleared first, so a NULL text leaves an empty string and a true result.
  wide.clear();
  if (!text) return true;
  if (!Utf8IsWellFormed(text)) return false;
  wide = Utf16FromUtf8(text);
  return true;
}

bool RecordFrom(const KeloUsbPrinter& printer, UsbPrinterRecord& record) {
  // Serial and host endpoint are required. The endpoint is checked as UTF-8 here because it is
  // kept as bytes, not converted.
  if (!printer.serial || !printer.hostEndpoint || !Utf8IsWellFormed(printer.hostEndpoint)) return false;
  if (!TextFrom(printer.portDescription, record.portDescription) || !TextFrom(printer.deviceDescription, record.deviceDescription) ||
      !TextFrom(printer.friendlyName, record.friendlyName) || !TextFrom(printer.hardwareId, record.hardwareId)) {
    return false;
  }
  record.portNumber = printer.portNumber;
  // A serial with a disallowed character or bad length normalizes to empty, and
  // UsbPrinterRecordIsValid then rejects the record.
  record.serial = UsbPrinterSerialNormal(Utf16FromUtf8(printer.serial));
  record.vendorId = printer.vendorId;
  record.productId = printer.productId;
  record.hostEndpoint = printer.hostEndpoint;
  // Port number, lengths, NULs and the endpoint's leading '/' are all checked here, after
  // conversion.
  return UsbPrinterRecordIsValid(record);
}

BOOL Done(LSTATUS status) {
  // The last error is set even on success, to ERROR_SUCCESS; TRUE is returned only for that
  // status.
  SetLastError(static_cast<DWORD>(status));
  return status == ERROR_SUCCESS;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL KeloPlatformRegisterUsbPrinter(const KeloUsbPrinter* printer) {
  UsbPrinterRecord record;
  // A null printer or any field that fails conversion or validation is reported as
  // ERROR_INVALID_PARAMETER before the table is touched.
  if (!printer || !RecordFrom(*printer, record)) return Done(ERROR_INVALID_PARAMETER);
  return Done(UsbPrinterTableRegister(record));
}

KELO_IMPORT BOOL KeloPlatformUnregisterUsbPrinter(const char* serial) {
  // A NULL or invalid serial normalizes to empty and is reported as ERROR_FILE_NOT_FOUND without
  // opening the store. A lower-case serial matches its upper-case entry.
  const std::u16string normal = serial ? UsbPrinterSerialNormal(Utf16FromUtf8(serial)) : std::u16string();
  if (normal.empty()) return Done(ERROR_FILE_NOT_FOUND);
  return Done(UsbPrinterTableUnregister(normal));
}

KELO_IMPORT DWORD KeloPlatformListUsbPrinters(KeloUsbPrinterVisitor visitor, void* context) {
  std::vector<UsbPrinterRecord> records;
  if (LSTATUS status = UsbPrinterTableList(records); status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    // (DWORD)-1 signals a store failure, with the store's status as the last error.
    return static_cast<DWORD>(-1);
  }
  for (const auto& record : records) {
    // A null visitor skips the callbacks, but the count of records is still returned.
    if (!visitor) break;
    // The UTF-8 copies live until the end of this iteration, so the pointers handed to the visitor
    // are valid only during its call.
    const std::string portDescription = Utf8FromUtf16(record.portDescription);
    const std::string deviceDescription = Utf8FromUtf16(record.deviceDescription);
    const std::string friendlyName = Utf8FromUtf16(record.friendlyName);
    const std::string serial = Utf8FromUtf16(record.serial);
    const std::string hardwareId = Utf8FromUtf16(record.hardwareId);
    // Empty friendly name and hardware id go out as NULL, the same way registration treats NULL as
    // empty.
    const KeloUsbPrinter printer{record.portNumber,
                                 portDescription.c_str(),
                                 deviceDescription.c_str(),
                                 record.friendlyName.empty() ? nullptr : friendlyName.c_str(),
                                 serial.c_str(),
                                 record.vendorId,
                                 record.productId,
                                 record.hostEndpoint.c_str(),
                                 record.hardwareId.empty() ? nullptr : hardwareId.c_str()};
    visitor(&printer, HostEndpointIsPresent(record.hostEndpoint), context);
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(records.size());
}

}  // extern "C"
