// The exported device-setup calls that make, walk and release device information sets.
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "devices/device_info_set.h"
#include "devices/usb_printer_identity.h"
#include "files/wide_argument.h"
#include "kernel/handle_table.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/setupapi.h"

using namespace kelo::platform;

namespace {

// Sets the thread's last error and returns FALSE, so each failing path reports its cause in one
// step.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Reserved carries the token that DeviceInfoSetEntry later maps back to this entry, which is how a
// caller's SP_DEVINFO_DATA names a device in later calls.
void InfoFill(SP_DEVINFO_DATA& info, const DeviceInfoEntry& entry) {
  info.ClassGuid = entry.setupClass;
  info.DevInst = entry.devInst;
  info.Reserved = DeviceInfoSetReserved(entry);
}

// A null or empty enumerator both mean no filter, so the set is built from the class GUID and
// flags alone.
HDEVINFO ClassDevs(const GUID* classGuid, LPCWSTR enumerator, DWORD flags) {
  std::optional<std::u16string> filter;
  if (enumerator && *enumerator) filter = std::u16string(enumerator);
  return DeviceInfoSetCreate(classGuid, filter, flags);
}

// The detail record of an interface for either character width: asked without a record it
// gives the size needed (ERROR_INSUFFICIENT_BUFFER); a record must carry the size of its
// fixed part in cbSize.
template <typename Detail>
BOOL InterfaceDetail(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA data, Detail* detail, DWORD size, PDWORD required, PSP_DEVINFO_DATA info) {
  using Char = std::remove_extent_t<decltype(Detail::DevicePath)>;
  // Byte offset of the path inside the caller's record; the path is written there, past the fixed
  // part.
  constexpr size_t kPathOffset = offsetof(Detail, DevicePath);
  auto object = DeviceInfoSetGet(set);
  if (!object) return FALSE;
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  if (data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
  const DeviceInfoEntry* entry = DeviceInfoSetEntry(*object, data->Reserved);
  if (!entry || entry->interfacePath.empty()) return Fail(ERROR_INVALID_PARAMETER);
  // With a record, cbSize must equal the record's own size, and the buffer must hold at least the
  // fixed part plus one character, room for an empty path. Without a record, the size must be 0: a
  // pure size query.
  if (detail ? detail->cbSize != sizeof(Detail) || size < kPathOffset + sizeof(Char) : size != 0) return Fail(ERROR_INVALID_USER_BUFFER);
  if (info && info->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);

  std::basic_string<Char> path;
  // The A form is handed the path as UTF-8; the W form gets the stored UTF-16 unchanged.
  if constexpr (sizeof(Char) == 1) {
    path = Utf8FromUtf16(entry->interfacePath);
  } else {
    path = entry->interfacePath;
  }
  // The fixed part plus the path with its terminating NUL. Example: a 40-unit path in the W form
  // needs kPathOffset + 41 * 2 bytes.
  const size_t needed = kPathOffset + (path.size() + 1) * sizeof(Char);
  // Filled in before the size check, so the size-query call (no record, size 0) learns how much to
  // allocate.
  if (required) *required = static_cast<DWORD>(needed);
  if (size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(reinterpret_cast<BYTE*>(detail) + kPathOffset, path.c_str(), (path.size() + 1) * sizeof(Char));
  if (info) InfoFill(*info, *entry);
  // Success clears the last error, so callers reading it after TRUE do not see an older failure.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

extern "C" {

// The window handle is ignored.
KELO_IMPORT HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, LPCWSTR Enumerator, HWND, DWORD Flags) {
  return ClassDevs(ClassGuid, Enumerator, Flags);
}

KELO_IMPORT HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID* ClassGuid, LPCSTR Enumerator, HWND, DWORD Flags) {
  // The wide temporary made by WideArgument lives until the end of the full expression, so the
  // pointer from get() stays valid for the whole ClassDevs call.
  return ClassDevs(ClassGuid, WideArgument(Enumerator).get(), Flags);
}

KELO_IMPORT BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
  // An unknown handle returns FALSE without this function setting an error of its own.
  if (!DeviceInfoSetGet(DeviceInfoSet)) return FALSE;
  HandleTableRemove(DeviceInfoSet);
  return TRUE;
}

KELO_IMPORT BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData) {
  auto set = DeviceInfoSetGet(DeviceInfoSet);
  if (!set) return FALSE;
  if (!DeviceInfoData) return Fail(ERROR_INVALID_PARAMETER);
  if (DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
  // The index counts every entry in the set; an index past the end gives ERROR_NO_MORE_ITEMS,
  // which is how callers end their enumeration loop.
  if (MemberIndex >= set->entries.size()) return Fail(ERROR_NO_MORE_ITEMS);
  InfoFill(*DeviceInfoData, set->entries[MemberIndex]);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

KELO_IMPORT BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, const GUID* InterfaceClassGuid,
                                                    DWORD MemberIndex, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
  auto set = DeviceInfoSetGet(DeviceInfoSet);
  if (!set) return FALSE;
  if (!InterfaceClassGuid || !DeviceInterfaceData) return Fail(ERROR_INVALID_PARAMETER);
  if (DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
  const DeviceInfoEntry* only = nullptr;
  if (DeviceInfoData) {
    if (DeviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
    only = DeviceInfoSetEntry(*set, DeviceInfoData->Reserved);
    if (!only) return Fail(ERROR_INVALID_PARAMETER);
  }
  // Every interface in the machine is of the USB printer class.
  DWORD seen = 0;
  for (const auto& entry : set->entries) {
    // Skips entries with no interface path and entries outside the given device. A class GUID
    // other than the USB printer class matches nothing, so every index then ends in
    // ERROR_NO_MORE_ITEMS.
    if (entry.interfacePath.empty() || !(*InterfaceClassGuid == kUsbPrintInterfaceClass) || (only && only != &entry)) continue;
    // MemberIndex counts only the matching entries. Example: entries A (no interface), B and C
    // give B for index 0 and C for index 1.
    if (seen++ != MemberIndex) continue;
    DeviceInterfaceData->InterfaceClassGuid = *InterfaceClassGuid;
    // Only an entry marked present reports SPINT_ACTIVE; a registered but absent printer still
    // enumerates, with no flags.
    DeviceInterfaceData->Flags = entry.present ? SPINT_ACTIVE : 0;
    // The same token scheme as device records, so InterfaceDetail can find the entry again from
    // this record alone.
    DeviceInterfaceData->Reserved = DeviceInfoSetReserved(entry);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  return Fail(ERROR_NO_MORE_ITEMS);
}

KELO_IMPORT BOOL WINAPI SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                                         PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                                                         DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                                         PSP_DEVINFO_DATA DeviceInfoData) {
  // The A and W forms share one template; the character width comes from the type of the record's
  // DevicePath array.
  return InterfaceDetail(DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData, DeviceInterfaceDetailDataSize, RequiredSize,
                         DeviceInfoData);
}

KELO_IMPORT BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                                         PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
                                                         DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                                         PSP_DEVINFO_DATA DeviceInfoData) {
  return InterfaceDetail(DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData, DeviceInterfaceDetailDataSize, RequiredSize,
                         DeviceInfoData);
}

}  // extern "C"
