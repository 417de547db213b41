// The devices an installation is for: the present device nodes whose hardware ids name the
// one asked for, with the spooler port each printer node has in its hardware key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelo::platform {

struct MatchedDevice {
  std::u16string instance;
  std::u16string portName;  // empty when the node has none
};

// In device instance order.
std::vector<MatchedDevice> DevicesWithHardwareId(std::u16string_view hardwareId);

// Whether a device node of this instance path is registered on the machine, present or not.
bool DeviceIsKnown(std::u16string_view instance);

}  // namespace kelo::platform
