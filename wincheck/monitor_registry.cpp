/*
 * Builds the MONITORINIT a print monitor receives from the spooler, with registry callbacks that
 * forward straight to the Win32 registry functions. The HANDLEs the monitor passes in are HKEYs:
 * the root given to MonitorInitMake, or keys these callbacks created or opened earlier. Each
 * callback ignores its trailing spooler HANDLE. One static MONITORREG table serves every
 * MONITORINIT built here.
 */
#include "monitor_registry.h"

namespace kelo::wincheck {
namespace {

// Turns a handle the monitor holds back into the HKEY it was made from.
HKEY Key(HANDLE key) { return static_cast<HKEY>(key); }

// The reserved argument is 0 and the key class is NULL. The new HKEY is written into the caller's
// HANDLE, which the other callbacks later cast back.
LONG WINAPI CreateKey(HANDLE key, LPCWSTR subKey, DWORD options, REGSAM access, PSECURITY_ATTRIBUTES security, PHANDLE result,
                      PDWORD disposition, HANDLE) {
  return RegCreateKeyExW(Key(key), subKey, 0, NULL, options, access, security, reinterpret_cast<PHKEY>(result), disposition);
}

LONG WINAPI OpenKey(HANDLE key, LPCWSTR subKey, REGSAM access, PHANDLE result, HANDLE) {
  return RegOpenKeyExW(Key(key), subKey, 0, access, reinterpret_cast<PHKEY>(result));
}

LONG WINAPI CloseKey(HANDLE key, HANDLE) { return RegCloseKey(Key(key)); }

LONG WINAPI DeleteKey(HANDLE key, LPCWSTR subKey, HANDLE) { return RegDeleteKeyW(Key(key), subKey); }

// Reserved, class and class-length are NULL, so key classes are never reported to the monitor.
LONG WINAPI EnumKey(HANDLE key, DWORD index, LPWSTR name, PDWORD nameChars, PFILETIME lastWrite, HANDLE) {
  return RegEnumKeyExW(Key(key), index, name, nameChars, NULL, NULL, NULL, lastWrite);
}

// Class, class size, reserved and maximum class length are passed NULL; only counts, sizes and the
// write time come back.
LONG WINAPI QueryInfoKey(HANDLE key, PDWORD subKeys, PDWORD subKeyChars, PDWORD values, PDWORD valueNameChars, PDWORD valueBytes,
                         PDWORD securityBytes, PFILETIME lastWrite, HANDLE) {
  return RegQueryInfoKeyW(Key(key), NULL, NULL, NULL, subKeys, subKeyChars, NULL, values, valueNameChars, valueBytes, securityBytes,
                          lastWrite);
}

LONG WINAPI SetValue(HANDLE key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size, HANDLE) {
  return RegSetValueExW(Key(key), name, 0, type, data, size);
}

LONG WINAPI DeleteValue(HANDLE key, LPCWSTR name, HANDLE) { return RegDeleteValueW(Key(key), name); }

LONG WINAPI EnumValue(HANDLE key, DWORD index, LPWSTR name, PDWORD nameChars, PDWORD type, PBYTE data, PDWORD size, HANDLE) {
  return RegEnumValueW(Key(key), index, name, nameChars, NULL, type, data, size);
}

LONG WINAPI QueryValue(HANDLE key, LPCWSTR name, PDWORD type, PBYTE data, PDWORD size, HANDLE) {
  return RegQueryValueExW(Key(key), name, NULL, type, data, size);
}

// The initialiser is positional, so the callbacks must stay in MONITORREG's field order after
// cbSize.
MONITORREG g_registry = {
    sizeof(MONITORREG), CreateKey, OpenKey, CloseKey, DeleteKey, EnumKey, QueryInfoKey, SetValue, DeleteValue, EnumValue, QueryValue,
};

}  // namespace

// hSpooler is this process's pseudo-handle. bLocal TRUE with a NULL server name describes a local
// spooler. The caller keeps ownership of root, which must stay open while the monitor uses it.
MONITORINIT MonitorInitMake(HKEY root) {
  MONITORINIT init = {};
  init.cbSize = sizeof init;
  init.hSpooler = GetCurrentProcess();
  init.hckRegistryRoot = reinterpret_cast<HKEYMONITOR>(root);
  init.pMonitorReg = &g_registry;
  init.bLocal = TRUE;
  init.pszServerName = NULL;
  return init;
}

}  // namespace kelo::wincheck
