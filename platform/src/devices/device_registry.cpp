#include "devices/device_registry.h"

#include <string>

#include "devices/device_keys.h"
#include "devices/registry_edit.h"
#include "registry/key_handle.h"
#include "registry/store_file.h"
#include "text/utf.h"
#include "win32/cfgmgr.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

std::u16string EnumPath(std::u16string_view instance) { return std::u16string(kDeviceEnumKey) + u"\\" + std::u16string(instance); }

// UTF-16LE string data as UTF-8 bytes, NULs kept in place.
std::vector<uint8_t> Utf8Data(const std::vector<uint8_t>& data) {
  std::u16string text(data.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const std::string converted = Utf8FromUtf16(text);
  return std::vector<uint8_t>(converted.begin(), converted.end());
}

}  // namespace

std::u16string_view DevicePropertyValueName(ULONG property) {
  switch (property) {
    case CM_DRP_DEVICEDESC: return u"DeviceDesc";
    case CM_DRP_HARDWAREID: return u"HardwareID";
    case CM_DRP_COMPATIBLEIDS: return u"CompatibleIDs";
    case CM_DRP_SERVICE: return u"Service";
    case CM_DRP_CLASS: return u"Class";
    case CM_DRP_CLASSGUID: return u"ClassGUID";
    case CM_DRP_DRIVER: return u"Driver";
    case CM_DRP_MFG: return u"Mfg";
    case CM_DRP_FRIENDLYNAME: return u"FriendlyName";
    case CM_DRP_LOCATION_INFORMATION: return u"LocationInformation";
    default: return {};
  }
}

bool DeviceNodeIsRecorded(std::u16string_view instance) {
  bool recorded = false;
  StoreTransact(StoreAccess::kRead, [&](RegistryTree& tree) -> LSTATUS {
    recorded = RegistryEditFind(tree.Root(RegistryRoot::kLocalMachine), EnumPath(instance)) != nullptr;
    return ERROR_SUCCESS;
  });
  return recorded;
}

DeviceRegistryResult DevicePropertyRead(std::u16string_view instance, std::u16string_view valueName, bool utf8, DWORD& type,
                                        std::vector<uint8_t>& data) {
  DeviceRegistryResult result = DeviceRegistryResult::kOk;
  const LSTATUS status = StoreTransact(StoreAccess::kRead, [&](RegistryTree& tree) -> LSTATUS {
    RegistryKey* node = RegistryEditFind(tree.Root(RegistryRoot::kLocalMachine), EnumPath(instance));
    const RegistryValue* value = node ? node->FindValue(valueName) : nullptr;
    if (!node) {
      result = DeviceRegistryResult::kNoDevice;
    } else if (!value) {
      result = DeviceRegistryResult::kNoValue;
    } else {
      type = value->type;
      data = value->data;
    }
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return DeviceRegistryResult::kRegistryError;
  if (result == DeviceRegistryResult::kOk && utf8 && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
    data = Utf8Data(data);
  }
  return result;
}

DeviceRegistryResult DeviceHardwareKeyOpen(std::u16string_view instance, REGSAM access, bool create, HKEY& key) {
  key = nullptr;
  DeviceRegistryResult result = DeviceRegistryResult::kOk;
  uint64_t keyId = 0;
  const LSTATUS status = StoreTransact(create ? StoreAccess::kWrite : StoreAccess::kRead, [&](RegistryTree& tree) -> LSTATUS {
    RegistryKey* node = RegistryEditFind(tree.Root(RegistryRoot::kLocalMachine), EnumPath(instance));
    if (!node) {
      result = DeviceRegistryResult::kNoDevice;
      return ERROR_SUCCESS;
    }
    RegistryKey* parameters =
        create ? RegistryEditCreate(tree, *node, kDeviceParametersKey) : RegistryEditFind(*node, kDeviceParametersKey);
    if (!parameters) {
      result = create ? DeviceRegistryResult::kRegistryError : DeviceRegistryResult::kNoKey;
      return ERROR_SUCCESS;
    }
    keyId = parameters->id;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return DeviceRegistryResult::kRegistryError;
  if (result == DeviceRegistryResult::kOk) key = KeyHandleOpen(keyId, access);
  return result;
}

}  // namespace kelo::platform
