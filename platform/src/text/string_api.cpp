// kernel32's string helpers. A null pointer is handled the way Windows reports the fault
// it catches: length 0, a null result, or "less than any string" in comparisons.
#include <cstring>
#include <string>

#include "text/utf.h"
#include "win32/strings.h"

using namespace kelo::platform;

namespace {

// Letters compare without regard to case first, then a small letter sorts before its
// capital: close to the user-locale order of Windows for the names the system compares.
int TextCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char16_t foldedA = Utf16FoldLetterCase(a[i]);
    const char16_t foldedB = Utf16FoldLetterCase(b[i]);
    if (foldedA != foldedB) return foldedA < foldedB ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (ignoreCase) return 0;
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return Utf16FoldLetterCase(a[i]) == a[i] ? -1 : 1;
  }
  return 0;
}

template <typename Char>
int NullCompare(const Char* a, const Char* b) {
  if (!a && !b) return 0;
  return a ? 1 : -1;
}

template <typename Char>
Char* CopyBounded(Char* destination, const Char* source, int maxLength) {
  if (!destination || !source) return nullptr;
  if (maxLength <= 0) return destination;
  int i = 0;
  for (; i < maxLength - 1 && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
  return destination;
}

}  // namespace

extern "C" {

KELO_IMPORT int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

KELO_IMPORT int WINAPI lstrlenW(LPCWSTR lpString) { return lpString ? static_cast<int>(Utf16Length(lpString)) : 0; }

KELO_IMPORT LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  std::memmove(lpString1, lpString2, (Utf16Length(lpString2) + 1) * sizeof(WCHAR));
  return lpString1;
}

KELO_IMPORT LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  return CopyBounded(lpString1, lpString2, iMaxLength);
}

KELO_IMPORT LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  return CopyBounded(lpString1, lpString2, iMaxLength);
}

KELO_IMPORT LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  lstrcpyW(lpString1 + Utf16Length(lpString1), lpString2);
  return lpString1;
}

KELO_IMPORT int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return NullCompare(lpString1, lpString2);
  return TextCompare(lpString1, lpString2, false);
}

KELO_IMPORT int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return NullCompare(lpString1, lpString2);
  return TextCompare(lpString1, lpString2, true);
}

KELO_IMPORT int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return NullCompare(lpString1, lpString2);
  return TextCompare(Utf16FromUtf8(lpString1), Utf16FromUtf8(lpString2), true);
}

}  // extern "C"
