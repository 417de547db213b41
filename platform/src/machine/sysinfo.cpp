// System folders, the system language and the process image the process reports.
#include "machine/sysinfo.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "kelo_platform.h"
#include "text/utf.h"
#include "win32/sysinfo.h"

namespace kelo::platform {
namespace {

constexpr LANGID kDefaultLangId = 0x0409;  // English (United States)

std::atomic<LANGID> langIdOverride{0};

struct ProcessImageState {
  std::mutex lock;
  std::optional<std::u16string> path;
};

ProcessImageState& ImageState() {
  static auto* state = new ProcessImageState;
  return *state;
}

// Runs while the stand-in loads, before the process has threads of its own.
bool TakeImageFromEnvironment() {
  const char* image = std::getenv(kProcessImageVariable);
  if (!image) return false;
  if (*image) ImageState().path = Utf16FromUtf8(image);
  unsetenv(kProcessImageVariable);
  return true;
}

[[maybe_unused]] const bool imageFromEnvironment = TakeImageFromEnvironment();

// $KELO_LANGID as "0x0407" or "1031"; anything else leaves the default.
LANGID LangIdFromEnvironment() {
  const char* value = std::getenv("KELO_LANGID");
  if (!value) return kDefaultLangId;
  const bool hex = value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
  const char* digits = hex ? value + 2 : value;
  const auto first = static_cast<unsigned char>(digits[0]);
  if (!(hex ? std::isxdigit(first) : std::isdigit(first))) return kDefaultLangId;  // no sign, no blanks
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(digits, &end, hex ? 16 : 10);
  if (*end != '\0' || parsed == 0 || parsed > 0xFFFF) return kDefaultLangId;
  return static_cast<LANGID>(parsed);
}

// The buffer protocol of the folder queries: the length on success, else the size needed
// including the terminator, with the buffer untouched.
template <typename Char>
UINT FolderCopy(std::basic_string_view<Char> folder, Char* buffer, UINT size) {
  if (!buffer || size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = 0;
  return static_cast<UINT>(folder.size());
}

}  // namespace

std::optional<std::u16string> ProcessImageOverride() {
  auto& state = ImageState();
  std::lock_guard guard(state.lock);
  return state.path;
}

}  // namespace kelo::platform

using namespace kelo::platform;

extern "C" {

KELO_IMPORT UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return FolderCopy(std::string_view("C:\\Windows\\System32"), lpBuffer, uSize);
}

KELO_IMPORT UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return FolderCopy(std::u16string_view(u"C:\\Windows\\System32"), lpBuffer, uSize);
}

KELO_IMPORT UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return FolderCopy(std::string_view("C:\\Windows"), lpBuffer, uSize);
}

KELO_IMPORT UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return FolderCopy(std::u16string_view(u"C:\\Windows"), lpBuffer, uSize);
}

KELO_IMPORT LANGID WINAPI GetSystemDefaultLangID(void) {
  const LANGID chosen = langIdOverride.load();
  return chosen ? chosen : LangIdFromEnvironment();
}

KELO_IMPORT void KeloPlatformSetSystemLangID(LANGID langId) { langIdOverride.store(langId); }

KELO_IMPORT void KeloPlatformSetProcessImage(const char* windowsPath) {
  auto& state = ImageState();
  std::lock_guard guard(state.lock);
  if (windowsPath && *windowsPath) state.path = Utf16FromUtf8(windowsPath);
  else state.path.reset();
}

}  // extern "C"
