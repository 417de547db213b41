/*
 * Parses a compiled resource file into entries, each holding a type, a name, a language and a view
 * of its data bytes. It also compares resource names. ResParse walks the headers in file order.
 * For each header it checks both sizes against the bytes that remain, and reads the type and name
 * with a Reader that cannot pass the header's end. It then takes the language from the fixed tail
 * after DWORD alignment and steps to the next aligned header. Entries point into the input span,
 * so those bytes must outlive them.
 */
#include "resources/res_format.h"

#include <cstring>

namespace kelo::platform {
namespace {

// Tail layout in bytes: DataVersion 4, MemoryFlags 2, LanguageId 2, Version 4, Characteristics 4,
// which puts the language at offset 6.
constexpr size_t kFixedTail = 16;  // DataVersion, MemoryFlags, LanguageId, Version, Characteristics

// Rounds up to a multiple of 4, for example 13 becomes 16 and 16 stays 16.
size_t AlignDword(size_t offset) { return (offset + 3) & ~size_t{3}; }

// Reads little-endian words between at_ and end_, where the caller keeps end_ within bytes. A read
// that would pass end_ fails and leaves at_ unchanged.
class Reader {
 public:
  Reader(std::span<const BYTE> bytes, size_t begin, size_t end) : bytes_(bytes), at_(begin), end_(end) {}

  bool Word(WORD& value) {
    // at_ only advances after this check, so it never exceeds end_ and the subtraction cannot
    // wrap.
    if (end_ - at_ < 2) return false;
    std::memcpy(&value, bytes_.data() + at_, 2);
    at_ += 2;
    return true;
  }

  // An ordinal (0xFFFF then the number) or a NUL-terminated UTF-16 string.
  bool Name(ResName& name) {
    WORD first = 0;
    if (!Word(first)) return false;
    if (first == 0xFFFF) {
      // The name becomes an ordinal before its number is read into it; a header that ends right
      // after 0xFFFF fails.
      name = ResName::Ordinal(0);
      return Word(name.ordinal);
    }
    std::u16string text;
    // Each unit is stored and then the next is read, so the terminating NUL is never stored; a
    // string with no NUL before the header's end fails.
    for (WORD unit = first; unit != 0;) {
      text.push_back(static_cast<char16_t>(unit));
      if (!Word(unit)) return false;
    }
    if (text.empty()) return false;  // an empty string names nothing
    name = ResName::Text(std::move(text));
    return true;
  }

  size_t At() const { return at_; }

 private:
  std::span<const BYTE> bytes_;
  size_t at_;
  size_t end_;
};

// Does no bounds check; the caller has already made sure 4 bytes remain at that offset.
DWORD ReadDword(std::span<const BYTE> bytes, size_t at) {
  DWORD value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Only a to z are folded, so letters outside ASCII compare exactly.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

bool ResNameEquals(const ResName& a, const ResName& b) {
  // An ordinal never equals a string, whatever the text spells.
  if (a.IsOrdinal() != b.IsOrdinal()) return false;
  if (a.IsOrdinal()) return a.ordinal == b.ordinal;
  if (a.text.size() != b.text.size()) return false;
  for (size_t i = 0; i < a.text.size(); ++i) {
    if (AsciiUpper(a.text[i]) != AsciiUpper(b.text[i])) return false;
  }
  return true;
}

std::optional<std::vector<ResEntry>> ResParse(std::span<const BYTE> bytes) {
  std::vector<ResEntry> entries;
  size_t offset = 0;
  while (offset < bytes.size()) {
    if (bytes.size() - offset < 8) return std::nullopt;
    const DWORD dataSize = ReadDword(bytes, offset);
    const DWORD headerSize = ReadDword(bytes, offset + 4);
    const size_t room = bytes.size() - offset;
    // The minimum header is 32 bytes: 8 for the two sizes, 4 each for the shortest ordinal type
    // and name, and the 16-byte tail. headerSize is checked against room first, so room -
    // headerSize cannot wrap.
    if (headerSize < 8 + 4 + 4 + kFixedTail || headerSize > room || dataSize > room - headerSize) return std::nullopt;
    const size_t headerEnd = offset + headerSize;

    ResEntry entry;
    Reader reader(bytes, offset + 8, headerEnd);
    if (!reader.Name(entry.type) || !reader.Name(entry.name)) return std::nullopt;
    // For example, a name ending at offset 30 puts the tail at 32.
    const size_t tail = AlignDword(reader.At());
    if (tail > headerEnd || headerEnd - tail < kFixedTail) return std::nullopt;
    std::memcpy(&entry.language, bytes.data() + tail + 6, 2);
    entry.data = bytes.subspan(headerEnd, dataSize);

    // The file opens with an empty resource of type 0 that only marks the format.
    const bool marker = dataSize == 0 && entry.type.IsOrdinal() && entry.type.ordinal == 0;
    if (!marker) entries.push_back(std::move(entry));
    // For example, headerEnd 32 and dataSize 5 give 37, rounded to 40. Rounding happens only while
    // bytes remain, so unpadded data at the file's end still ends the loop exactly.
    offset = headerEnd + dataSize;
    if (offset < bytes.size()) offset = AlignDword(offset);
  }
  return entries;
}

}  // namespace kelo::platform
