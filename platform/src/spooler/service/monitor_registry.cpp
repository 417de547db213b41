/*
 * Builds the MONITORREG table that monitors receive in MONITORINIT. Each callback maps onto the
 * matching Reg* function, treating the monitor's HANDLE as an HKEY and ignoring the trailing
 * spooler handle. QueryInfoKey and EnumValue answer ERROR_CALL_NOT_IMPLEMENTED.
 */
#include "spooler/service/monitor_registry.h"

#include "win32/errors.h"
#include "win32/registry.h"

namespace kelo::platform {
namespace {

// Key handles handed to monitors are plain HKEYs cast to HANDLE, and are cast back here.
HKEY KeyOf(HANDLE key) { return static_cast<HKEY>(key); }

LONG WINAPI CreateKey(HANDLE hcKey, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM samDesired, PSECURITY_ATTRIBUTES pSecurityAttributes,
                      PHANDLE phckResult, PDWORD pdwDisposition, HANDLE) {
  // Without a place for the result, the call fails before touching the registry.
  if (!phckResult) return ERROR_INVALID_PARAMETER;
  HKEY created = nullptr;
  // The reserved and class arguments are fixed; options, access, security and disposition pass
  // through as given.
  const LONG status =
      RegCreateKeyExW(KeyOf(hcKey), pszSubKey, 0, nullptr, dwOptions, samDesired, pSecurityAttributes, &created, pdwDisposition);
  *phckResult = created;
  return status;
}

LONG WINAPI OpenKey(HANDLE hcKey, LPCWSTR pszSubKey, REGSAM samDesired, PHANDLE phkResult, HANDLE) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  HKEY opened = nullptr;
  const LONG status = RegOpenKeyExW(KeyOf(hcKey), pszSubKey, 0, samDesired, &opened);
  *phkResult = opened;
  return status;
}

LONG WINAPI CloseKey(HANDLE hcKey, HANDLE) { return RegCloseKey(KeyOf(hcKey)); }

LONG WINAPI DeleteKey(HANDLE hcKey, LPCWSTR pszSubKey, HANDLE) { return RegDeleteKeyW(KeyOf(hcKey), pszSubKey); }

LONG WINAPI EnumKey(HANDLE hcKey, DWORD dwIndex, LPWSTR pszName, PDWORD pcchName, PFILETIME pftLastWriteTime, HANDLE) {
  // Class name and reserved arguments are not passed back; only the name, its length and the write
  // time are.
  return RegEnumKeyExW(KeyOf(hcKey), dwIndex, pszName, pcchName, nullptr, nullptr, nullptr, pftLastWriteTime);
}

// The stand-in's registry has no key summaries nor value enumeration to lend.
LONG WINAPI QueryInfoKey(HANDLE, PDWORD, PDWORD, PDWORD, PDWORD, PDWORD, PDWORD, PFILETIME, HANDLE) { return ERROR_CALL_NOT_IMPLEMENTED; }

LONG WINAPI SetValue(HANDLE hcKey, LPCWSTR pszValue, DWORD dwType, const BYTE* pData, DWORD cbData, HANDLE) {
  return RegSetValueExW(KeyOf(hcKey), pszValue, 0, dwType, pData, cbData);
}

LONG WINAPI DeleteValue(HANDLE hcKey, LPCWSTR pszValue, HANDLE) { return RegDeleteValueW(KeyOf(hcKey), pszValue); }

LONG WINAPI EnumValue(HANDLE, DWORD, LPWSTR, PDWORD, PDWORD, PBYTE, PDWORD, HANDLE) { return ERROR_CALL_NOT_IMPLEMENTED; }

LONG WINAPI QueryValue(HANDLE hcKey, LPCWSTR pszValue, PDWORD pType, PBYTE pData, PDWORD pcbData, HANDLE) {
  return RegQueryValueExW(KeyOf(hcKey), pszValue, nullptr, pType, pData, pcbData);
}

}  // namespace

// Static, so the pointer given to each monitor stays valid for the life of the process. cbSize
// tells a monitor how many entries the table has.
MONITORREG* MonitorRegistryTable() {
  static MONITORREG table = {sizeof(MONITORREG), CreateKey, OpenKey,     CloseKey,  DeleteKey, EnumKey,
                             QueryInfoKey,       SetValue,  DeleteValue, EnumValue, QueryValue};
  return &table;
}

}  // namespace kelo::platform
