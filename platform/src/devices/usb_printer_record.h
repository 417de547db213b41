// One registered USB printer as the stand-in keeps it: what was registered, nothing derived.
#pragma once

#include <string>

#include "win32/base.h"

namespace kelo::platform {

struct UsbPrinterRecord {
  DWORD portNumber = 0;
  std::u16string portDescription;
  std::u16string deviceDescription;
  std::u16string friendlyName;  // empty: the node has none
  std::u16string serial;        // upper case, as device instance paths carry it
  WORD vendorId = 0;
  WORD productId = 0;
  std::string hostEndpoint;   // absolute host path
  std::u16string hardwareId;  // the printer node's; empty: derived from the port description
};

constexpr DWORD kUsbPrinterMaxPortNumber = 999;
constexpr size_t kUsbPrinterMaxText = 1023;   // UTF-16 units
constexpr size_t kUsbPrinterMaxSerial = 126;  // a USB string descriptor's length
constexpr size_t kUsbPrinterMaxEndpoint = 4095;
constexpr size_t kUsbPrinterMaxHardwareId = 200;  // a device id's longest

// The serial as a record keeps it (upper case), or empty when it has a character outside
// A-Z a-z 0-9 _ - . & or a length outside 1 to 126.
std::u16string UsbPrinterSerialNormal(std::u16string_view serial);

// Whether every field is in range: port 1 to 999, descriptions of 1 to 1023 units, a normal
// serial, an absolute endpoint without NUL of at most 4095 bytes, a hardware id (if any) of
// at most 200 printable ASCII characters without blank or comma, as a REG_MULTI_SZ item
// and an instance path allow. Records read back from
// the registry pass the same check, so damaged entries are never used.
bool UsbPrinterRecordIsValid(const UsbPrinterRecord& record);

}  // namespace kelo::platform
