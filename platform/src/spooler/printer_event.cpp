#include "spooler/printer_event.h"

#include "spooler/driver_store.h"
#include "text/utf.h"
#include "win32/debug.h"
#include "win32/modules.h"

namespace kelo::platform {
namespace {

constexpr int kPrinterEventInitialize = 3;
constexpr DWORD kPrinterEventFlagNoUi = 0x00000001;

using DrvPrinterEventProc = BOOL(WINAPI*)(LPWSTR pPrinterName, int DriverEvent, DWORD Flags, LPARAM lParam);

}  // namespace

void PrinterEventInitialize(const std::u16string& printerName, const std::u16string& configFile) {
  if (configFile.empty()) return;
  const std::u16string path = DriverFilePath(configFile);
  HMODULE library = LoadLibraryW(path.c_str());
  if (!library) {
    OutputDebugStringA(("spooler: cannot load the configuration file " + Utf8FromUtf16(path) + "\n").c_str());
    return;
  }
  auto event = reinterpret_cast<DrvPrinterEventProc>(reinterpret_cast<void (*)()>(GetProcAddress(library, "DrvPrinterEvent")));
  if (event) {
    std::u16string name = printerName;
    if (!event(name.data(), kPrinterEventInitialize, kPrinterEventFlagNoUi, 0)) {
      OutputDebugStringA(("spooler: DrvPrinterEvent refused to initialise " + Utf8FromUtf16(printerName) + "\n").c_str());
    }
  }
  FreeLibrary(library);
}

}  // namespace kelo::platform
