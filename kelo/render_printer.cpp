/*
 * Finds the printer that `kelo print` uses by opening a printer, reading its level-2 driver
 * information and comparing the driver file's name with the render driver's. When a name is given,
 * only that printer is checked. Without a name, all local printers are listed and exactly one of
 * them must use the render driver. Driver strings are copied out before the buffer that holds them
 * is freed.
 */
#include "render_printer.h"

#include <vector>

#include "wide_text.h"
#include "win32.h"

namespace kelo::cli {
namespace {

constexpr std::u16string_view kRenderDriverFile = u"keloprn.dll";

// Level-2 driver information of the open printer; empty with the last error on failure.
std::vector<BYTE> DriverInfoRead(HANDLE printer) {
  DWORD needed = 0;
  std::vector<BYTE> buffer;
  // Grow-and-retry loop: the first call with an empty buffer fails with ERROR_INSUFFICIENT_BUFFER
  // and sets needed. A needed size no larger than the buffer ends the loop, so it cannot spin.
  while (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return {};
    buffer.resize(needed);
  }
  return buffer;
}

// Whether the driver's graphics library is the render driver, named as Windows names it.
bool IsRenderDriver(const DRIVER_INFO_2W& driver) {
  if (!driver.pDriverPath) return false;
  std::u16string_view path = driver.pDriverPath;
  // Only the part after the last backslash or slash is compared; a path ending in "\KeloPrn.DLL"
  // yields "KeloPrn.DLL".
  const size_t slash = path.find_last_of(u"\\/");
  std::u16string_view file = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  if (file.size() != kRenderDriverFile.size()) return false;
  for (size_t i = 0; i < file.size(); ++i) {
    // Folds ASCII capitals to lower case by adding 32, so "KeloPrn.DLL" compares equal to the
    // lower-case constant; other characters must match exactly.
    const char16_t c = file[i] >= u'A' && file[i] <= u'Z' ? static_cast<char16_t>(file[i] + 32) : file[i];
    if (c != kRenderDriverFile[i]) return false;
  }
  return true;
}

// The printer's driver, read through an open handle; false with `error`.
bool PrinterDriverRead(const std::u16string& name, RenderPrinter* printer, bool* isRender, std::string* error) {
  std::u16string writable = name;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(writable.data(), &handle, &defaults)) {
    *error = "cannot open the printer " + Utf8FromWide(name.c_str()) + ": " + SpoolErrorText(GetLastError());
    return false;
  }
  const std::vector<BYTE> info = DriverInfoRead(handle);
  // The last error is saved before ClosePrinter, which may overwrite it.
  const DWORD failure = GetLastError();
  ClosePrinter(handle);
  if (info.empty()) {
    *error = "cannot read the driver of " + Utf8FromWide(name.c_str()) + ": " + SpoolErrorText(failure);
    return false;
  }
  // The strings point into info, so they are copied into the RenderPrinter's own members before
  // info goes out of scope.
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  printer->name = name;
  printer->driverName = driver->pName ? driver->pName : u"";
  printer->dataFile = driver->pDataFile ? driver->pDataFile : u"";
  *isRender = IsRenderDriver(*driver);
  return true;
}

std::vector<std::u16string> PrinterNamesList(std::string* error) {
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  // Level 2 of local printers; needed and count come from the same call that finally succeeds.
  while (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    // Another process may add a printer between the two calls; ask again then.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      *error = "cannot list the printers: " + SpoolErrorText(GetLastError());
      return {};
    }
    buffer.resize(needed);
  }
  std::vector<std::u16string> names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (printers[i].pPrinterName) names.emplace_back(printers[i].pPrinterName);
  }
  return names;
}

}  // namespace

bool RenderPrinterFind(const std::string& name, RenderPrinter* printer, std::string* error) {
  bool isRender = false;
  if (!name.empty()) {
    if (!PrinterDriverRead(WideFromUtf8(name), printer, &isRender, error)) return false;
    if (!isRender) {
      *error = "the printer " + name + " does not use the render driver keloprn";
      return false;
    }
    return true;
  }
  std::vector<RenderPrinter> found;
  for (const std::u16string& candidate : PrinterNamesList(error)) {
    RenderPrinter read;
    std::string ignored;
    // A printer removed since the listing is simply not a candidate.
    if (PrinterDriverRead(candidate, &read, &isRender, &ignored) && isRender) found.push_back(std::move(read));
  }
  // Per-printer failures went to ignored, so a non-empty error here comes from the listing; this
  // relies on *error being empty on entry.
  if (!error->empty()) return false;
  if (found.size() == 1) {
    *printer = std::move(found[0]);
    return true;
  }
  if (found.empty()) {
    *error = "no printer uses the render driver keloprn; add one (kelo printer add) or name one with --printer";
  } else {
    std::string list;
    // Joins the names with ", ", with no separator before the first.
    for (const auto& each : found) list += (list.empty() ? "" : ", ") + Utf8FromWide(each.name.c_str());
    *error = "several printers use the render driver (" + list + "); name one with --printer";
  }
  return false;
}

}  // namespace kelo::cli
