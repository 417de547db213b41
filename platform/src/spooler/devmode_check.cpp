/*
 * Has the printer's interface driver shape and check a device mode record. DevModeDriverDefault
 * gets the driver's default record, sizing its buffer with a first call. DriverShaped uses that
 * default both as the target shape and as the buffer a CDM_CONVERT conversion fills when the given
 * record's dmSize or dmDriverExtra differ from it. DevModeCheckByDriver then has
 * DocumentPropertiesW merge the shaped record into a buffer of the driver's size, and accepts the
 * result only when it is whole.
 */
#include "spooler/devmode_check.h"

#include <algorithm>
#include <cstring>

#include "spooler/devmode_bytes.h"
#include "spooler/driver_ui_library.h"
#include "win32/errors.h"
#include "win32/resource_ids.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

WORD WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
  WORD value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

bool SameShape(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return WordAt(a, offsetof(DEVMODEW, dmSize)) == WordAt(b, offsetof(DEVMODEW, dmSize)) &&
         WordAt(a, offsetof(DEVMODEW, dmDriverExtra)) == WordAt(b, offsetof(DEVMODEW, dmDriverExtra));
}

// `given` in the driver's own record shape, when the driver can convert it; else as it is.
std::vector<uint8_t> DriverShaped(const std::u16string& printerName, const std::vector<uint8_t>& given) {
  std::vector<uint8_t> shaped = DevModeDriverDefault(printerName);
  // Matching dmSize and dmDriverExtra mean no conversion is needed, and having no default means
  // none is possible.
  if (shaped.empty() || SameShape(shaped, given)) return given;
  auto library = DriverUiLibrary::Load(printerName);
  if (!library || !library->convertDevMode) return given;
  std::u16string name = printerName;
  // These copies exist because the conversion takes non-const pointers to the name and to both
  // records.
  std::vector<uint8_t> input = given;
  LONG size = static_cast<LONG>(shaped.size());
  // The converted record counts only if the driver also reports exactly the default's size; in any
  // other case the given record is used unchanged.
  if (!library->convertDevMode(name.data(), reinterpret_cast<PDEVMODEW>(input.data()), reinterpret_cast<PDEVMODEW>(shaped.data()), &size,
                               CDM_CONVERT) ||
      static_cast<size_t>(size) != shaped.size()) {
    return given;
  }
  return shaped;
}

}  // namespace

std::vector<uint8_t> DevModeDriverDefault(const std::u16string& printerName) {
  auto library = DriverUiLibrary::Load(printerName);
  if (!library || !library->convertDevMode) return {};
  std::u16string name = printerName;
  LONG size = 0;
  // This first call only reports, in size, how many bytes the default record needs.
  library->convertDevMode(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
  if (size <= 0 || size > 64 * 1024) return {};
  std::vector<uint8_t> devMode(static_cast<size_t>(size));
  if (!library->convertDevMode(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(devMode.data()), &size, CDM_DRIVER_DEFAULT)) return {};
  devMode.resize(static_cast<size_t>(std::max<LONG>(size, 0)));
  return DevModeIsWhole(devMode) ? devMode : std::vector<uint8_t>();
}

DWORD DevModeCheckByDriver(HANDLE printer, const std::u16string& printerName, const std::vector<uint8_t>& given,
                           std::vector<uint8_t>& checked) {
  std::u16string name = printerName;
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  // A negative size with no last error set still fails, reported as ERROR_INVALID_DATA.
  if (size <= 0) return size < 0 && GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_INVALID_DATA;
  std::vector<uint8_t> input = DriverShaped(printerName, given);
  checked.assign(static_cast<size_t>(size), 0);
  const LONG result = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<PDEVMODEW>(checked.data()),
                                          reinterpret_cast<PDEVMODEW>(input.data()), DM_IN_BUFFER | DM_OUT_BUFFER);
  if (result != IDOK) return GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_INVALID_DATA;
  if (!DevModeIsWhole(checked)) return ERROR_INVALID_DATA;
  return ERROR_SUCCESS;
}

}  // namespace kelo::platform
