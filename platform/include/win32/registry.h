// The registry subset, kept in a file under the stand-in's root and shared by processes.
#pragma once

#include "win32/base.h"
#include "win32/time.h"

// The predefined roots are fixed numbers with bit 31 set, not allocated handles. Casting through
// ULONG_PTR zero-extends them, so on x64 HKEY_CURRENT_USER is exactly 0x80000001.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003)))

// These are the type codes for value data. REG_DWORD data is 4 bytes and REG_QWORD data is 8.
// REG_MULTI_SZ holds terminated strings followed by an empty one.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_OPTION_VOLATILE 0x00000001
// RegCreateKeyEx writes one of these two values through lpdwDisposition to say whether it made the
// key or found an existing one.
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

typedef DWORD REGSAM;
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
// KEY_READ is READ_CONTROL 0x20000 plus query 0x1, enumerate 0x8 and notify 0x10, which gives
// 0x20019. KEY_WRITE is 0x20000 plus set 0x2 and create 0x4, which gives 0x20006.
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
// This is STANDARD_RIGHTS_REQUIRED 0xF0000 with all six low rights bits 0x3F set.
#define KEY_ALL_ACCESS 0xF003F

// The 64-bit count is split into two DWORDs, so the structure keeps 4-byte alignment. The full
// value is (dwHighDateTime << 32) | dwLowDateTime.
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

// Each registry call returns its error code directly as an LSTATUS, with zero meaning success.
KELO_IMPORT LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
KELO_IMPORT LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
KELO_IMPORT LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                                           const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
KELO_IMPORT LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                                           const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
// dwIndex counts up from 0 until the call reports no more items. lpcchName is a character count
// passed in as the buffer size and set on return to the name's length.
KELO_IMPORT LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                                         LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
KELO_IMPORT LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                                         LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
// lpcbData is a byte count, both in and out. With lpData null the call only reports the size
// needed.
KELO_IMPORT LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                            LPDWORD lpcbData);
KELO_IMPORT LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                            LPDWORD lpcbData);
KELO_IMPORT LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
KELO_IMPORT LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
KELO_IMPORT LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
KELO_IMPORT LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
KELO_IMPORT LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
KELO_IMPORT LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Handles opened or created by the calls above are released with this call.
KELO_IMPORT LSTATUS WINAPI RegCloseKey(HKEY hKey);

#ifdef UNICODE
#  define RegOpenKeyEx RegOpenKeyExW
#  define RegCreateKeyEx RegCreateKeyExW
#  define RegEnumKeyEx RegEnumKeyExW
#  define RegQueryValueEx RegQueryValueExW
#  define RegSetValueEx RegSetValueExW
#  define RegDeleteKey RegDeleteKeyW
#  define RegDeleteValue RegDeleteValueW
#else
#  define RegOpenKeyEx RegOpenKeyExA
#  define RegCreateKeyEx RegCreateKeyExA
#  define RegEnumKeyEx RegEnumKeyExA
#  define RegQueryValueEx RegQueryValueExA
#  define RegSetValueEx RegSetValueExA
#  define RegDeleteKey RegDeleteKeyA
#  define RegDeleteValue RegDeleteValueA
#endif
