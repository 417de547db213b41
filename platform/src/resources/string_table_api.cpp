// The exported LoadString calls.
#include <algorithm>
#include <cstring>

#include "resources/string_table.h"
#include "text/code_page.h"
#include "win32/errors.h"
#include "win32/resources.h"

using namespace kelo::platform;

extern "C" {

KELO_IMPORT int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto text = StringTableFind(hInstance, uID);
  if (cchBufferMax == 0) {
    // The caller asked for a pointer to the string itself, stored where the buffer would be.
    const WCHAR* pointer = text ? text->data() : nullptr;
    std::memcpy(lpBuffer, &pointer, sizeof pointer);
    return text ? static_cast<int>(text->size()) : 0;
  }
  const size_t copied = text ? std::min(text->size(), static_cast<size_t>(cchBufferMax) - 1) : 0;
  if (text) text->copy(lpBuffer, copied);
  lpBuffer[copied] = 0;
  return static_cast<int>(copied);
}

KELO_IMPORT int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Converted with the system's ANSI code page, as many whole characters as fit.
  const auto text = StringTableFind(hInstance, uID);
  const size_t room = static_cast<size_t>(cchBufferMax) - 1;
  std::u16string_view wide = text ? *text : std::u16string_view();
  std::string narrow = CodePageFromUtf16(CodePageAnsi(), wide, '?');
  while (narrow.size() > room) {
    size_t keep = std::min(wide.size() - 1, wide.size() * room / narrow.size());
    if (keep > 0 && wide[keep] >= 0xDC00 && wide[keep] < 0xE000) --keep;  // never half a surrogate pair
    wide = wide.substr(0, keep);
    narrow = CodePageFromUtf16(CodePageAnsi(), wide, '?');
  }
  narrow.copy(lpBuffer, narrow.size());
  lpBuffer[narrow.size()] = 0;
  return static_cast<int>(narrow.size());
}

}  // extern "C"
