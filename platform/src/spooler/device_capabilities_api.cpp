// The exported DeviceCapabilities calls: what the printer's interface driver answers
// through DrvDeviceCapabilities, for the settings given or else the printer's default record.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "files/wide_argument.h"
#include "spooler/devmode_bytes.h"
#include "spooler/driver_ui_library.h"
#include "spooler/printer_defaults.h"
#include "spooler/printer_handle.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

constexpr int kFailed = -1;

// Opens the printer by name for use, falls back to its stored default settings when the caller
// gave none, and asks the driver's interface library; the error that call leaves survives
// ClosePrinter.
int CapabilityAsk(LPCWSTR device, WORD capability, void* output, const DEVMODEW* devMode) {
  if (!device || !*device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kFailed;
  }
  std::u16string name = device;
  PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &access)) return kFailed;
  auto object = PrinterHandleGetPrinter(printer);
  std::vector<uint8_t> defaults;
  if (!devMode && object) {
    // The vector must outlive the driver call below, because devMode then points into it.
    defaults = PrinterDefaultDevModeRead(*object);
    if (!defaults.empty()) devMode = reinterpret_cast<const DEVMODEW*>(defaults.data());
  }
  int answer = kFailed;
  // The library is found by the printer object's name when the handle has one, and otherwise by
  // the name as given.
  if (auto library = DriverUiLibrary::Load(object ? object->name : name)) {
    if (library->deviceCapabilities) {
      answer = static_cast<int>(library->deviceCapabilities(printer, name.data(), capability, output, const_cast<DEVMODEW*>(devMode)));
    } else {
      SetLastError(ERROR_PROC_NOT_FOUND);
    }
  }
  const DWORD error = GetLastError();
  ClosePrinter(printer);
  SetLastError(error);
  return answer;
}

// The characters of one name of the capabilities that answer with names; 0 for the others.
size_t NameUnits(WORD capability) {
  switch (capability) {
    case DC_PAPERNAMES:
    case DC_MEDIAREADY:
    case DC_MEDIATYPENAMES:
    case DC_FILEDEPENDENCIES: return 64;
    case DC_PERSONALITY: return 32;
    case DC_BINNAMES: return 24;
    default: return 0;
  }
}

}  // namespace

extern "C" {

KELO_IMPORT int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode) {
  return CapabilityAsk(pDevice, fwCapability, pOutput, pDevMode);
}

KELO_IMPORT int WINAPI DeviceCapabilitiesA(LPCSTR pDevice, LPCSTR, WORD fwCapability, LPSTR pOutput, const DEVMODEA* pDevMode) {
  const WideArgument device(pDevice);
  std::optional<std::vector<uint8_t>> wide;
  // A given 8-bit DEVMODE that cannot be widened fails the call with ERROR_INVALID_PARAMETER.
  if (pDevMode && !(wide = DevModeWiden(pDevMode))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kFailed;
  }
  const auto* devMode = wide ? reinterpret_cast<const DEVMODEW*>(wide->data()) : nullptr;
  const size_t units = NameUnits(fwCapability);
  if (units == 0 || !pOutput) return CapabilityAsk(device.get(), fwCapability, pOutput, devMode);
  // Names come as fixed cells of UTF-16 units; the 8-bit answer has cells of as many bytes.
  const int count = CapabilityAsk(device.get(), fwCapability, nullptr, devMode);
  if (count <= 0) return count;
  std::vector<char16_t> names(static_cast<size_t>(count) * units + 1);
  const int written = CapabilityAsk(device.get(), fwCapability, names.data(), devMode);
  if (written <= 0) return written;
  // Cells beyond the first count are not copied, should the second answer be larger.
  for (int i = 0; i < std::min(written, count); ++i) {
    const char16_t* cell = names.data() + static_cast<size_t>(i) * units;
    std::string text = Utf8FromUtf16(std::u16string(cell, std::find(cell, cell + units, u'\0')));
    // Each name is converted to UTF-8 and cut to one byte less than the cell, which is zeroed
    // first so that the name always ends with a zero.
    if (text.size() >= units) text.resize(units - 1);
    std::memset(pOutput + static_cast<size_t>(i) * units, 0, units);
    std::memcpy(pOutput + static_cast<size_t>(i) * units, text.data(), text.size());
  }
  return written;
}

}  // extern "C"
