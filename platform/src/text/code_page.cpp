/*
 * Converts between UTF-16 and the code pages it knows: UTF-8 through the text helpers, and four
 * others through iconv. It keeps one process-wide ANSI page, to which CP_ACP, CP_OEMCP and
 * CP_THREAD_ACP resolve. Each conversion opens its own iconv descriptor for the call. Input that
 * cannot be converted is stepped past rather than failing the call: a replacement or fallback
 * character is written in its place and the caller's flag is set.
 */
#include "text/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "text/utf.h"
#include "win32/strings.h"

namespace kelo::platform {
namespace {

// Starts as UTF-8 and changes only through CodePageSetAnsi, which accepts known pages alone.
std::atomic<UINT> ansiCodePage{CP_UTF8};

const char* IconvName(UINT codePage) {
  switch (codePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 1252: return "CP1252";
    default: return nullptr;
  }
}

// One conversion descriptor for the length of a call: iconv descriptors are not shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(descriptor_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of `in` as it can into `out`; the errno of the stop, or 0 when all went.
  int Convert(const char*& in, size_t& inLeft, std::string& out) {
    // Converts into 256 output bytes at a time; E2BIG only means the buffer filled, so its bytes
    // are kept and the loop goes on, while any other stop returns with `in` left at the offending
    // input.
    while (inLeft > 0) {
      char buffer[256];
      char* cursor = buffer;
      size_t room = sizeof buffer;
      const size_t result = iconv(descriptor_, const_cast<char**>(&in), &inLeft, &cursor, &room);
      out.append(buffer, static_cast<size_t>(cursor - buffer));
      if (result == static_cast<size_t>(-1) && errno != E2BIG) return errno;
    }
    return 0;
  }

 private:
  iconv_t descriptor_;
};

}  // namespace

bool CodePageIsKnown(UINT codePage) { return codePage == CP_UTF8 || IconvName(codePage) != nullptr; }

UINT CodePageAnsi() { return ansiCodePage.load(); }

bool CodePageSetAnsi(UINT codePage) {
  // Zero selects UTF-8, so the page can always be reset.
  if (codePage == 0) codePage = CP_UTF8;
  if (!CodePageIsKnown(codePage)) return false;
  ansiCodePage.store(codePage);
  return true;
}

UINT CodePageResolve(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP ? CodePageAnsi() : codePage;
}

std::u16string CodePageToUtf16(UINT codePage, std::string_view text, bool* wellFormed) {
  if (wellFormed) *wellFormed = true;
  if (codePage == CP_UTF8) {
    if (wellFormed) *wellFormed = Utf8IsWellFormed(text);
    return Utf16FromUtf8(text);
  }
  Converter converter("UTF-16LE", IconvName(codePage));
  std::string units;
  const char* in = text.data();
  size_t inLeft = text.size();
  while (converter.valid() && inLeft > 0) {
    // A zero result means all input went; otherwise `in` rests on the bad sequence.
    if (converter.Convert(in, inLeft, units) == 0) break;
    // An undefined or cut-short sequence: one replacement for its lead byte, then go on.
    units += '\xFD';
    units += '\xFF';
    ++in;
    --inLeft;
    if (wellFormed) *wellFormed = false;
  }
  // Pairs bytes little-endian into units, e.g. 0x41,0x00 becomes u'A'.
  std::u16string result(units.size() / 2, u'\0');
  for (size_t i = 0; i < result.size(); ++i) {
    result[i] = static_cast<char16_t>(static_cast<unsigned char>(units[2 * i]) | static_cast<unsigned char>(units[2 * i + 1]) << 8);
  }
  return result;
}

std::string CodePageFromUtf16(UINT codePage, std::u16string_view text, char fallback, bool* usedFallback) {
  if (usedFallback) *usedFallback = false;
  if (codePage == CP_UTF8) {
    if (usedFallback) *usedFallback = !Utf16IsWellFormed(text);
    return Utf8FromUtf16(text);
  }
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    // Low byte first, matching the UTF-16LE name handed to iconv.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  Converter converter(IconvName(codePage), "UTF-16LE");
  std::string result;
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  while (converter.valid() && inLeft > 0) {
    if (converter.Convert(in, inLeft, result) == 0) break;
    // A character the page lacks (or a lone surrogate): the fallback for it, then go on.
    const auto lead = static_cast<unsigned char>(in[1]);
    // in[1] is the high byte of the stuck unit; 0xD8 to 0xDB marks a high surrogate, so with four
    // bytes left the pair is skipped whole and gets a single fallback.
    const size_t skip = lead >= 0xD8 && lead < 0xDC && inLeft >= 4 ? 4 : 2;
    result += fallback;
    in += std::min(skip, inLeft);
    inLeft -= std::min(skip, inLeft);
    if (usedFallback) *usedFallback = true;
  }
  return result;
}

}  // namespace kelo::platform
