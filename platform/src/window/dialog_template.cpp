/*
 * Parses a dialog template held in memory into a DialogTemplate and its DialogItems, and derives
 * dialog base units from its font. Reader walks the bytes in order with bounds checks and a
 * failure flag that stays set, so the parser reads field after field and checks ok() only after
 * the header and each item. The extended format is recognised by its version 1 and 0xFFFF
 * signature; otherwise the reader restarts and reads the classic layout. Each item starts on a
 * four-byte boundary.
 */
#include "window/dialog_template.h"

#include <cstdint>
#include <cstring>

namespace kelo::platform::window {
namespace {

// Reads the template's little-endian fields within its size.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }

  template <typename T>
  T Read() {
    T value{};
    // Comparing the remaining size avoids overflow since offset_ never passes size_; after any
    // failure every read gives a zero value.
    if (!ok_ || size_ - offset_ < sizeof(T)) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, data_ + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }

  std::u16string ReadString() {
    std::u16string text;
    for (;;) {
      const char16_t unit = Read<char16_t>();
      // Stops at the terminator, or at the end of the data with the failure flag set.
      if (!ok_ || unit == 0) return text;
      text.push_back(unit);
    }
  }

  // A string or, after 0xFFFF, a 16-bit ordinal.
  std::u16string ReadStringOrOrdinal(WORD* ordinal) {
    *ordinal = 0;
    const size_t start = offset_;
    const WORD first = Read<WORD>();
    if (!ok_ || first == 0) return {};
    if (first == 0xFFFF) {
      *ordinal = Read<WORD>();
      return {};
    }
    // Neither zero nor 0xFFFF: the unit was the first character, so the reader rewinds and reads
    // the whole string.
    offset_ = start;
    return ReadString();
  }

  void Skip(size_t count) {
    if (!ok_ || size_ - offset_ < count) {
      ok_ = false;
      return;
    }
    offset_ += count;
  }

  // Example: at offset 18 it skips 2 bytes; at offset 20 it skips none.
  void AlignToDword() { Skip((4 - offset_ % 4) % 4); }

 private:
  const BYTE* data_;
  size_t size_;
  size_t offset_ = 0;
  bool ok_ = true;
};

// The predefined control classes that templates name by number.
std::u16string ClassOfOrdinal(WORD ordinal) {
  switch (ordinal) {
    case 0x0080: return u"Button";
    case 0x0081: return u"Edit";
    case 0x0082: return u"Static";
    case 0x0083: return u"ListBox";
    case 0x0084: return u"ScrollBar";
    case 0x0085: return u"ComboBox";
    default: return {};
  }
}

bool ReadItem(Reader& reader, bool extended, DialogItem& item) {
  reader.AlignToDword();
  if (extended) {
    item.helpId = reader.Read<DWORD>();
    item.exStyle = reader.Read<DWORD>();
    item.style = reader.Read<DWORD>();
  } else {
    item.style = reader.Read<DWORD>();
    item.exStyle = reader.Read<DWORD>();
  }
  item.x = reader.Read<short>();
  item.y = reader.Read<short>();
  item.cx = reader.Read<short>();
  item.cy = reader.Read<short>();
  // The extended format has a 32-bit id.
  item.id = extended ? reader.Read<DWORD>() : reader.Read<WORD>();
  WORD classOrdinal;
  item.className = reader.ReadStringOrOrdinal(&classOrdinal);
  // An unknown class ordinal leaves the name empty, which rejects the item below.
  if (classOrdinal) item.className = ClassOfOrdinal(classOrdinal);
  item.text = reader.ReadStringOrOrdinal(&item.textOrdinal);
  const WORD extra = reader.Read<WORD>();
  // The creation data is a byte count followed by that many bytes.
  for (WORD i = 0; i < extra && reader.ok(); ++i) item.creationData.push_back(reader.Read<BYTE>());
  return reader.ok() && !item.className.empty();
}

}  // namespace

std::optional<DialogTemplate> DialogTemplateParse(const void* data, size_t size) {
  if (!data) return std::nullopt;
  const auto* bytes = static_cast<const BYTE*>(data);
  Reader reader(bytes, size);
  DialogTemplate result;
  WORD count;
  const WORD version = reader.Read<WORD>();
  const WORD signature = reader.Read<WORD>();
  if (version == 1 && signature == 0xFFFF) {
    result.extended = true;
    result.helpId = reader.Read<DWORD>();
    result.exStyle = reader.Read<DWORD>();
    result.style = reader.Read<DWORD>();
  } else {
    // Not extended: the two words just read were the style, so reading starts over.
    reader = Reader(bytes, size);
    result.style = reader.Read<DWORD>();
    result.exStyle = reader.Read<DWORD>();
  }
  count = reader.Read<WORD>();
  result.x = reader.Read<short>();
  result.y = reader.Read<short>();
  result.cx = reader.Read<short>();
  result.cy = reader.Read<short>();
  WORD ordinal;
  reader.ReadStringOrOrdinal(&ordinal);  // the menu: dialogs of the headless system have none
  result.className = reader.ReadStringOrOrdinal(&ordinal);
  // A class given by ordinal is dropped, leaving the empty name of the dialog class.
  if (ordinal) result.className.clear();
  result.title = reader.ReadStringOrOrdinal(&ordinal);
  if (result.style & DS_SETFONT) {
    result.hasFont = true;
    result.pointSize = reader.Read<WORD>();
    if (result.extended) {
      result.weight = reader.Read<WORD>();
      result.italic = reader.Read<BYTE>();
      result.charset = reader.Read<BYTE>();
    }
    result.fontName = reader.ReadString();
  }
  if (!reader.ok()) return std::nullopt;
  for (WORD i = 0; i < count; ++i) {
    DialogItem item;
    if (!ReadItem(reader, result.extended, item)) return std::nullopt;
    result.items.push_back(std::move(item));
  }
  return result;
}

DialogUnits DialogUnitsOf(const DialogTemplate& dialogTemplate) {
  if (!dialogTemplate.hasFont || dialogTemplate.pointSize == 0) return {8, 16};
  const int points = dialogTemplate.pointSize == 0x7FFF ? 8 : dialogTemplate.pointSize;  // 0x7FFF: the message box font
  // Rounded to nearest: 12 points give (72 + 4) / 8 = 9 by (156 + 4) / 8 = 20.
  return {(6 * points + 4) / 8, (13 * points + 4) / 8};
}

}  // namespace kelo::platform::window
