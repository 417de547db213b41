/*
 * Holds the rules that make a printer record acceptable, shared by registration and by records
 * read back from the store. A serial is normalized by upper-casing ASCII letters after checking
 * its length and characters. A record is valid only if its serial is already in that normal form
 * and every text, endpoint and hardware id field is within its limits.
 */
#include "devices/usb_printer_record.h"

namespace kelo::platform {
namespace {

bool SerialUnitIsAllowed(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u'_' ||
         unit == u'-' || unit == u'.' || unit == u'&';
}

bool TextIsValid(std::u16string_view text, bool mayBeEmpty) {
  if (text.empty()) return mayBeEmpty;
  // Units, not characters, are counted, and an embedded NUL is refused since registry strings end
  // at the first NUL.
  return text.size() <= kUsbPrinterMaxText && text.find(u'\0') == std::u16string_view::npos;
}

bool HardwareIdIsValid(std::u16string_view id) {
  // An empty id passes, as the record then derives one; otherwise every unit must be printable
  // ASCII from '!' to '~' with no comma.
  if (id.size() > kUsbPrinterMaxHardwareId) return false;
  for (char16_t unit : id) {
    if (unit <= u' ' || unit > u'~' || unit == u',') return false;
  }
  return true;
}

}  // namespace

std::u16string UsbPrinterSerialNormal(std::u16string_view serial) {
  if (serial.empty() || serial.size() > kUsbPrinterMaxSerial) return {};
  std::u16string normal;
  for (char16_t unit : serial) {
    if (!SerialUnitIsAllowed(unit)) return {};
    // Example: "ab-1.x" becomes "AB-1.X"; any character outside the allowed set rejects the whole
    // serial.
    normal.push_back(unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit);
  }
  return normal;
}

bool UsbPrinterRecordIsValid(const UsbPrinterRecord& record) {
  // The serial must already be normal: a lower-case serial fails here even though
  // UsbPrinterSerialNormal would accept it.
  return record.portNumber >= 1 && record.portNumber <= kUsbPrinterMaxPortNumber && TextIsValid(record.portDescription, false) &&
         TextIsValid(record.deviceDescription, false) && TextIsValid(record.friendlyName, true) && !record.serial.empty() &&
         UsbPrinterSerialNormal(record.serial) == record.serial && !record.hostEndpoint.empty() && record.hostEndpoint[0] == '/' &&
         record.hostEndpoint.size() <= kUsbPrinterMaxEndpoint && record.hostEndpoint.find('\0') == std::string::npos &&
         HardwareIdIsValid(record.hardwareId);
}

}  // namespace kelo::platform
