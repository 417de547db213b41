/*
 * Asks a printer's interface driver, through its DevQueryPrintEx entry, whether a job may print.
 * It hands the driver an opened printer handle, the job's settings record when it is whole, and a
 * message buffer that grows when the driver asks for more. Failing to load the driver, finding no
 * DevQueryPrintEx, or failing to open the printer all let the job pass.
 */
#include "spooler/service/paper_check.h"

#include <vector>

#include "spooler/devmode_bytes.h"
#include "spooler/driver_ui_library.h"
#include "text/utf.h"
#include "win32/debug.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

// The buffer starts at 256 units and grows only up to 64K units; a driver needing more gets its
// message cut to the current buffer.
constexpr DWORD kFirstMessageUnits = 256;
constexpr DWORD kMaxMessageUnits = 64 * 1024;

}  // namespace

bool PaperCheckPasses(const std::u16string& printer, const JobRecord& job, std::u16string& message) {
  auto library = DriverUiLibrary::Load(printer);
  if (!library) {
    OutputDebugStringA(("spooler: the interface driver of " + Utf8FromUtf16(printer) + " cannot be loaded (error " +
                        std::to_string(GetLastError()) + "); its jobs print unchecked\n")
                           .c_str());
    return true;
  }
  if (!library->devQueryPrintEx) return true;
  std::u16string name = printer;
  PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE handle = nullptr;
  if (!OpenPrinterW(name.data(), &handle, &access)) return true;  // gone: the runner finds out itself
  // A damaged record is none: the driver calls that invalid data.
  std::vector<uint8_t> devMode = DevModeIsWhole(job.devMode) ? job.devMode : std::vector<uint8_t>();
  std::vector<char16_t> text(kFirstMessageUnits);
  BOOL passes = TRUE;
  for (;;) {
    DEVQUERYPRINT_INFO info{};
    info.cbSize = sizeof info;
    info.Level = 1;
    info.hPrinter = handle;
    info.pDevMode = devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devMode.data());
    info.pszErrorStr = text.data();
    info.cchErrorStr = static_cast<DWORD>(text.size());
    passes = library->devQueryPrintEx(&info);
    // Asks again only when the driver refused and reported a larger need within the cap; e.g.
    // cchNeeded 300 with 256 units regrows the buffer to 300 and calls once more.
    if (passes || info.cchNeeded <= text.size() || info.cchNeeded > kMaxMessageUnits) break;
    text.assign(info.cchNeeded, u'\0');
  }
  ClosePrinter(handle);
  if (passes) return true;
  // Forces a terminator in case the driver filled the buffer without one.
  text.back() = u'\0';
  message = text.data();
  if (message.empty()) message = u"The printer's driver says the job cannot print with the paper loaded";
  return false;
}

}  // namespace kelo::platform
