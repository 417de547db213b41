/*
 * Gets and merges the settings record through DocumentPropertiesW, opening the printer for each
 * call with OpenedPrinter, which closes the handle when it leaves scope. DriverRecordRead first
 * asks the driver for the record size and takes ERROR_PROC_NOT_FOUND to mean no interface driver.
 * It refuses any size other than DocumentSettings and then fills record->dmPublic.
 * DriverRecordMerge passes a copy of the record in and takes the driver's answer out.
 */
#include "print_driver_record.h"

#include "wide_text.h"
#include "win32.h"

namespace kelo::cli {
namespace {

// The printer opened for the use of one call.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(std::u16string name) : name_(std::move(name)) {
    PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ACCESS_USE};
    // A failed open leaves handle_ null, which the callers test; the destructor closes only a
    // handle that was opened.
    if (!OpenPrinterW(name_.data(), &handle_, &access)) handle_ = nullptr;
  }
  ~OpenedPrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;

  HANDLE handle() const { return handle_; }
  // DocumentPropertiesW takes a non-const name, so the stored string's buffer is handed out.
  LPWSTR name() { return name_.data(); }

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

std::string DriverFailed(const RenderPrinter& printer, const char* what) {
  return "the driver of " + Utf8FromWide(printer.name.c_str()) + " " + what + ": " + SpoolErrorText(GetLastError());
}

}  // namespace

DriverRecordResult DriverRecordRead(const RenderPrinter& printer, DocumentSettings* record, std::string* error) {
  OpenedPrinter opened(printer.name);
  if (!opened.handle()) {
    *error = "cannot open the printer " + Utf8FromWide(printer.name.c_str()) + ": " + SpoolErrorText(GetLastError());
    return DriverRecordResult::kFailed;
  }
  const LONG size = DocumentPropertiesW(nullptr, opened.handle(), opened.name(), nullptr, nullptr, 0);
  if (size < 0 && GetLastError() == ERROR_PROC_NOT_FOUND) return DriverRecordResult::kNoInterfaceDriver;
  if (size < 0) {
    *error = DriverFailed(printer, "gives no settings record");
    return DriverRecordResult::kFailed;
  }
  // Checked before the second call, because the driver writes a record of that size starting at
  // record->dmPublic.
  if (size != static_cast<LONG>(sizeof(DocumentSettings))) {
    *error = "the driver of " + Utf8FromWide(printer.name.c_str()) + " makes settings records of " + std::to_string(size) +
             " bytes, not the " + std::to_string(sizeof(DocumentSettings)) + " of the RZ-T300's";
    return DriverRecordResult::kFailed;
  }
  if (DocumentPropertiesW(nullptr, opened.handle(), opened.name(), &record->dmPublic, nullptr, DM_OUT_BUFFER) != IDOK) {
    *error = DriverFailed(printer, "gives no settings record");
    return DriverRecordResult::kFailed;
  }
  return DriverRecordResult::kRead;
}

bool DriverRecordMerge(const RenderPrinter& printer, const DocumentSettings& record, DocumentSettings* merged, std::string* error) {
  OpenedPrinter opened(printer.name);
  // The input is a copy, so the driver reads from a separate buffer even when `record` and
  // `merged` are the same object.
  DocumentSettings input = record;
  if (!opened.handle() || DocumentPropertiesW(nullptr, opened.handle(), opened.name(), &merged->dmPublic, &input.dmPublic,
                                              DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK) {
    *error = DriverFailed(printer, "does not take the settings");
    return false;
  }
  return true;
}

}  // namespace kelo::cli
