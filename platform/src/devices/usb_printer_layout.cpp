/*
 * Writes and removes the three groups of machine-wide keys a registered printer needs: the USB
 * device node, the printer child node with its port, and the DeviceClasses interface entry. Both
 * entry points rebuild the identity from the record, so removal finds exactly the keys that
 * writing made. Writing goes parent node, child node, then interface, and stops at the first key
 * that cannot be created. Removal goes in the reverse order, and each removal also prunes parents
 * left empty.
 */
#include "devices/usb_printer_layout.h"

#include <string>

#include "devices/device_keys.h"
#include "devices/registry_edit.h"
#include "devices/usb_printer_identity.h"

namespace kelo::platform {
namespace {

std::u16string Join(std::u16string_view a, std::u16string_view b) { return std::u16string(a) + u"\\" + std::u16string(b); }

std::u16string InterfaceKeyPath(const UsbPrinterIdentity& identity) {
  // Example: DeviceClasses\{28d78fad-...}\##?#USB#VID_4B45&PID_0300#ABC#{28d78fad-...}.
  return Join(Join(kDeviceClassesKey, kUsbPrintInterfaceClassText), identity.classSubkey);
}

// The USB node: the printing-class function of the device, with the compatible ids of a
// bidirectional printer interface (class 7, subclass 1, protocol 2).
bool WriteDeviceNode(RegistryTree& tree, RegistryKey& machine, const UsbPrinterIdentity& identity) {
  RegistryKey* node = RegistryEditCreate(tree, machine, Join(kDeviceEnumKey, identity.deviceInstance));
  if (!node) return false;
  RegistryEditSetString(tree, *node, u"DeviceDesc", u"USB Printing Support");
  RegistryEditSetStrings(tree, *node, u"HardwareID", {identity.deviceHardwareId});
  RegistryEditSetStrings(tree, *node, u"CompatibleIDs",
                         {u"USB\\Class_07&SubClass_01&Prot_02", u"USB\\Class_07&SubClass_01", u"USB\\Class_07"});
  RegistryEditSetString(tree, *node, u"Service", u"usbprint");
  RegistryEditSetString(tree, *node, u"Class", u"USB");
  RegistryEditSetString(tree, *node, u"ClassGUID", kUsbSetupClassText);
  return true;
}

bool WritePrinterNode(RegistryTree& tree, RegistryKey& machine, const UsbPrinterRecord& record, const UsbPrinterIdentity& identity) {
  RegistryKey* node = RegistryEditCreate(tree, machine, Join(kDeviceEnumKey, identity.printerInstance));
  if (!node) return false;
  RegistryEditSetString(tree, *node, u"DeviceDesc", record.deviceDescription);
  if (!record.friendlyName.empty()) RegistryEditSetString(tree, *node, u"FriendlyName", record.friendlyName);
  RegistryEditSetStrings(tree, *node, u"HardwareID", {identity.printerHardwareId});
  RegistryEditSetString(tree, *node, u"Class", u"Printer");
  RegistryEditSetString(tree, *node, u"ClassGUID", kPrinterSetupClassText);
  // The port name lives in the printer node's parameters subkey, so the port can be found from the
  // node.
  RegistryKey* parameters = RegistryEditCreate(tree, *node, kDeviceParametersKey);
  if (!parameters) return false;
  RegistryEditSetString(tree, *parameters, u"PortName", identity.portName);
  return true;
}

bool WriteInterface(RegistryTree& tree, RegistryKey& machine, const UsbPrinterRecord& record, const UsbPrinterIdentity& identity) {
  RegistryKey* link = RegistryEditCreate(tree, machine, InterfaceKeyPath(identity));
  if (!link) return false;
  RegistryEditSetString(tree, *link, u"DeviceInstance", identity.deviceInstance);
  // The "#" subkey holds the interface's symbolic link and parameters.
  RegistryKey* reference = RegistryEditCreate(tree, *link, u"#");
  if (!reference) return false;
  // Drops the four-unit "##?#" prefix of the class subkey and puts "\\?\" in its place, keeping
  // the subkey's case.
  RegistryEditSetString(tree, *reference, u"SymbolicLink", u"\\\\?\\" + identity.classSubkey.substr(4));
  RegistryKey* parameters = RegistryEditCreate(tree, *reference, kDeviceParametersKey);
  if (!parameters) return false;
  RegistryEditSetString(tree, *parameters, u"Port Description", record.portDescription);
  RegistryEditSetDword(tree, *parameters, u"Port Number", record.portNumber);
  RegistryEditSetString(tree, *parameters, u"Base Name", u"USB");
  return true;
}

void RemoveIfThere(RegistryTree& tree, RegistryKey& machine, std::u16string_view path) {
  // A key already gone is skipped, so removal is harmless when a previous write stopped part way.
  if (RegistryKey* key = RegistryEditFind(machine, path)) RegistryEditRemove(tree, *key);
}

}  // namespace

bool UsbPrinterLayoutWrite(RegistryTree& tree, const UsbPrinterRecord& record) {
  RegistryKey& machine = tree.Root(RegistryRoot::kLocalMachine);
  const UsbPrinterIdentity identity = UsbPrinterIdentityOf(record);
  // && stops at the first failure, leaving earlier keys written; the caller is then to drop the
  // whole tree.
  return WriteDeviceNode(tree, machine, identity) && WritePrinterNode(tree, machine, record, identity) &&
         WriteInterface(tree, machine, record, identity);
}

void UsbPrinterLayoutRemove(RegistryTree& tree, const UsbPrinterRecord& record) {
  RegistryKey& machine = tree.Root(RegistryRoot::kLocalMachine);
  const UsbPrinterIdentity identity = UsbPrinterIdentityOf(record);
  // The interface key goes first and the parent device node last, the reverse of the write order.
  RemoveIfThere(tree, machine, InterfaceKeyPath(identity));
  RemoveIfThere(tree, machine, Join(kDeviceEnumKey, identity.printerInstance));
  RemoveIfThere(tree, machine, Join(kDeviceEnumKey, identity.deviceInstance));
}

}  // namespace kelo::platform
