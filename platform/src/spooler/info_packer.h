// The spooler's buffer protocol for the Get and Enum calls: fixed records at the start of
// the caller's buffer, the strings and records they point to after them. A fill function
// lays everything out through an InfoPacker; InfoDeliver runs it once to measure and, when
// the buffer is big enough, once more to write.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "text/utf.h"
#include "win32/base.h"
#include "win32/errors.h"

namespace kelo::platform {

class InfoPacker {
 public:
  // Measures when `buffer` is null.
  InfoPacker(LPBYTE buffer, size_t fixedSize) : buffer_(buffer), used_(fixedSize) {}

  // Copies a string with its NUL after what is laid out so far; returns where it lies, or
  // null while measuring or for no string.
  template <typename Char>
  Char* String(std::optional<std::basic_string_view<Char>> text) {
    if (!text) return nullptr;
    Char* at = static_cast<Char*>(Place(nullptr, (text->size() + 1) * sizeof(Char), alignof(Char)));
    if (at) {
      std::memcpy(at, text->data(), text->size() * sizeof(Char));
      std::memset(at + text->size(), 0, sizeof(Char));
    }
    return at;
  }

  // Copies bytes, aligned; returns where they lie, or null while measuring.
  void* Bytes(const void* data, size_t size, size_t alignment) { return Place(data, size, alignment); }

  // Writes a fixed record at its offset from the buffer's start (nothing while measuring).
  void Record(size_t offset, const void* record, size_t size) {
    if (buffer_) std::memcpy(buffer_ + offset, record, size);
  }

  size_t used() const { return used_; }

 private:
  // Alignment is counted from the buffer's start, which the caller aligns for the records
  // anyway, so that measuring and writing lay out the same bytes.
  void* Place(const void* data, size_t size, size_t alignment) {
    used_ = (used_ + alignment - 1) / alignment * alignment;
    if (!buffer_) {
      used_ += size;
      return nullptr;
    }
    LPBYTE at = buffer_ + used_;
    if (data) std::memcpy(at, data, size);
    used_ += size;
    return at;
  }

  LPBYTE buffer_;
  size_t used_;
};

// Runs fill(InfoPacker&) to measure, reports the size in *needed and, if it fits in the
// buffer, runs it again to write. Returns ERROR_SUCCESS or ERROR_INSUFFICIENT_BUFFER.
template <typename Fill>
DWORD InfoDeliver(LPBYTE buffer, DWORD size, LPDWORD needed, size_t fixedSize, Fill&& fill) {
  InfoPacker measure(nullptr, fixedSize);
  fill(measure);
  const size_t total = measure.used();
  if (total > 0xFFFFFFFFu) {
    *needed = 0xFFFFFFFFu;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  *needed = static_cast<DWORD>(total);
  if (total == 0) return ERROR_SUCCESS;  // nothing to give, in no buffer at all
  if (!buffer || size < total) return ERROR_INSUFFICIENT_BUFFER;
  InfoPacker write(buffer, fixedSize);
  fill(write);
  return ERROR_SUCCESS;
}

// The text of a stored string in the character width of the call: UTF-16 for the wide
// calls, UTF-8 (the stand-in's 8-bit code page) for the 8-bit ones.
template <typename Char>
std::basic_string<Char> InfoText(std::u16string_view text) {
  if constexpr (sizeof(Char) == 1) {
    return Utf8FromUtf16(text);
  } else {
    return std::u16string(text);
  }
}

}  // namespace kelo::platform
