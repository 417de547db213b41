/*
 * Derives every Windows name of a registered printer from its record, with no stored state, so
 * every caller rebuilding the identity gets the same strings. UsbPrinterIdentityOf formats the USB
 * hardware id and instance from vendor, product and serial, and the port name from the port
 * number. It builds the printer child's instance from a model token, a hash of the parent instance
 * and the port. It then derives the interface path and DeviceClasses subkey from the parent
 * instance with backslashes turned into '#'.
 */
#include "devices/usb_printer_identity.h"

#include <cstdio>

#include "text/utf.h"

namespace kelo::platform {

const GUID kUsbPrintInterfaceClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
const GUID kUsbSetupClass = {0x36fc9e60, 0xc465, 0x11cf, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID kPrinterSetupClass = {0x4d36e979, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

namespace {

constexpr size_t kModelTokenMax = 64;

std::u16string Ascii(const char* text) {
  std::u16string wide;
  for (; *text; ++text) wide.push_back(static_cast<char16_t>(*text));
  return wide;
}

std::u16string Upper(std::u16string text) {
  for (auto& unit : text) {
    // Upper-cases ASCII letters only; other units pass through unchanged.
    if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - 32);
  }
  return text;
}

std::u16string Lower(std::u16string text) {
  for (auto& unit : text) unit = Utf16FoldCase(unit);
  return text;
}

std::u16string WithHashes(std::u16string text) {
  for (auto& unit : text) {
    if (unit == u'\\') unit = u'#';
  }
  return text;
}

// The printer's name as the printing-class bus names its node: blanks become "_", and only
// characters that are safe in an instance path are kept.
std::u16string ModelToken(std::u16string_view description) {
  std::u16string token;
  for (char16_t unit : description) {
    // Checked before each push, so the token never exceeds 64 units. Dropped characters do not
    // count toward the limit.
    if (token.size() == kModelTokenMax) break;
    if (unit == u' ') {
      token.push_back(u'_');
    } else if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') || unit == u'_' ||
               unit == u'-' || unit == u'.') {
      token.push_back(unit);
    }
  }
  // A description with no kept characters still yields a usable token.
  return token.empty() ? u"Printer" : token;
}

// The bus's per-parent prefix of a child instance: a stable 32-bit hash of the parent.
uint32_t ParentHash(std::u16string_view parentInstance) {
  uint32_t hash = 2166136261u;
  for (char16_t unit : parentInstance) {
    // Hashes each UTF-16 unit as two bytes, low byte first, with the 32-bit FNV-1a
    // xor-then-multiply step, so equal instance paths always give equal prefixes.
    hash = (hash ^ (unit & 0xFF)) * 16777619u;
    hash = (hash ^ (unit >> 8)) * 16777619u;
  }
  return hash;
}

}  // namespace

UsbPrinterIdentity UsbPrinterIdentityOf(const UsbPrinterRecord& record) {
  char buffer[64];
  UsbPrinterIdentity identity;
  // Example: vendor 0x4B45 and product 0x0300 give "USB\VID_4B45&PID_0300".
  std::snprintf(buffer, sizeof buffer, "USB\\VID_%04X&PID_%04X", record.vendorId, record.productId);
  identity.deviceHardwareId = Ascii(buffer);
  identity.deviceInstance = identity.deviceHardwareId + u"\\" + record.serial;
  // Zero-padded to three digits: port 1 gives "USB001", and port 999 gives "USB999".
  std::snprintf(buffer, sizeof buffer, "USB%03u", static_cast<unsigned>(record.portNumber));
  identity.portName = Ascii(buffer);

  const std::u16string model = ModelToken(record.portDescription);
  // A registered hardware id wins; otherwise it is derived from the port description, e.g. "Maker
  // Model" gives "USBPRINT\Maker_Model".
  identity.printerHardwareId = record.hardwareId.empty() ? u"USBPRINT\\" + model : record.hardwareId;
  std::snprintf(buffer, sizeof buffer, "\\7&%X&0&", static_cast<unsigned>(ParentHash(identity.deviceInstance)));
  // The model is upper-cased here but not in the derived hardware id. Example:
  // "USBPRINT\MAKER_MODEL" + "\7&1A2B3C4D&0&" + "USB001".
  identity.printerInstance = u"USBPRINT\\" + Upper(model) + Ascii(buffer) + identity.portName;

  // Example: "USB\VID_4B45&PID_0300\ABC" becomes "USB#VID_4B45&PID_0300#ABC#{28d78fad-...}".
  const std::u16string linkName = WithHashes(identity.deviceInstance) + u"#" + std::u16string(kUsbPrintInterfaceClassText);
  // The interface path is the link name lower-cased; the class subkey keeps its original case.
  identity.interfacePath = u"\\\\?\\" + Lower(linkName);
  identity.classSubkey = u"##?#" + linkName;
  return identity;
}

}  // namespace kelo::platform
