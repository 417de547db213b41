/*
 * Appends one pair to the PendingFileRenameOperations multi-string under the Session Manager key.
 * It reads the current value, drops the list's final terminator, adds the new strings and writes
 * the whole value back. PendingListRead gives an empty list when the value is missing, has another
 * type or cannot be read.
 */
#include "files/pending_rename.h"

#include <string>

#include "text/utf.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace kelo::platform {
namespace {

constexpr char16_t kSessionManager[] = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char16_t kPendingValue[] = u"PendingFileRenameOperations";

// The value's strings, each with its terminator, without the list's final NUL.
std::u16string PendingListRead(HKEY key) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, kPendingValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ) return {};
  std::u16string list(size / sizeof(char16_t), u'\0');
  if (RegQueryValueExW(key, kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(list.data()), &size) != ERROR_SUCCESS) return {};
  list.resize(size / sizeof(char16_t));
  // Keep every string's terminator, drop only the list's own final one.
  if (!list.empty() && list.back() != u'\0') list += u'\0';
  // Stored "a\0b\0\0" becomes "a\0b\0"; a value of only "\0" or "\0\0" becomes empty, so the new
  // pair is not preceded by an empty string.
  if (list.size() >= 2 && list[list.size() - 2] == u'\0') list.pop_back();
  if (list.size() == 1) list.clear();
  return list;
}

}  // namespace

BOOL PendingRenameRecord(LPCWSTR existing, LPCWSTR target, bool replaceExisting) {
  if (!existing || !*existing) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  std::u16string list = PendingListRead(key);
  list += u"\\??\\";
  list.append(existing, Utf16Length(existing));
  list += u'\0';
  if (target && *target) {
    if (replaceExisting) list += u'!';
    list += u"\\??\\";
    list.append(target, Utf16Length(target));
  }
  // The first NUL ends the target string and the second ends the whole multi-string.
  list += u'\0';
  list += u'\0';
  status = RegSetValueExW(key, kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                          static_cast<DWORD>(list.size() * sizeof(char16_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  return TRUE;
}

}  // namespace kelo::platform
