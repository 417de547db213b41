/*
 * Keeps the registered printers as a table of subkeys named by serial, together with the Windows
 * entries each one implies, and changes both inside one store transaction. Registration refuses a
 * printer whose child node name another entry already has. It then replaces any entry with the
 * same serial, removing the old Windows entries first, and writes the new layout and table values.
 * Unregistration removes the entry with its layout. Listing reads every readable entry under read
 * access, then sorts the results by USB device instance.
 */
#include "devices/usb_printer_table.h"

#include <algorithm>
#include <optional>
#include <string>

#include "devices/device_keys.h"
#include "devices/registry_edit.h"
#include "devices/usb_printer_identity.h"
#include "devices/usb_printer_layout.h"
#include "registry/store_file.h"
#include "text/utf.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

constexpr std::u16string_view kPortNumber = u"PortNumber";
constexpr std::u16string_view kPortDescription = u"PortDescription";
constexpr std::u16string_view kDeviceDescription = u"DeviceDescription";
constexpr std::u16string_view kFriendlyName = u"FriendlyName";
constexpr std::u16string_view kVendorId = u"VendorId";
constexpr std::u16string_view kProductId = u"ProductId";
constexpr std::u16string_view kHostEndpoint = u"HostEndpoint";
constexpr std::u16string_view kHardwareId = u"HardwareId";

std::optional<UsbPrinterRecord> RecordRead(const RegistryKey& entry) {
  const auto port = RegistryEditGetDword(entry, kPortNumber);
  const auto portDescription = RegistryEditGetString(entry, kPortDescription);
  const auto deviceDescription = RegistryEditGetString(entry, kDeviceDescription);
  const auto vendor = RegistryEditGetDword(entry, kVendorId);
  const auto product = RegistryEditGetDword(entry, kProductId);
  const auto endpoint = RegistryEditGetString(entry, kHostEndpoint);
  if (!port || !portDescription || !deviceDescription || !vendor || !product || !endpoint) return std::nullopt;
  // Checked before the WORD casts below, so an out-of-range stored value is refused instead of
  // truncated.
  if (*vendor > 0xFFFF || *product > 0xFFFF) return std::nullopt;

  UsbPrinterRecord record;
  record.portNumber = *port;
  record.portDescription = *portDescription;
  record.deviceDescription = *deviceDescription;
  record.friendlyName = RegistryEditGetString(entry, kFriendlyName).value_or(u"");
  // The serial comes from the entry's key name, not a value. A name that is not already normal
  // gives an empty serial, and the validity check below drops the entry.
  record.serial = UsbPrinterSerialNormal(entry.name);
  record.vendorId = static_cast<WORD>(*vendor);
  record.productId = static_cast<WORD>(*product);
  record.hostEndpoint = Utf8FromUtf16(*endpoint);
  record.hardwareId = RegistryEditGetString(entry, kHardwareId).value_or(u"");
  // Read-back records pass the same check as registration, so a damaged entry is treated as
  // absent.
  if (!UsbPrinterRecordIsValid(record)) return std::nullopt;
  return record;
}

void RecordWrite(RegistryTree& tree, RegistryKey& entry, const UsbPrinterRecord& record) {
  RegistryEditSetDword(tree, entry, kPortNumber, record.portNumber);
  RegistryEditSetString(tree, entry, kPortDescription, record.portDescription);
  RegistryEditSetString(tree, entry, kDeviceDescription, record.deviceDescription);
  // Optional fields are written only when set; RecordRead maps a missing value back to empty.
  if (!record.friendlyName.empty()) RegistryEditSetString(tree, entry, kFriendlyName, record.friendlyName);
  RegistryEditSetDword(tree, entry, kVendorId, record.vendorId);
  RegistryEditSetDword(tree, entry, kProductId, record.productId);
  RegistryEditSetString(tree, entry, kHostEndpoint, Utf16FromUtf8(record.hostEndpoint));
  if (!record.hardwareId.empty()) RegistryEditSetString(tree, entry, kHardwareId, record.hardwareId);
}

std::u16string EntryPath(std::u16string_view serial) { return std::u16string(kUsbPrinterTableKey) + u"\\" + std::u16string(serial); }

// Whether another printer of the table already has the node name this record would get.
bool PrinterNodeIsTaken(RegistryKey& machine, const UsbPrinterRecord& record) {
  RegistryKey* table = RegistryEditFind(machine, kUsbPrinterTableKey);
  if (!table) return false;
  const std::u16string wanted = UsbPrinterIdentityOf(record).printerInstance;
  for (const auto& [name, entry] : table->subkeys) {
    const auto other = RecordRead(*entry);
    // The entry with the same serial is skipped because registration replaces it. Unreadable
    // entries are skipped too, and names are compared ignoring case.
    if (other && other->serial != record.serial && Utf16EqualsIgnoringCase(UsbPrinterIdentityOf(*other).printerInstance, wanted)) {
      return true;
    }
  }
  return false;
}

// Removes an entry and, when it can still be read, the Windows entries it made.
void EntryRemove(RegistryTree& tree, RegistryKey& entry) {
  // The layout must be removed using the old record, since its key names derive from it. An
  // unreadable entry loses only its table key, and any Windows entries it made stay.
  if (const auto old = RecordRead(entry)) UsbPrinterLayoutRemove(tree, *old);
  RegistryEditRemove(tree, entry);
}

}  // namespace

LSTATUS UsbPrinterTableRegister(const UsbPrinterRecord& record) {
  if (!UsbPrinterRecordIsValid(record)) return ERROR_INVALID_PARAMETER;
  return StoreTransact(StoreAccess::kWrite, [&](RegistryTree& tree) -> LSTATUS {
    RegistryKey& machine = tree.Root(RegistryRoot::kLocalMachine);
    // Checked before the old entry is removed, so a refused registration leaves any existing
    // registration with this serial untouched.
    if (PrinterNodeIsTaken(machine, record)) return ERROR_ALREADY_EXISTS;
    if (RegistryKey* existing = RegistryEditFind(machine, EntryPath(record.serial))) EntryRemove(tree, *existing);
    RegistryKey* entry = RegistryEditCreate(tree, machine, EntryPath(record.serial));
    // A failed key creation part way leaves earlier edits in the tree and reports
    // ERROR_INVALID_PARAMETER.
    if (!entry || !UsbPrinterLayoutWrite(tree, record)) return ERROR_INVALID_PARAMETER;
    RecordWrite(tree, *entry, record);
    return ERROR_SUCCESS;
  });
}

LSTATUS UsbPrinterTableUnregister(std::u16string_view serial) {
  return StoreTransact(StoreAccess::kWrite, [&](RegistryTree& tree) -> LSTATUS {
    RegistryKey* entry = RegistryEditFind(tree.Root(RegistryRoot::kLocalMachine), EntryPath(serial));
    // An unknown serial is reported as ERROR_FILE_NOT_FOUND.
    if (!entry) return ERROR_FILE_NOT_FOUND;
    EntryRemove(tree, *entry);
    return ERROR_SUCCESS;
  });
}

LSTATUS UsbPrinterTableList(std::vector<UsbPrinterRecord>& records) {
  records.clear();
  const LSTATUS status = StoreTransact(StoreAccess::kRead, [&](RegistryTree& tree) -> LSTATUS {
    RegistryKey* table = RegistryEditFind(tree.Root(RegistryRoot::kLocalMachine), kUsbPrinterTableKey);
    // No table yet means no printers, not an error.
    if (!table) return ERROR_SUCCESS;
    for (const auto& [name, entry] : table->subkeys) {
      if (auto record = RecordRead(*entry)) records.push_back(std::move(*record));
    }
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) {
    // A failed read returns no records at all rather than a partial list.
    records.clear();
    return status;
  }
  std::vector<std::pair<std::u16string, UsbPrinterRecord>> keyed;
  // Each key is computed once per record, not on every comparison.
  for (auto& record : records) keyed.emplace_back(UsbPrinterIdentityOf(record).deviceInstance, std::move(record));
  // Sorted by USB device instance with registry name order, so listing order follows the names
  // Windows would show, not the table's subkey order.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return RegistryNameCompare(a.first, b.first) < 0; });
  records.clear();
  for (auto& [instance, record] : keyed) records.push_back(std::move(record));
  return ERROR_SUCCESS;
}

}  // namespace kelo::platform
