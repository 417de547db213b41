// The exported configuration-manager calls: the device tree around a node, its instance
// path, its registry properties and its hardware key.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "devices/device_registry.h"
#include "devices/device_tree.h"
#include "devices/devnode_table.h"
#include "text/utf.h"
#include "win32/cfgmgr.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

enum class Relation { kChild, kParent };

// The first child or the parent of a node, when that node is present now.
CONFIGRET Related(PDEVINST result, DEVINST devInst, ULONG flags, Relation relation) {
  if (!result) return CR_INVALID_POINTER;
  *result = 0;
  if (flags != 0) return CR_INVALID_FLAG;
  const auto instance = DevnodeTableInstance(devInst);
  if (!instance) return CR_INVALID_DEVNODE;
  std::vector<DeviceNode> nodes;
  if (DeviceTreeNodes(nodes) != ERROR_SUCCESS) return CR_REGISTRY_ERROR;
  for (const auto& node : nodes) {
    if (!node.present || node.parentInstance.empty()) continue;
    const std::u16string& from = relation == Relation::kChild ? node.parentInstance : node.instance;
    if (!Utf16EqualsIgnoringCase(from, *instance)) continue;
    *result = DevnodeTableIntern(relation == Relation::kChild ? node.instance : node.parentInstance);
    return CR_SUCCESS;
  }
  return CR_NO_SUCH_DEVNODE;
}

// Copies a text with its NUL into a buffer of `length` characters.
template <typename Char>
CONFIGRET DeviceId(DEVINST devInst, Char* buffer, ULONG length, ULONG flags) {
  if (!buffer) return CR_INVALID_POINTER;
  if (flags != 0) return CR_INVALID_FLAG;
  const auto instance = DevnodeTableInstance(devInst);
  if (!instance) return CR_INVALID_DEVNODE;
  std::basic_string<Char> text;
  if constexpr (sizeof(Char) == 1) {
    text = Utf8FromUtf16(*instance);
  } else {
    text = *instance;
  }
  if (length < text.size() + 1) return CR_BUFFER_SMALL;
  std::copy(text.c_str(), text.c_str() + text.size() + 1, buffer);
  return CR_SUCCESS;
}

// A property for either character width: a buffer too small gets CR_BUFFER_SMALL with the
// size needed in *length; one the node lacks is CR_NO_SUCH_VALUE.
CONFIGRET RegistryProperty(DEVINST devInst, ULONG property, PULONG type, PVOID buffer, PULONG length, ULONG flags, bool utf8) {
  if (!length || (!buffer && *length != 0)) return CR_INVALID_POINTER;
  if (flags != 0) return CR_INVALID_FLAG;
  if (property < CM_DRP_MIN || property > CM_DRP_MAX) return CR_INVALID_PROPERTY;
  const auto instance = DevnodeTableInstance(devInst);
  if (!instance) return CR_INVALID_DEVNODE;
  const auto valueName = DevicePropertyValueName(property);
  if (valueName.empty()) return CR_NO_SUCH_VALUE;

  DWORD valueType = 0;
  std::vector<uint8_t> data;
  switch (DevicePropertyRead(*instance, valueName, utf8, valueType, data)) {
    case DeviceRegistryResult::kOk: break;
    case DeviceRegistryResult::kNoDevice: return CR_NO_SUCH_DEVNODE;
    case DeviceRegistryResult::kRegistryError: return CR_REGISTRY_ERROR;
    default: return CR_NO_SUCH_VALUE;
  }
  if (type) *type = valueType;
  const ULONG room = *length;
  *length = static_cast<ULONG>(data.size());
  if (room < data.size()) return CR_BUFFER_SMALL;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return CR_SUCCESS;
}

}  // namespace

extern "C" {

KELO_IMPORT CONFIGRET WINAPI CM_Get_Child(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags) {
  return Related(pdnDevInst, dnDevInst, ulFlags, Relation::kChild);
}

KELO_IMPORT CONFIGRET WINAPI CM_Get_Parent(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags) {
  return Related(pdnDevInst, dnDevInst, ulFlags, Relation::kParent);
}

KELO_IMPORT CONFIGRET WINAPI CM_Get_Device_IDA(DEVINST dnDevInst, LPSTR Buffer, ULONG BufferLen, ULONG ulFlags) {
  return DeviceId(dnDevInst, Buffer, BufferLen, ulFlags);
}

KELO_IMPORT CONFIGRET WINAPI CM_Get_Device_IDW(DEVINST dnDevInst, LPWSTR Buffer, ULONG BufferLen, ULONG ulFlags) {
  return DeviceId(dnDevInst, Buffer, BufferLen, ulFlags);
}

KELO_IMPORT CONFIGRET WINAPI CM_Get_DevNode_Registry_PropertyA(DEVINST dnDevInst, ULONG ulProperty, PULONG pulRegDataType, PVOID Buffer,
                                                               PULONG pulLength, ULONG ulFlags) {
  return RegistryProperty(dnDevInst, ulProperty, pulRegDataType, Buffer, pulLength, ulFlags, true);
}

KELO_IMPORT CONFIGRET WINAPI CM_Get_DevNode_Registry_PropertyW(DEVINST dnDevInst, ULONG ulProperty, PULONG pulRegDataType, PVOID Buffer,
                                                               PULONG pulLength, ULONG ulFlags) {
  return RegistryProperty(dnDevInst, ulProperty, pulRegDataType, Buffer, pulLength, ulFlags, false);
}

// The hardware key "Device Parameters" of a node (created with RegDisposition_OpenAlways);
// the machine keeps no software keys.
KELO_IMPORT CONFIGRET WINAPI CM_Open_DevNode_Key(DEVINST dnDevNode, REGSAM samDesired, ULONG, REGDISPOSITION Disposition, PHKEY phkDevice,
                                                 ULONG ulFlags) {
  if (!phkDevice) return CR_INVALID_POINTER;
  *phkDevice = nullptr;
  if (Disposition > RegDisposition_OpenExisting || (ulFlags != CM_REGISTRY_HARDWARE && ulFlags != CM_REGISTRY_SOFTWARE)) {
    return CR_INVALID_FLAG;
  }
  const auto instance = DevnodeTableInstance(dnDevNode);
  if (!instance) return CR_INVALID_DEVNODE;
  if (ulFlags == CM_REGISTRY_SOFTWARE) return CR_NO_SUCH_REGISTRY_KEY;
  switch (DeviceHardwareKeyOpen(*instance, samDesired, Disposition == RegDisposition_OpenAlways, *phkDevice)) {
    case DeviceRegistryResult::kOk: return CR_SUCCESS;
    case DeviceRegistryResult::kNoDevice: return CR_NO_SUCH_DEVNODE;
    case DeviceRegistryResult::kRegistryError: return CR_REGISTRY_ERROR;
    default: return CR_NO_SUCH_REGISTRY_KEY;
  }
}

}  // extern "C"
