// The exported value calls: query, set, delete. Values keep their type and exact bytes; the
// 8-bit variants convert string data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) between the
// stored UTF-16 and UTF-8, the stand-in's code page. Registry calls answer with their status
// and leave the thread's last error alone.
#include <span>
#include <string>
#include <vector>

#include "registry/key_handle.h"
#include "registry/store_file.h"
#include "registry/wide_name.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/registry.h"

using namespace kelo::platform;

namespace {

// Only these types are converted by the 8-bit calls; all others pass through byte for byte.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// UTF-16LE string data as UTF-8 bytes; NULs (and the list ends of REG_MULTI_SZ) stay in place.
std::vector<uint8_t> Utf8DataFromUtf16(std::span<const uint8_t> data) {
  // Reads little-endian pairs and drops an odd last byte. {0x41, 0, 0, 0} becomes the UTF-8 bytes
  // {0x41, 0}.
  std::u16string text(data.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const std::string converted = Utf8FromUtf16(text);
  return std::vector<uint8_t>(converted.begin(), converted.end());
}

// Each UTF-8 sequence becomes little-endian UTF-16 units, so ASCII data doubles in size.
std::vector<uint8_t> Utf16DataFromUtf8(std::span<const uint8_t> data) {
  const std::u16string text = Utf16FromUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  std::vector<uint8_t> converted;
  converted.reserve(text.size() * 2);
  for (char16_t unit : text) {
    converted.push_back(static_cast<uint8_t>(unit));
    converted.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return converted;
}

// Copies the whole stored value out in a read transaction, and the handle needs KEY_QUERY_VALUE.
LSTATUS ValueQuery(HKEY key, std::u16string_view name, RegistryValue& value) {
  KeyRef ref;
  if (!KeyHandleResolve(key, ref)) return ERROR_INVALID_HANDLE;
  return StoreTransact(StoreAccess::kRead, [&](RegistryTree& tree) {
    RegistryKey* found;
    if (LSTATUS status = KeyHandleFindKey(tree, ref, KEY_QUERY_VALUE, found); status != ERROR_SUCCESS) return status;
    const RegistryValue* stored = found->FindValue(name);
    if (!stored) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    value = *stored;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

// RegQueryValueEx's buffer protocol: no buffer asks for the size, a buffer too small gets
// ERROR_MORE_DATA with the size needed; the type is reported either way.
LSTATUS ValueQueryDeliver(HKEY key, std::u16string_view name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size, bool toUtf8) {
  // Data without a size is refused, but a size without data is a size query.
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  RegistryValue value;
  if (LSTATUS status = ValueQuery(key, name, value); status != ERROR_SUCCESS) return status;
  // Converting before measuring makes an 8-bit caller's size the UTF-8 byte count rather than the
  // stored one.
  if (toUtf8 && IsStringType(value.type)) value.data = Utf8DataFromUtf16(value.data);
  if (type) *type = value.type;
  if (!size) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(value.data.size());
  // *size is set before the room check, so ERROR_MORE_DATA also tells what to allocate. A 10-byte
  // value into a 4-byte buffer gives ERROR_MORE_DATA with *size 10.
  const DWORD room = *size;
  *size = needed;
  if (!data) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  std::copy(value.data.begin(), value.data.end(), data);
  return ERROR_SUCCESS;
}

LSTATUS ValueSet(HKEY key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size, bool fromUtf8) {
  // A null data pointer is accepted only with size 0, which stores an empty value.
  if (size > 0 && !data) return ERROR_NOACCESS;
  // Size is checked on the caller's bytes and again after conversion, because ASCII text doubles:
  // 10 MiB of it becomes 20 MiB and is refused.
  if (name.size() > kRegistryMaxValueName || size > kRegistryMaxValueData) return ERROR_INVALID_PARAMETER;
  KeyRef ref;
  if (!KeyHandleResolve(key, ref)) return ERROR_INVALID_HANDLE;
  std::vector<uint8_t> bytes(data, data + size);
  if (fromUtf8 && IsStringType(type)) bytes = Utf16DataFromUtf8(bytes);
  if (bytes.size() > kRegistryMaxValueData) return ERROR_INVALID_PARAMETER;
  return StoreTransact(StoreAccess::kWrite, [&](RegistryTree& tree) {
    RegistryKey* found;
    if (LSTATUS status = KeyHandleFindKey(tree, ref, KEY_SET_VALUE, found); status != ERROR_SUCCESS) return status;
    // The bytes are moved into the tree, replacing any value whose name matches in any case.
    tree.SetValue(*found, name, type, std::move(bytes));
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS ValueDelete(HKEY key, std::u16string_view name) {
  KeyRef ref;
  if (!KeyHandleResolve(key, ref)) return ERROR_INVALID_HANDLE;
  return StoreTransact(StoreAccess::kWrite, [&](RegistryTree& tree) {
    RegistryKey* found;
    // Deleting needs KEY_SET_VALUE, the same right as setting.
    if (LSTATUS status = KeyHandleFindKey(tree, ref, KEY_SET_VALUE, found); status != ERROR_SUCCESS) return status;
    return tree.DeleteValue(*found, name) ? static_cast<LSTATUS>(ERROR_SUCCESS) : static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  });
}

}  // namespace

extern "C" {

KELO_IMPORT LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                            LPDWORD lpcbData) {
  // The 8-bit query converts string data to UTF-8, while the wide one returns the stored bytes.
  return ValueQueryDeliver(hKey, RegistryWideName(lpValueName), lpReserved, lpType, lpData, lpcbData, true);
}

KELO_IMPORT LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                            LPDWORD lpcbData) {
  return ValueQueryDeliver(hKey, RegistryWideName(lpValueName), lpReserved, lpType, lpData, lpcbData, false);
}

// The reserved DWORD is not read.
KELO_IMPORT LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  return ValueSet(hKey, RegistryWideName(lpValueName), dwType, lpData, cbData, true);
}

KELO_IMPORT LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  return ValueSet(hKey, RegistryWideName(lpValueName), dwType, lpData, cbData, false);
}

// Only the name is converted here, since no value data is involved.
KELO_IMPORT LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) { return ValueDelete(hKey, RegistryWideName(lpValueName)); }

KELO_IMPORT LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) { return ValueDelete(hKey, RegistryWideName(lpValueName)); }

}  // extern "C"
