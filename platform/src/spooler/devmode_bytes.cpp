/*
 * Converts device mode records between caller memory, checked byte vectors and the 8-bit layout.
 * DevModeCopy and DevModeWiden read a record through a pointer and trust its dmSize and
 * dmDriverExtra fields to say how many bytes to take, within fixed bounds. DevModeIsWhole checks
 * that a vector's length matches those same fields. DevModeNarrow and DevModeWiden move the record
 * block by block, so only the two names change width, while the fixed fields and the driver's
 * private bytes are copied unchanged and dmSize is adjusted by the width difference.
 */
#include "spooler/devmode_bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "text/utf.h"

namespace kelo::platform {
namespace {

// A device mode that carries at least the form name, as every printer driver's does.
constexpr size_t kMinDevModeSize = offsetof(DEVMODEW, dmLogPixels);
constexpr size_t kMaxDevModeBytes = 64 * 1024;
// The number of bytes the wide layout gains over the 8-bit one; only the two fixed-length names
// differ in width between the layouts.
constexpr size_t kNarrowing = sizeof(DEVMODEW) - sizeof(DEVMODEA);

WORD WordAt(const uint8_t* bytes, size_t offset) {
  WORD value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// A name of `units` UTF-16 units, NUL-padded, as at most units - 1 bytes of UTF-8 and a NUL pad.
void NameNarrow(const uint8_t* wide, size_t units, uint8_t* narrow) {
  std::u16string name(units, u'\0');
  std::memcpy(name.data(), wide, units * 2);
  name.resize(std::find(name.begin(), name.end(), u'\0') - name.begin());
  std::string text = Utf8FromUtf16(name);
  // At most units - 1 bytes are kept, so at least one NUL pad remains. keep indexes the first byte
  // dropped, and if that byte is a UTF-8 continuation byte the cut would split a character, so the
  // loop below backs up. Example: with units 32 and a two-byte character at bytes 30 and 31, keep
  // goes from 31 to 30, and 30 bytes are kept.
  size_t keep = std::min(text.size(), units - 1);
  while (keep > 0 && keep < text.size() && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;  // whole characters
  std::memset(narrow, 0, units);
  std::memcpy(narrow, text.data(), keep);
}

// A NUL-padded 8-bit name of `units` bytes as UTF-16 units, NUL-padded, the last always NUL.
void NameWiden(const uint8_t* narrow, size_t units, uint8_t* wide) {
  const auto* text = reinterpret_cast<const char*>(narrow);
  std::u16string name = Utf16FromUtf8(std::string(text, std::find(text, text + units, '\0')));
  // Truncates or NUL-pads to units - 1, so together with the pushed NUL exactly units units are
  // copied.
  name.resize(units - 1);
  name.push_back(u'\0');
  std::memcpy(wide, name.data(), units * 2);
}

}  // namespace

std::optional<std::vector<uint8_t>> DevModeCopy(const DEVMODEW* devMode) {
  if (!devMode) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uint8_t*>(devMode);
  const size_t size = WordAt(bytes, offsetof(DEVMODEW, dmSize));
  const size_t total = size + WordAt(bytes, offsetof(DEVMODEW, dmDriverExtra));
  if (size < kMinDevModeSize || total > kMaxDevModeBytes) return std::nullopt;
  // Reads total bytes from the caller's memory, so that memory must hold as many bytes as the
  // record's own fields claim.
  return std::vector<uint8_t>(bytes, bytes + total);
}

bool DevModeIsWhole(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kMinDevModeSize || bytes.size() > kMaxDevModeBytes) return false;
  const size_t size = WordAt(bytes.data(), offsetof(DEVMODEW, dmSize));
  // Example: dmSize 220 and dmDriverExtra 16 make a vector of exactly 236 bytes whole; a vector of
  // 235 or 237 bytes is not.
  return size >= kMinDevModeSize && size + WordAt(bytes.data(), offsetof(DEVMODEW, dmDriverExtra)) == bytes.size();
}

std::vector<uint8_t> DevModeNarrow(const std::vector<uint8_t>& wide) {
  if (wide.size() < kMinDevModeSize) return {};
  std::vector<uint8_t> narrow(wide.size() - kNarrowing);
  NameNarrow(wide.data(), CCHDEVICENAME, narrow.data());
  std::memcpy(narrow.data() + offsetof(DEVMODEA, dmSpecVersion), wide.data() + offsetof(DEVMODEW, dmSpecVersion),
              offsetof(DEVMODEW, dmFormName) - offsetof(DEVMODEW, dmSpecVersion));
  NameNarrow(wide.data() + offsetof(DEVMODEW, dmFormName), CCHFORMNAME, narrow.data() + offsetof(DEVMODEA, dmFormName));
  std::memcpy(narrow.data() + offsetof(DEVMODEA, dmLogPixels), wide.data() + offsetof(DEVMODEW, dmLogPixels),
              wide.size() - offsetof(DEVMODEW, dmLogPixels));
  // dmSize came across in the fixed block with its wide value, so it is rewritten here, while
  // dmDriverExtra stays as copied. Example: 220 becomes 156.
  const WORD size = static_cast<WORD>(WordAt(wide.data(), offsetof(DEVMODEW, dmSize)) - kNarrowing);
  std::memcpy(narrow.data() + offsetof(DEVMODEA, dmSize), &size, sizeof size);
  return narrow;
}

std::optional<std::vector<uint8_t>> DevModeWiden(const DEVMODEA* narrow) {
  if (!narrow) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uint8_t*>(narrow);
  const size_t size = WordAt(bytes, offsetof(DEVMODEA, dmSize));
  const size_t total = size + WordAt(bytes, offsetof(DEVMODEA, dmDriverExtra));
  if (size < kMinDevModeSize - kNarrowing || total + kNarrowing > kMaxDevModeBytes) return std::nullopt;
  std::vector<uint8_t> wide(total + kNarrowing);
  NameWiden(bytes, CCHDEVICENAME, wide.data());
  std::memcpy(wide.data() + offsetof(DEVMODEW, dmSpecVersion), bytes + offsetof(DEVMODEA, dmSpecVersion),
              offsetof(DEVMODEA, dmFormName) - offsetof(DEVMODEA, dmSpecVersion));
  NameWiden(bytes + offsetof(DEVMODEA, dmFormName), CCHFORMNAME, wide.data() + offsetof(DEVMODEW, dmFormName));
  std::memcpy(wide.data() + offsetof(DEVMODEW, dmLogPixels), bytes + offsetof(DEVMODEA, dmLogPixels),
              total - offsetof(DEVMODEA, dmLogPixels));
  const WORD wideSize = static_cast<WORD>(size + kNarrowing);
  std::memcpy(wide.data() + offsetof(DEVMODEW, dmSize), &wideSize, sizeof wideSize);
  return wide;
}

}  // namespace kelo::platform
