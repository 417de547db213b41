// The entries a Windows machine keeps for a USB printer: the USB device node, its printer
// child node with the port in its hardware key, and the printer-class device interface.
#pragma once

#include "devices/usb_printer_record.h"
#include "registry/registry_tree.h"

namespace kelo::platform {

// Writes them into the tree; false when a key cannot be made (the tree is then to be dropped).
bool UsbPrinterLayoutWrite(RegistryTree& tree, const UsbPrinterRecord& record);
// Removes them, with parents that are left empty.
void UsbPrinterLayoutRemove(RegistryTree& tree, const UsbPrinterRecord& record);

}  // namespace kelo::platform
