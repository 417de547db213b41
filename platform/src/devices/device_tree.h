// The machine's device nodes as the device calls see them: for each registered USB
// printer, its USB node (which exposes the printer interface) and its printer child node.
#pragma once

#include <string>
#include <vector>

#include "win32/base.h"
#include "win32/guid.h"

namespace kelo::platform {

struct DeviceNode {
  std::u16string instance;
  std::u16string parentInstance;  // empty for a node on the USB bus itself
  GUID setupClass{};
  std::u16string interfacePath;  // empty when the node exposes no interface
  std::string hostEndpoint;      // the endpoint of the device the node belongs to
  bool present = false;          // the endpoint exists now (and, for a printer node, its Enum key)
};

// Every node, each USB node followed by its child, in device instance order. A printer
// node whose Enum key has been deleted is not present: a device whose printer function
// failed to start has no child node.
LSTATUS DeviceTreeNodes(std::vector<DeviceNode>& nodes);

}  // namespace kelo::platform
