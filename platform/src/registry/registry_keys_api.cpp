// The exported key calls: open, create, enumerate, delete, close. The 8-bit variants take
// and give UTF-8, the stand-in's code page. Registry calls answer with their status and
// leave the thread's last error alone.
#include <iterator>
#include <string>
#include <vector>

#include "registry/key_handle.h"
#include "registry/registry_path.h"
#include "registry/store_file.h"
#include "registry/wide_name.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/registry.h"

using namespace kelo::platform;

namespace {

// Walks the path from the handle's key in a read transaction, and makes a handle only after it
// succeeds. *result stays null on every failure. The parent handle needs no rights, since needed
// is 0.
LSTATUS KeyOpen(HKEY parent, std::u16string_view subKey, REGSAM desired, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  if (!KeyHandleResolve(parent, ref)) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string_view> names;
  // The names are views into subKey, so they are used only within this call.
  if (LSTATUS status = RegistryPathSplit(subKey, names); status != ERROR_SUCCESS) return status;

  uint64_t openedId = 0;
  LSTATUS status = StoreTransact(StoreAccess::kRead, [&](RegistryTree& tree) {
    RegistryKey* key;
    if (LSTATUS found = KeyHandleFindKey(tree, ref, 0, key); found != ERROR_SUCCESS) return found;
    for (auto name : names) {
      key = key->FindSubkey(name);
      if (!key) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    }
    openedId = key->id;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
  // The handle is made outside the transaction from the id alone. If the key goes in between,
  // later calls on it get ERROR_KEY_DELETED.
  if (status == ERROR_SUCCESS) *result = KeyHandleOpen(openedId, desired);
  return status;
}

// Works like KeyOpen, but each missing name is created in a write transaction, so "a\b\c" can add
// three keys at once.
LSTATUS KeyCreate(HKEY parent, std::u16string_view subKey, REGSAM desired, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  if (!KeyHandleResolve(parent, ref)) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string_view> names;
  if (LSTATUS status = RegistryPathSplit(subKey, names); status != ERROR_SUCCESS) return status;

  uint64_t openedId = 0;
  bool created = false;
  LSTATUS status = StoreTransact(StoreAccess::kWrite, [&](RegistryTree& tree) {
    RegistryKey* key;
    if (LSTATUS found = KeyHandleFindKey(tree, ref, 0, key); found != ERROR_SUCCESS) return found;
    for (auto name : names) {
      RegistryKey* next = key->FindSubkey(name);
      // Overwritten for each name, so it ends up telling only whether the last key on the path was
      // new, which sets the disposition.
      created = !next;
      if (!next) next = tree.CreateSubkey(*key, name);
      if (!next) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);  // deeper than a registry goes
      key = next;
    }
    openedId = key->id;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
  if (status != ERROR_SUCCESS) return status;
  *result = KeyHandleOpen(openedId, desired);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// The name and time of the index-th subkey in enumeration order.
LSTATUS KeyEnum(HKEY key, DWORD index, std::u16string& name, uint64_t& lastWriteTime) {
  KeyRef ref;
  if (!KeyHandleResolve(key, ref)) return ERROR_INVALID_HANDLE;
  return StoreTransact(StoreAccess::kRead, [&](RegistryTree& tree) {
    RegistryKey* parent;
    // Enumerating needs KEY_ENUMERATE_SUB_KEYS on the handle, unlike opening a subkey.
    if (LSTATUS found = KeyHandleFindKey(tree, ref, KEY_ENUMERATE_SUB_KEYS, parent); found != ERROR_SUCCESS) return found;
    // Indexes run from 0, and one past the last subkey gives ERROR_NO_MORE_ITEMS. std::advance
    // walks the map step by step, so index n costs n moves.
    if (index >= parent->subkeys.size()) return static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS);
    auto subkey = parent->subkeys.begin();
    std::advance(subkey, index);
    name = subkey->second->name;
    lastWriteTime = subkey->second->lastWriteTime;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

// Copies a name with its NUL into a caller's buffer of *count characters; on success *count
// is the length without the NUL, on ERROR_MORE_DATA it is left as it was.
template <typename Char>
LSTATUS NameDeliver(std::basic_string_view<Char> name, Char* buffer, LPDWORD count) {
  // The buffer must also hold the NUL. For "Run", a count of 3 gives ERROR_MORE_DATA, while 4
  // copies "Run" plus NUL and sets the count to 3.
  if (name.size() >= *count) return ERROR_MORE_DATA;
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  *count = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// RegEnumKeyEx for either character width; keys have no class, so the class is empty.
template <typename Char>
LSTATUS KeyEnumDeliver(HKEY key, DWORD index, Char* name, LPDWORD nameCount, LPDWORD reserved, Char* className, LPDWORD classCount,
                       PFILETIME lastWriteTime) {
  // A non-null reserved pointer, or a class buffer without a count, is refused before any lookup.
  if (!name || !nameCount || reserved || (className && !classCount)) return ERROR_INVALID_PARAMETER;
  std::u16string found;
  uint64_t time = 0;
  if (LSTATUS status = KeyEnum(key, index, found, time); status != ERROR_SUCCESS) return status;
  LSTATUS status;
  if constexpr (sizeof(Char) == 1) {
    // The 8-bit variant measures the UTF-8 form, which can need more units than the UTF-16 name.
    status = NameDeliver(std::string_view(Utf8FromUtf16(found)), name, nameCount);
  } else {
    status = NameDeliver(std::u16string_view(found), name, nameCount);
  }
  if (status != ERROR_SUCCESS) return status;
  // The NUL is written only when the caller's count leaves room for it.
  if (className && *classCount > 0) className[0] = 0;
  if (classCount) *classCount = 0;
  if (lastWriteTime) {
    // The 64-bit FILETIME count is split into its low and high 32 bits.
    lastWriteTime->dwLowDateTime = static_cast<DWORD>(time);
    lastWriteTime->dwHighDateTime = static_cast<DWORD>(time >> 32);
  }
  return ERROR_SUCCESS;
}

// Deletes the key at subKey below the handle's key (the key itself for an empty path).
LSTATUS KeyDelete(HKEY parent, std::u16string_view subKey) {
  KeyRef ref;
  if (!KeyHandleResolve(parent, ref)) return ERROR_INVALID_HANDLE;
  std::vector<std::u16string_view> names;
  if (LSTATUS status = RegistryPathSplit(subKey, names); status != ERROR_SUCCESS) return status;
  return StoreTransact(StoreAccess::kWrite, [&](RegistryTree& tree) {
    RegistryKey* key;
    // Needed is 0, so any handle to a live key can delete below it.
    if (LSTATUS found = KeyHandleFindKey(tree, ref, 0, key); found != ERROR_SUCCESS) return found;
    for (auto name : names) {
      key = key->FindSubkey(name);
      if (!key) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    }
    // A root has no parent, so a root, or a key that still has subkeys, gives ERROR_ACCESS_DENIED.
    if (!key->parent || !key->subkeys.empty()) return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
    // Other handles to this key then get ERROR_KEY_DELETED, because its id leaves the tree and is
    // never given out again.
    tree.RemoveLeaf(*key);
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

}  // namespace

extern "C" {

KELO_IMPORT LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return KeyOpen(hKey, RegistryWideName(lpSubKey), samDesired, phkResult);
}

KELO_IMPORT LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return KeyOpen(hKey, RegistryWideName(lpSubKey), samDesired, phkResult);
}

// Class, options and security attributes are accepted and ignored, since keys store none of them.
KELO_IMPORT LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, const LPSECURITY_ATTRIBUTES,
                                           PHKEY phkResult, LPDWORD lpdwDisposition) {
  return KeyCreate(hKey, RegistryWideName(lpSubKey), samDesired, phkResult, lpdwDisposition);
}

KELO_IMPORT LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                                           const LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
  return KeyCreate(hKey, RegistryWideName(lpSubKey), samDesired, phkResult, lpdwDisposition);
}

KELO_IMPORT LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                                         LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  return KeyEnumDeliver(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
}

KELO_IMPORT LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                                         LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  return KeyEnumDeliver(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
}

KELO_IMPORT LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  // A null subkey is refused, while an empty string deletes the handle's own key.
  return lpSubKey ? KeyDelete(hKey, RegistryWideName(lpSubKey)) : ERROR_INVALID_PARAMETER;
}

KELO_IMPORT LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  return lpSubKey ? KeyDelete(hKey, RegistryWideName(lpSubKey)) : ERROR_INVALID_PARAMETER;
}

// Roots report success without closing anything. A handle that is not an open key gives
// ERROR_INVALID_HANDLE.
KELO_IMPORT LSTATUS WINAPI RegCloseKey(HKEY hKey) { return KeyHandleClose(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

}  // extern "C"
