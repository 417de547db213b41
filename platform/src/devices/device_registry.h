// A device node's registry entries: its properties (values of its Enum key) and its
// hardware key "Device Parameters", read in one registry step each.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "win32/base.h"
#include "win32/registry.h"

namespace kelo::platform {

enum class DeviceRegistryResult { kOk, kNoDevice, kNoValue, kNoKey, kRegistryError };

// The Enum value name of a configuration-manager property (CM_DRP_*); empty for one the
// machine keeps none of.
std::u16string_view DevicePropertyValueName(ULONG property);

// Whether the node has its Enum key.
bool DeviceNodeIsRecorded(std::u16string_view instance);

// The property's type and bytes; string data in UTF-8 when `utf8` (the 8-bit calls).
DeviceRegistryResult DevicePropertyRead(std::u16string_view instance, std::u16string_view valueName, bool utf8, DWORD& type,
                                        std::vector<uint8_t>& data);

// A handle to the node's hardware key with `access`, created when `create` and missing.
DeviceRegistryResult DeviceHardwareKeyOpen(std::u16string_view instance, REGSAM access, bool create, HKEY& key);

}  // namespace kelo::platform
