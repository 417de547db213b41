// Code page conversions. The system code page of the stand-in is UTF-8, so CP_ACP and its
// aliases convert exactly as CP_UTF8 does.
#include <climits>
#include <cstring>
#include <string>

#include "text/utf.h"
#include "win32/errors.h"
#include "win32/strings.h"

using namespace kelo::platform;

namespace {

bool IsSystemCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP; }

// Delivers a converted text by the size-query protocol: no room asked for gives the size,
// too little room gives 0 and ERROR_INSUFFICIENT_BUFFER.
template <typename Text>
int Deliver(const Text& text, typename Text::value_type* destination, int capacity) {
  if (text.size() > INT_MAX || (capacity != 0 && text.size() > static_cast<size_t>(capacity))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (capacity != 0) std::memcpy(destination, text.data(), text.size() * sizeof(typename Text::value_type));
  return static_cast<int>(text.size());
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

extern "C" {

KELO_IMPORT int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar) {
  const bool utf8 = CodePage == CP_UTF8;
  if (!utf8 && !IsSystemCodePage(CodePage)) return Fail(ERROR_INVALID_PARAMETER);
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const DWORD allowed = utf8 ? MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
  if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
  const std::string_view input(lpMultiByteStr, cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte));
  if ((dwFlags & MB_ERR_INVALID_CHARS) && !Utf8IsWellFormed(input)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return Deliver(Utf16FromUtf8(input), lpWideCharStr, cchWideChar);
}

KELO_IMPORT int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  const bool utf8 = CodePage == CP_UTF8;
  if (!utf8 && !IsSystemCodePage(CodePage)) return Fail(ERROR_INVALID_PARAMETER);
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // UTF-8 maps every character, so Windows refuses a default character for it.
  if (utf8 && (lpDefaultChar || lpUsedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_ERR_INVALID_CHARS | WC_NO_BEST_FIT_CHARS;
  if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
  const std::u16string_view input(lpWideCharStr, cchWideChar == -1 ? Utf16Length(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar));
  const bool wellFormed = Utf16IsWellFormed(input);
  if ((dwFlags & WC_ERR_INVALID_CHARS) && !wellFormed) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  if (lpUsedDefaultChar) *lpUsedDefaultChar = wellFormed ? FALSE : TRUE;
  return Deliver(Utf8FromUtf16(input), lpMultiByteStr, cbMultiByte);
}

}  // extern "C"
