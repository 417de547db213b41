// The exported ini calls. A file name without a drive lives in the Windows folder, as on
// Windows; 8-bit names are UTF-8.
#include <optional>
#include <string>

#include "machine/path_map.h"
#include "profile/ini_lookup.h"
#include "profile/ini_text.h"
#include "profile/profile_number.h"
#include "text/utf.h"
#include "win32/profile.h"

using namespace kelo::platform;

namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// "C:\app.ini" and "\\server\share\app.ini" are mapped as given, and "\app.ini" becomes
// "C:\app.ini". Anything else, "sub\app.ini" included, is placed under "C:\Windows\".
std::optional<std::string> ProfileHostPath(std::u16string_view fileName) {
  const bool hasDrive = fileName.size() >= 2 && fileName[1] == u':';
  const bool isShare = fileName.size() >= 2 && IsSeparator(fileName[0]) && IsSeparator(fileName[1]);
  if (hasDrive || isShare) return PathMapToHost(fileName);
  if (!fileName.empty() && IsSeparator(fileName[0])) return PathMapToHost(u"C:" + std::u16string(fileName));
  return PathMapToHost(u"C:\\Windows\\" + std::u16string(fileName));
}

// Every failure returns the default reinterpreted as unsigned: an unmapped path, an unreadable
// file, or a missing key or section. So a default of -1 comes back as 0xFFFFFFFF.
UINT ProfileIntGet(std::u16string_view section, std::u16string_view key, INT defaultValue, std::u16string_view fileName) {
  const auto hostPath = ProfileHostPath(fileName);
  if (!hostPath) return static_cast<UINT>(defaultValue);
  const auto text = IniTextRead(*hostPath);
  if (!text) return static_cast<UINT>(defaultValue);
  const auto value = IniLookup(*text, section, key);
  // An empty value counts as missing; a value without digits reads as 0.
  if (!value || value->empty()) return static_cast<UINT>(defaultValue);
  return ProfileNumberParse(*value);
}

}  // namespace

extern "C" {

KELO_IMPORT UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  // A null section or key returns the default without opening any file. A null file name reads
  // win.ini.
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  return ProfileIntGet(Utf16FromUtf8(lpAppName), Utf16FromUtf8(lpKeyName), nDefault, lpFileName ? Utf16FromUtf8(lpFileName) : u"win.ini");
}

KELO_IMPORT UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  // Wide strings are passed through without conversion.
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  return ProfileIntGet(lpAppName, lpKeyName, nDefault, lpFileName ? lpFileName : u"win.ini");
}

}  // extern "C"
