// GetTempPath: the machine's temporary folder, as the spooler's account sees it.
#include <algorithm>
#include <string_view>

#include "win32/files.h"

namespace {

constexpr std::u16string_view kTempPath = u"C:\\Windows\\Temp\\";

// Copies the path with its NUL when it fits: returns its length without the NUL; else
// returns the size needed, NUL included, and leaves the buffer alone.
template <typename Unit>
DWORD CopyTempPath(DWORD bufferLength, Unit* buffer) {
  const auto length = static_cast<DWORD>(kTempPath.size());
  if (!buffer || bufferLength <= length) return length + 1;
  std::transform(kTempPath.begin(), kTempPath.end(), buffer, [](char16_t unit) { return static_cast<Unit>(unit); });
  buffer[length] = 0;
  return length;
}

}  // namespace

extern "C" {

KELO_IMPORT DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) { return CopyTempPath(nBufferLength, lpBuffer); }
KELO_IMPORT DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) { return CopyTempPath(nBufferLength, lpBuffer); }

}  // extern "C"
