/*
 * Turns ini file bytes into UTF-16 text. IniTextRead opens a host file, accepts it only if it is a
 * regular file, and reads at most kIniMaxSize bytes. It then hands them to IniTextDecode, which
 * picks the encoding from a leading byte-order mark. A read error gives nothing, while a larger
 * file is cut off and still decoded.
 */
#include "profile/ini_text.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "text/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

// Each pair of bytes becomes one unit, and an odd last byte is dropped by the halved size.
// Little-endian {0x41, 0x00} gives u'A'.
std::u16string Utf16FromBytes(std::span<const uint8_t> bytes, bool bigEndian) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t first = bytes[2 * i];
    const uint8_t second = bytes[2 * i + 1];
    text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return text;
}

bool StartsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

std::u16string IniTextDecode(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, {0xFF, 0xFE})) return Utf16FromBytes(bytes.subspan(2), false);
  if (StartsWith(bytes, {0xFE, 0xFF})) return Utf16FromBytes(bytes.subspan(2), true);
  // A UTF-8 mark is only skipped; the bytes after it are converted like unmarked text.
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) bytes = bytes.subspan(3);
  return Utf16FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::u16string> IniTextRead(const std::string& hostPath) {
  // Only a regular file is read, and opening never blocks (a pipe in its place, say).
  const int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  bool failed = false;
  // For a 10 MiB file, only the first 8 MiB are decoded.
  while (bytes.size() < kIniMaxSize) {
    const ssize_t got = read(fd, chunk, std::min(sizeof chunk, kIniMaxSize - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    // Zero means end of file and keeps what was read. A negative count other than EINTR discards
    // everything.
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  close(fd);
  if (failed) return std::nullopt;
  return IniTextDecode(bytes);
}

}  // namespace kelo::platform
