// Code page conversions. The system code page (CP_ACP and its aliases) is UTF-8 unless a
// machine's control chose one of the Windows pages the stand-in converts (text/code_page.h).
#include <climits>
#include <cstring>
#include <string>

#include "kelo_platform.h"
#include "text/code_page.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/strings.h"

using namespace kelo::platform;

namespace {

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

KELO_IMPORT int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                                           int cchWideChar) {
  const UINT codePage = CodePageResolve(CodePage);
  const bool utf8 = CodePage == CP_UTF8;  // named, not reached through CP_ACP: its stricter contract
  if (!CodePageIsKnown(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const DWORD allowed = utf8 ? MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
  if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
  const std::string_view input(lpMultiByteStr, cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte));
  bool wellFormed = true;
  const std::u16string wide = CodePageToUtf16(codePage, input, &wellFormed);
  if ((dwFlags & MB_ERR_INVALID_CHARS) && !wellFormed) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return Deliver(wide, lpWideCharStr, cchWideChar);
}

KELO_IMPORT int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                                           int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  const UINT codePage = CodePageResolve(CodePage);
  const bool utf8 = CodePage == CP_UTF8;  // named, not reached through CP_ACP: its stricter contract
  if (!CodePageIsKnown(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // UTF-8 maps every character, so Windows refuses a default character for it.
  if (utf8 && (lpDefaultChar || lpUsedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_ERR_INVALID_CHARS | WC_NO_BEST_FIT_CHARS;
  if (dwFlags & ~allowed) return Fail(ERROR_INVALID_FLAGS);
  const std::u16string_view input(lpWideCharStr, cchWideChar == -1 ? Utf16Length(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar));
  if ((dwFlags & WC_ERR_INVALID_CHARS) && !Utf16IsWellFormed(input)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  bool usedDefault = false;
  const std::string narrow = CodePageFromUtf16(codePage, input, lpDefaultChar ? *lpDefaultChar : '?', &usedDefault);
  if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  return Deliver(narrow, lpMultiByteStr, cbMultiByte);
}

KELO_IMPORT UINT WINAPI GetACP(void) { return CodePageAnsi(); }

KELO_IMPORT BOOL WINAPI KeloPlatformSetAnsiCodePage(UINT codePage) { return CodePageSetAnsi(codePage) ? TRUE : FALSE; }

}  // extern "C"
