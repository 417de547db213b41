// The exported device-setup calls that read a device's registry: its properties and its
// hardware key.
#include <algorithm>
#include <vector>

#include "devices/device_info_set.h"
#include "devices/device_registry.h"
#include "win32/errors.h"
#include "win32/setupapi.h"

using namespace kelo::platform;

namespace {

// Sets the thread's last error and returns FALSE.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The entry a device record names in its set; null with the last error set.
const DeviceInfoEntry* EntryOf(const DeviceInfoSet& set, PSP_DEVINFO_DATA info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (info->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return nullptr;
  }
  const DeviceInfoEntry* entry = DeviceInfoSetEntry(set, info->Reserved);
  if (!entry) SetLastError(ERROR_INVALID_PARAMETER);
  return entry;
}

// A property for either character width: a buffer too small gets ERROR_INSUFFICIENT_BUFFER
// with the size needed; a property the device lacks is ERROR_INVALID_DATA.
BOOL RegistryProperty(HDEVINFO handle, PSP_DEVINFO_DATA info, DWORD property, PDWORD type, PBYTE buffer, DWORD size, PDWORD required,
                      bool utf8) {
  auto set = DeviceInfoSetGet(handle);
  if (!set) return FALSE;
  const DeviceInfoEntry* entry = EntryOf(*set, info);
  if (!entry) return FALSE;
  // Property codes run from 0 up to, but not including, SPDRP_MAXIMUM_PROPERTY.
  if (property >= SPDRP_MAXIMUM_PROPERTY) return Fail(ERROR_INVALID_REG_PROPERTY);
  // A null buffer is allowed only with size 0, which makes the call a size query.
  if (!buffer && size != 0) return Fail(ERROR_INVALID_PARAMETER);
  const auto valueName = DevicePropertyValueName(property + 1);
  // An empty name means the device registry keeps no value for this property code.
  if (valueName.empty()) return Fail(ERROR_INVALID_DATA);

  DWORD valueType = 0;
  std::vector<uint8_t> data;
  // The utf8 flag asks for the property's text as UTF-8, for the A form.
  switch (DevicePropertyRead(entry->instance, valueName, utf8, valueType, data)) {
    case DeviceRegistryResult::kOk: break;
    case DeviceRegistryResult::kNoDevice: return Fail(ERROR_NO_SUCH_DEVINST);
    case DeviceRegistryResult::kRegistryError: return Fail(ERROR_REGISTRY_IO_FAILED);
    // Any other result, such as a missing value, is reported as ERROR_INVALID_DATA.
    default: return Fail(ERROR_INVALID_DATA);
  }
  if (type) *type = valueType;
  // The type and required size are filled in before the size check, so a size query or a too-small
  // buffer still learns both.
  if (required) *required = static_cast<DWORD>(data.size());
  if (size < data.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  // Reached only when the data fits. With a null buffer, size is 0, so only empty data gets here
  // and nothing is copied.
  std::copy(data.begin(), data.end(), buffer);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                                          PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                                          PDWORD RequiredSize) {
  // true selects UTF-8 text for the A form; the W form below passes false.
  return RegistryProperty(DeviceInfoSet, DeviceInfoData, Property, PropertyRegDataType, PropertyBuffer, PropertyBufferSize, RequiredSize,
                          true);
}

KELO_IMPORT BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                                          PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                                          PDWORD RequiredSize) {
  return RegistryProperty(DeviceInfoSet, DeviceInfoData, Property, PropertyRegDataType, PropertyBuffer, PropertyBufferSize, RequiredSize,
                          false);
}

// The hardware key (DIREG_DEV) of a device, which must exist; the machine keeps no driver
// keys (DIREG_DRV).
KELO_IMPORT HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope, DWORD, DWORD KeyType,
                                             REGSAM samDesired) {
  // Failure is signalled with INVALID_HANDLE_VALUE cast to HKEY, not with null.
  const auto invalid = static_cast<HKEY>(INVALID_HANDLE_VALUE);
  auto set = DeviceInfoSetGet(DeviceInfoSet);
  if (!set) return invalid;
  const DeviceInfoEntry* entry = EntryOf(*set, DeviceInfoData);
  if (!entry) return invalid;
  // Both scopes are accepted, and the hardware-profile argument is ignored. Any other scope or key
  // type fails as ERROR_INVALID_FLAGS before the device's keys are looked at.
  if ((Scope != DICS_FLAG_GLOBAL && Scope != DICS_FLAG_CONFIGSPECIFIC) || (KeyType != DIREG_DEV && KeyType != DIREG_DRV)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return invalid;
  }
  HKEY key = nullptr;
  // DIREG_DRV is valid but goes straight to kNoKey, which the switch reports as
  // ERROR_KEY_DOES_NOT_EXIST.
  const auto result = KeyType == DIREG_DEV ? DeviceHardwareKeyOpen(entry->instance, samDesired, false, key) : DeviceRegistryResult::kNoKey;
  switch (result) {
    case DeviceRegistryResult::kOk: SetLastError(ERROR_SUCCESS); return key;
    case DeviceRegistryResult::kNoDevice: SetLastError(ERROR_NO_SUCH_DEVINST); return invalid;
    case DeviceRegistryResult::kRegistryError: SetLastError(ERROR_REGISTRY_IO_FAILED); return invalid;
    default: SetLastError(ERROR_KEY_DOES_NOT_EXIST); return invalid;
  }
}

}  // extern "C"
