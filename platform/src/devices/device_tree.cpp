#include "devices/device_tree.h"

#include "devices/device_registry.h"
#include "devices/host_endpoint.h"
#include "devices/usb_printer_identity.h"
#include "devices/usb_printer_table.h"
#include "win32/errors.h"

namespace kelo::platform {

LSTATUS DeviceTreeNodes(std::vector<DeviceNode>& nodes) {
  nodes.clear();
  std::vector<UsbPrinterRecord> records;
  if (LSTATUS status = UsbPrinterTableList(records); status != ERROR_SUCCESS) return status;
  for (const auto& record : records) {
    const UsbPrinterIdentity identity = UsbPrinterIdentityOf(record);
    const bool present = HostEndpointIsPresent(record.hostEndpoint);
    nodes.push_back(DeviceNode{identity.deviceInstance, u"", kUsbSetupClass, identity.interfacePath, record.hostEndpoint, present});
    const bool childPresent = present && DeviceNodeIsRecorded(identity.printerInstance);
    nodes.push_back(
        DeviceNode{identity.printerInstance, identity.deviceInstance, kPrinterSetupClass, u"", record.hostEndpoint, childPresent});
  }
  return ERROR_SUCCESS;
}

}  // namespace kelo::platform
