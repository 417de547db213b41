/*
 * Converts between UTF-8, UTF-16 and code points: DecodeUtf8 reads one UTF-8 sequence as a code
 * point, and AppendUtf8 or AppendUtf16 writes one back, so each conversion is a loop of decode
 * then append. Ill-formed input becomes U+FFFD where it was found. Case folding and the
 * well-formedness checks work one unit at a time.
 */
#include "text/utf.h"

namespace kelo::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes one code point in 1 to 4 bytes, so U+00E9 becomes C3 A9; the only caller passes values no
// higher than U+10FFFF.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A code point above U+FFFF becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
// D83D DE00.
void AppendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  }
}

// Decodes one UTF-8 sequence at text[i], advancing i; rejects overlong forms and surrogates.
// valid, when given, is cleared for a sequence that was replaced.
char32_t DecodeUtf8(std::string_view text, size_t& i, bool* valid = nullptr) {
  // Precondition: i is inside the text.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  const auto reject = [valid] {
    if (valid) *valid = false;
    return kReplacement;
  };
  int extra;
  char32_t code;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, minimum = 0x10000;
  } else {
    return reject();
  }
  for (int k = 0; k < extra; ++k) {
    // A byte that is not a continuation is left unconsumed, so after "\xC3A" the A is decoded next
    // and only one U+FFFD is produced.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return reject();
    code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  // Overlong forms fail the minimum: C0 80 decodes to 0, below 0x80, and is replaced.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return reject();
  return code;
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Each byte yields at most one UTF-16 unit (a 4-byte sequence gives two), so this reserve is
  // always enough.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) AppendUtf16(out, DecodeUtf8(text, i));
  return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = kReplacement;
    }
    AppendUtf8(out, unit);
  }
  return out;
}

size_t Utf16Length(const char16_t* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

char16_t Utf16FoldCase(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit; }

bool Utf16EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Utf16FoldCase(a[i]) != Utf16FoldCase(b[i])) return false;
  }
  return true;
}

char16_t Utf16FoldLetterCase(char16_t unit) {
  const auto shift = [unit](int by) { return static_cast<char16_t>(unit + by); };
  if (unit < 0x80) return Utf16FoldCase(unit);
  // Latin-1 capitals from 0xC0 to 0xDE, skipping the multiplication sign at 0xD7.
  if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) return shift(0x20);
  if (unit >= 0x100 && unit <= 0x17F) {
    // Pairs of capital and small letter; the run from U+0139 and from U+0179 starts odd.
    const bool oddRun = (unit >= 0x139 && unit <= 0x148) || (unit >= 0x179 && unit <= 0x17E);
    const bool unpaired = unit == 0x130 || unit == 0x131 || unit == 0x138 || unit == 0x149 || unit == 0x17F;
    if (unit == 0x178) return 0xFF;
    // In the first run even code points are capitals and in the odd runs odd ones are; a capital
    // moves up one to its small letter, so U+0100 becomes U+0101 and U+0139 becomes U+013A.
    if (!unpaired && (unit % 2 == 1) == oddRun) return shift(1);
    return unit;
  }
  if (unit >= 0x391 && unit <= 0x3A9 && unit != 0x3A2) return shift(0x20);
  if (unit == 0x386) return 0x3AC;
  if (unit >= 0x388 && unit <= 0x38A) return shift(0x25);
  if (unit == 0x38C) return 0x3CC;
  if (unit == 0x38E || unit == 0x38F) return shift(0x3F);
  // Cyrillic capitals U+0400 to U+040F pair with small letters 0x50 above; U+0410 to U+042F pair
  // 0x20 above.
  if (unit >= 0x400 && unit <= 0x40F) return shift(0x50);
  if (unit >= 0x410 && unit <= 0x42F) return shift(0x20);
  return unit;
}

bool Utf8IsWellFormed(std::string_view text) {
  bool valid = true;
  // Stops at the first replaced sequence.
  for (size_t i = 0; i < text.size() && valid;) DecodeUtf8(text, i, &valid);
  return valid;
}

bool Utf16IsWellFormed(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace kelo::platform
