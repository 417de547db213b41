// The exported LoadString calls.
#include <algorithm>
#include <cstring>

#include "resources/string_table.h"
#include "text/utf.h"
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
  const auto text = StringTableFind(hInstance, uID);
  const std::string narrow = text ? Utf8FromUtf16(*text) : std::string();
  size_t copied = std::min(narrow.size(), static_cast<size_t>(cchBufferMax) - 1);
  while (copied > 0 && copied < narrow.size() && (static_cast<unsigned char>(narrow[copied]) & 0xC0) == 0x80) --copied;  // whole characters only
  narrow.copy(lpBuffer, copied);
  lpBuffer[copied] = 0;
  return static_cast<int>(copied);
}

}  // extern "C"
