/*
 * Formats printf-style text by walking the format string, copying each literal run into a counting
 * sink and handing each % directive to a parser that fills a Directive, then to a writer for that
 * conversion. Numbers are rendered without width by the host's snprintf, and PutField then places
 * them in their field with its own space or zero padding. Strings, characters, pointers and
 * non-finite values are built here. Every writer takes its arguments from one shared va_list in
 * directive order, so a directive must consume exactly the arguments the caller passed for it.
 */
#include "text/crt_format.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "text/utf.h"

namespace kelo::platform {
namespace {

// Counts every byte of the text but stores only what fits.
class Sink {
 public:
  // A null buffer forces the capacity to zero, so the sink only measures the text.
  Sink(char* buffer, size_t count) : buffer_(buffer), count_(buffer ? count : 0) {}

  // Copies the part that still fits and counts the whole text; once length_ reaches count_ nothing
  // more is written, but each later piece still adds to the total.
  void Put(std::string_view text) {
    if (length_ < count_) std::memcpy(buffer_ + length_, text.data(), std::min(text.size(), count_ - length_));
    length_ += text.size();
  }

  void Repeat(char fill, size_t times) {
    if (length_ < count_) std::memset(buffer_ + length_, fill, std::min(times, count_ - length_));
    length_ += times;
  }

  size_t Length() const { return length_; }

 private:
  char* buffer_;
  size_t count_;
  // May exceed count_: it is the size the whole text needs, so count 5 and "hello world" store
  // "hello" and leave 11.
  size_t length_ = 0;
};

enum class CharWidth { kDefault, kNarrow, kWide };

// One parsed directive: its flags, field width and precision, and its length modifier turned into
// an argument size in bits and a character width.
struct Directive {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  size_t width = 0;
  int precision = -1;  // -1: none given
  // Size in bits of the integer argument; 32 when no modifier is given, the size of int.
  int integerBits = 32;
  bool longDouble = false;
  // h sets narrow and l or w set wide; kDefault lets the conversion letter decide (see WantsWide).
  CharWidth chars = CharWidth::kDefault;
  char conversion = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of a width or precision, saturating instead of overflowing.
int ParseCount(const char*& p) {
  // The value is clamped to INT_MAX after each digit, so "99999999999" yields INT_MAX and the long
  // long never overflows.
  long long value = 0;
  while (IsDigit(*p)) value = std::min<long long>(value * 10 + (*p++ - '0'), INT_MAX);
  return static_cast<int>(value);
}

// Returns false when the text ends inside a directive.
bool ParseDirective(const char*& p, va_list& args, Directive& directive) {
  // Flags may repeat and come in any order; the loop stops at the first character that is not a
  // flag.
  for (;; ++p) {
    if (*p == '-') directive.left = true;
    else if (*p == '+') directive.plus = true;
    else if (*p == ' ') directive.space = true;
    else if (*p == '#') directive.alternate = true;
    else if (*p == '0') directive.zero = true;
    else break;
  }
  if (*p == '*') {
    ++p;
    const int width = va_arg(args, int);
    // A negative width argument means left alignment by its magnitude, so -5 gives a left-aligned
    // field of 5; negating as long long keeps INT_MIN from overflowing.
    if (width < 0) directive.left = true;
    directive.width = width < 0 ? static_cast<size_t>(-static_cast<long long>(width)) : static_cast<size_t>(width);
  } else {
    directive.width = static_cast<size_t>(ParseCount(p));
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      ++p;
      const int precision = va_arg(args, int);
      // A negative precision argument counts as none given.
      directive.precision = precision < 0 ? -1 : precision;
    } else {
      directive.precision = ParseCount(p);
    }
  }
  switch (*p) {
    case 'h':
      ++p;
      directive.chars = CharWidth::kNarrow;
      directive.integerBits = 16;
      if (*p == 'h') ++p, directive.integerBits = 8;
      break;
    case 'l':
      ++p;
      directive.chars = CharWidth::kWide;
      if (*p == 'l') ++p, directive.integerBits = 64;  // long is 32 bits on Windows
      break;
    case 'w':
      ++p;
      directive.chars = CharWidth::kWide;
      break;
    case 'L':
      ++p;
      directive.longDouble = true;
      break;
    case 'I':
      ++p;
      directive.integerBits = 64;
      if (p[0] == '6' && p[1] == '4') p += 2;
      else if (p[0] == '3' && p[1] == '2') p += 2, directive.integerBits = 32;
      break;
    case 'j':
    case 'z':
    case 't':
      ++p;
      directive.integerBits = 64;
      break;
    default: break;
  }
  // A format that ends right after the modifiers, as in "%5" or "%ll", has no conversion letter;
  // the caller then prints what was read as written.
  if (*p == '\0') return false;
  directive.conversion = *p++;
  return true;
}

// Puts text in a field of directive.width columns; zeroAt is where zero fill goes, if allowed.
void PutField(Sink& sink, const Directive& directive, std::string_view text, size_t columns, std::optional<size_t> zeroAt) {
  // Padding is the width beyond the text's columns; columns can differ from the byte count, as for
  // wide strings measured in UTF-16 units.
  const size_t pad = directive.width > columns ? directive.width - columns : 0;
  if (directive.left) {
    sink.Put(text);
    sink.Repeat(' ', pad);
  } else if (directive.zero && zeroAt) {
    sink.Put(text.substr(0, *zeroAt));
    sink.Repeat('0', pad);
    sink.Put(text.substr(*zeroAt));
  } else {
    sink.Repeat(' ', pad);
    sink.Put(text);
  }
}

// Zero fill goes after a sign and after a "0x" prefix.
size_t ZeroFillPoint(std::string_view text, bool hexPrefix) {
  // Skips a leading sign or space, then a 0x or 0X when asked: "-0x1.8p+1" gives 3, "-12" gives 1.
  size_t at = !text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == ' ') ? 1 : 0;
  if (hexPrefix && text.size() >= at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) at += 2;
  return at;
}

// One numeric conversion by the host's printf, without width: the field is ours, because
// the host's zero fill of strings and non-finite numbers differs from the runtime's.
template <typename T>
std::string_view HostFormat(const std::string& format, T value, char (&local)[128], std::string& heap) {
  // A negative result means the host failed, and an empty text is returned. A result of 128 or
  // more means the text was cut, so it is formatted again into heap, sized for it plus the
  // terminator. The view points into local or heap, both owned by the caller, so they must outlive
  // it.
  const int length = std::snprintf(local, sizeof local, format.c_str(), value);
  if (length < 0) return {};
  if (static_cast<size_t>(length) < sizeof local) return {local, static_cast<size_t>(length)};
  heap.resize(static_cast<size_t>(length) + 1);
  std::snprintf(heap.data(), heap.size(), format.c_str(), value);
  return {heap.data(), static_cast<size_t>(length)};
}

std::string HostDirective(const Directive& directive, bool withSign, bool withAlternate, int precision, const char* length,
                          char conversion) {
  // Only sign, alternate and precision reach the host; width, - and 0 are left to PutField. For
  // example "%+.5d" becomes "%+.5lld".
  std::string format = "%";
  if (withSign && directive.plus) format += '+';
  if (withSign && directive.space) format += ' ';
  if (withAlternate && directive.alternate) format += '#';
  if (precision >= 0) format += '.' + std::to_string(precision);
  format += length;
  format += conversion;
  return format;
}

void PutInteger(Sink& sink, const Directive& directive, va_list& args) {
  const char conversion = directive.conversion == 'i' ? 'd' : directive.conversion;
  char local[128];
  std::string heap;
  std::string_view text;
  if (conversion == 'd') {
    // Each size is read as the type it was promoted to and narrowed by a cast, so %hhd of 300
    // prints 44; the value is then widened to long long for one host format with ll.
    long long value;
    switch (directive.integerBits) {
      case 8: value = static_cast<signed char>(va_arg(args, int)); break;
      case 16: value = static_cast<short>(va_arg(args, int)); break;
      case 32: value = va_arg(args, int); break;
      default: value = va_arg(args, long long); break;
    }
    text = HostFormat(HostDirective(directive, true, false, directive.precision, "ll", conversion), value, local, heap);
  } else {
    unsigned long long value;
    switch (directive.integerBits) {
      case 8: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
      case 16: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
      case 32: value = va_arg(args, unsigned); break;
      default: value = va_arg(args, unsigned long long); break;
    }
    text = HostFormat(HostDirective(directive, false, true, directive.precision, "ll", conversion), value, local, heap);
  }
  std::optional<size_t> zeroAt;
  // Zero fill applies only when no precision is given; for %x and %X it goes after a 0x from the #
  // flag, so "%#08x" of 255 gives "0x0000ff".
  if (directive.precision < 0) zeroAt = ZeroFillPoint(text, conversion == 'x' || conversion == 'X');
  PutField(sink, directive, text, text.size(), zeroAt);
}

// A pointer is its address in 16 upper-case hex digits; the precision is fixed, so zero
// fill does not apply.
void PutPointer(Sink& sink, const Directive& directive, va_list& args) {
  const auto value = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args, void*)));
  char local[128];
  std::string heap;
  // Precision 16 pads the digits to 16 places, so the address 0x1234 prints as 0000000000001234;
  // the # flag adds a 0X in front.
  const std::string_view text = HostFormat(HostDirective(directive, false, true, 16, "ll", 'X'), value, local, heap);
  PutField(sink, directive, text, text.size(), std::nullopt);
}

// Infinities and NaNs in the runtime's words: inf, nan, nan(snan), and nan(ind) for the
// indefinite value that invalid operations produce.
void PutNonFinite(Sink& sink, const Directive& directive, double value) {
  std::string text;
  if (std::signbit(value)) text += '-';
  else if (directive.plus) text += '+';
  else if (directive.space) text += ' ';
  if (std::isinf(value)) {
    text += "inf";
  } else {
    // The bits are copied to read the NaN's fraction. Bit 51, the top fraction bit, is clear for a
    // signalling NaN; a negative quiet NaN whose other fraction bits are zero is the indefinite
    // value.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr uint64_t kQuiet = uint64_t{1} << 51;
    const uint64_t payload = bits & (kQuiet - 1);
    if (!(bits & kQuiet)) text += "nan(snan)";
    else if (std::signbit(value) && payload == 0) text += "nan(ind)";
    else text += "nan";
  }
  // An upper-case conversion upper-cases the whole text, so %E of the negative indefinite gives
  // "-NAN(IND)".
  if (directive.conversion >= 'A' && directive.conversion <= 'Z') {
    for (auto& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  // There is no zero point, so non-finite values are padded with spaces even under the 0 flag.
  PutField(sink, directive, text, text.size(), std::nullopt);
}

void PutFloat(Sink& sink, const Directive& directive, va_list& args) {
  const char conversion = directive.conversion;
  const bool hex = conversion == 'a' || conversion == 'A';
  // The runtime prints 13 hex digits, all of a double's fraction, when no precision is given.
  const int precision = directive.precision < 0 && hex ? 13 : directive.precision;
  char local[128];
  std::string heap;
  std::string_view text;
  if (directive.longDouble) {
    const long double value = va_arg(args, long double);
    // A non-finite long double is classified after conversion to double.
    if (!std::isfinite(value)) return PutNonFinite(sink, directive, static_cast<double>(value));
    text = HostFormat(HostDirective(directive, true, true, precision, "L", conversion), value, local, heap);
  } else {
    const double value = va_arg(args, double);
    if (!std::isfinite(value)) return PutNonFinite(sink, directive, value);
    text = HostFormat(HostDirective(directive, true, true, precision, "", conversion), value, local, heap);
  }
  // Zero fill goes after the sign and, for %a, after the 0x: "%+08.2f" of 3.14159 formats as
  // "+3.14" and is filled to "+0003.14".
  PutField(sink, directive, text, text.size(), ZeroFillPoint(text, hex));
}

// Without h, l or w the letter decides: S and C are wide, s and c are narrow; h forces narrow and
// l or w force wide, whatever the letter.
bool WantsWide(const Directive& directive, bool upperCase) {
  if (directive.chars == CharWidth::kDefault) return upperCase;
  return directive.chars == CharWidth::kWide;
}

constexpr std::string_view kNull = "(null)";

void PutString(Sink& sink, const Directive& directive, va_list& args) {
  // No precision means no limit; otherwise the precision caps the characters read and printed.
  const size_t limit = directive.precision < 0 ? SIZE_MAX : static_cast<size_t>(directive.precision);
  if (WantsWide(directive, directive.conversion == 'S')) {
    const auto* wide = va_arg(args, const char16_t*);
    // A null pointer prints "(null)" cut to the precision, so "%.3S" prints "(nu"; strings take
    // zero fill from the start when the 0 flag is given.
    if (!wide) return PutField(sink, directive, kNull.substr(0, limit), std::min(kNull.size(), limit), 0);
    size_t units = 0;
    while (units < limit && wide[units]) ++units;
    // A precision that cuts a surrogate pair drops its first half rather than print U+FFFD.
    if (units == limit && units > 0 && wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
    const std::string text = Utf8FromUtf16(std::u16string_view(wide, units));
    // The field is measured in UTF-16 units, not in the UTF-8 bytes written, so "é" counts as one
    // column though it takes two bytes.
    return PutField(sink, directive, text, units, 0);
  }
  const char* narrow = va_arg(args, const char*);
  // strnlen stops at the precision, so a narrow string is read no further than that many bytes.
  const std::string_view text = narrow ? std::string_view(narrow, strnlen(narrow, limit)) : kNull.substr(0, limit);
  PutField(sink, directive, text, text.size(), 0);
}

void PutChar(Sink& sink, const Directive& directive, va_list& args) {
  const int value = va_arg(args, int);
  if (WantsWide(directive, directive.conversion == 'C')) {
    // Only the low 16 bits are kept; a lone surrogate becomes U+FFFD in the UTF-8 output.
    const char16_t unit = static_cast<char16_t>(value);
    return PutField(sink, directive, Utf8FromUtf16(std::u16string_view(&unit, 1)), 1, 0);
  }
  const char narrow = static_cast<char>(value);
  PutField(sink, directive, std::string_view(&narrow, 1), 1, 0);
}

// Formats the directive at percent; returns where the text goes on.
const char* PutConversion(Sink& sink, const char* percent, va_list& args) {
  const char* p = percent + 1;
  Directive directive;
  if (!ParseDirective(p, args, directive)) {
    // Everything from the % onwards is printed as written.
    sink.Put(std::string_view(percent, static_cast<size_t>(p - percent)));
    return p;
  }
  switch (directive.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X': PutInteger(sink, directive, args); break;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': PutFloat(sink, directive, args); break;
    case 'p': PutPointer(sink, directive, args); break;
    case 's':
    case 'S': PutString(sink, directive, args); break;
    case 'c':
    case 'C': PutChar(sink, directive, args); break;
    case '%': sink.Put("%"); break;
    case 'n':
      // Writing through an argument is how format strings become exploits; the pointer is
      // consumed and left alone.
      va_arg(args, void*);
      break;
    default:
      // Unknown conversions are shown as written, and take no argument.
      sink.Put(std::string_view(percent, static_cast<size_t>(p - percent)));
      break;
  }
  return p;
}

}  // namespace

size_t CrtFormat(char* buffer, size_t count, const char* format, va_list args) {
  Sink sink(buffer, count);
  va_list ap;
  // The writers advance the list they are given, so they work on a copy and leave args as the
  // caller passed it.
  va_copy(ap, args);
  const char* p = format;
  while (*p) {
    // Literal text runs up to the next %; when there is none, the rest is copied and the loop
    // ends.
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      sink.Put(p);
      break;
    }
    sink.Put(std::string_view(p, static_cast<size_t>(percent - p)));
    p = PutConversion(sink, percent, ap);
  }
  va_end(ap);
  // The total length, which exceeds count when the output was cut.
  return sink.Length();
}

}  // namespace kelo::platform
