// The counted formatting calls against the Windows C runtime's documented rules: long is
// 32 bits, "%ws"/"%S"/"%ls" take UTF-16 strings, "%p" is 16 upper-case hex digits, the
// zero flag pads strings too, "%a" defaults to 13 hex digits, infinities and NaNs are
// "inf", "nan", "nan(snan)" and "nan(ind)".
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "win32.h"

namespace {

std::string Format(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  // _vsnprintf returns -1 when the text does not fit and writes no terminator when it fits
  // exactly, so the string is built from the returned count and not from strlen. A negative count
  // becomes a marker string, so an overlong case fails as a visible mismatch.
  const int length = _vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return "<did not fit>";
  return std::string(buffer, static_cast<size_t>(length));
}

// actual is computed when the Case is built, so every Format call in a list runs before any
// expectation is checked.
struct Case {
  const char* format;
  std::string actual;
  std::string expected;
};

// __VA_OPT__ drops the comma when there are no arguments, so CASE("100% a%b", "100%% a%%b")
// expands to Format("100%% a%%b").
#define CASE(expected, format, ...) \
  Case { format, Format(format __VA_OPT__(, ) __VA_ARGS__), expected }

// EXPECT_EQ and not ASSERT_EQ, so one failing case does not hide the rest; the format string is
// attached to tell failures apart.
void ExpectAll(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << "format \"" << c.format << "\"";
}

TEST(Format, Integers) {
  // The h and hh sizes narrow the int argument: 65535 as a short is -1, 65541 as an unsigned short
  // is 5, and 257 as an unsigned char is 1.
  ExpectAll({
      CASE("42", "%d", 42),
      CASE("-7", "%i", -7),
      CASE("   42", "%5d", 42),
      CASE("42   |", "%-5d|", 42),
      CASE("-0042", "%05d", -42),
      CASE("+5", "%+d", 5),
      CASE(" 5", "% d", 5),
      CASE("007", "%.3d", 7),
      CASE("", "%.0d", 0),
      CASE("     007", "%08.3d", 7),  // a precision turns the zero flag off
      CASE("42   |", "%-05d|", 42),   // so does left alignment
      CASE("4294967295", "%u", 4294967295u),
      CASE("ff FF", "%x %X", 255, 255),
      CASE("0xff 0XFF", "%#x %#X", 255, 255),
      CASE("0", "%#x", 0),
      CASE("10 010", "%o %#o", 8, 8),
      CASE("0000beef", "%08x", 0xbeef),
      CASE("0x000000ff", "%#010x", 255),
      CASE("-1 5", "%hd %hu", 65535, 65536 + 5),
      CASE("1", "%hhu", 257),
  });
}

TEST(Format, SizesAreThoseOfWindows) {
  // The typed variables make each argument exactly as wide as its l size says, so the test
  // exercises the 32-bit reading rather than promotion luck.
  const LONG minusOne = -1;
  const DWORD allBits = 0xFFFFFFFF;
  ExpectAll({
      // long is 32 bits: a LONG of -1 must not come out as 4294967295.
      CASE("-1", "%ld", minusOne),
      CASE("4294967295 deadbeef", "%lu %lx", allBits, DWORD{0xDEADBEEF}),
      CASE("0000BEEF", "%08lX", DWORD{0xBEEF}),
      CASE("-9223372036854775808", "%I64d", std::numeric_limits<long long>::min()),
      CASE("18446744073709551615", "%I64u", std::numeric_limits<unsigned long long>::max()),
      CASE("123456789ABCDEF0", "%I64X", 0x123456789ABCDEF0ULL),
      CASE("-5 7", "%I32d %I32u", -5, 7u),
      CASE("-1 1099511627776", "%Id %Iu", SSIZE_T{-1}, SIZE_T{1} << 40),
      CASE("1099511627776 -3", "%zu %lld", SIZE_T{1} << 40, -3LL),
  });
}

TEST(Format, WidthAndPrecisionFromArguments) {
  // Width and precision arguments come before the value, in the order of the asterisks: "%*.*f"
  // with 8, 2 gives a width of 8 and 2 decimals.
  ExpectAll({
      CASE("   42", "%*d", 5, 42),
      CASE("42   |", "%*d|", -5, 42),  // a negative width aligns left
      CASE("007", "%.*d", 3, 7),
      CASE("7", "%.*d", -1, 7),  // a negative precision counts as none
      CASE("ab", "%.*s", 2, "abcdef"),
      CASE("    3.14", "%*.*f", 8, 2, 3.14159),
  });
}

TEST(Format, Floats) {
  // %g turns to exponent form when the exponent is below -4 or at least the precision (6 by
  // default): 0.0001 has exponent -4 and stays fixed, 0.00001 becomes 1e-05; 100000 stays, 1000000
  // becomes 1e+06.
  ExpectAll({
      CASE("1.500000", "%f", 1.5), CASE("3.142", "%.3f", 3.14159), CASE("      3.14", "%10.2f", 3.14159),
      CASE("3.14      |", "%-10.2f|", 3.14159), CASE("-000003.14", "%010.2f", -3.14159), CASE("+2.0", "%+.1f", 2.0),
      CASE("1.234568e+04", "%e", 12345.678), CASE("1.230000E-04", "%E", 0.000123),
      CASE("0.0001 1e-05 1E-05", "%g %g %G", 0.0001, 0.00001, 0.00001),
      CASE("100000 1e+06 1.23457e+08", "%g %g %g", 100000.0, 1000000.0, 123456789.0), CASE("1.00000 3.14", "%#g %.3g", 1.0, 3.14159),
      CASE("0x1.0000000000000p+0", "%a", 1.0), CASE("-0x1.0000000000000p+1", "%a", -2.0), CASE("0X1.0000000000000P+0", "%A", 1.0),
      CASE("0x1.00p+0 0x1p+0", "%.2a %.0a", 1.0, 1.0), CASE("0x00001.0p+0", "%012.1a", 1.0),  // zeros go after the prefix
  });
}

TEST(Format, InfinitiesAndNaNs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  const double signaling = std::numeric_limits<double>::signaling_NaN();
  // The precision has no effect on infinities, but the width still pads them: "%5.2f" gives two
  // spaces before "inf".
  ExpectAll({
      CASE("inf -inf +inf", "%f %f %+f", inf, -inf, inf),
      CASE("INF", "%F", inf),
      CASE("nan", "%f", quiet),
      CASE("-nan(ind)", "%f", -quiet),  // what 0.0/0.0 gives
      CASE("NAN(SNAN)", "%E", signaling),
      CASE("  inf|", "%5.2f|", inf),
  });
}

TEST(Format, Characters) {
  // %C, %lc and %wc take a UTF-16 unit passed as int and emit its UTF-8 bytes; %hc and %hC force
  // the narrow reading. %03c pads a character with zeros, as %05s does for strings.
  ExpectAll({
      CASE("A", "%c", 'A'),
      CASE("  A|A  |", "%3c|%-3c|", 'A', 'A'),
      CASE("00A", "%03c", 'A'),
      CASE("\xC3\xA9", "%C", static_cast<int>(u'\u00E9')),
      CASE("\xE2\x82\xAC", "%lc", static_cast<int>(u'\u20AC')),
      CASE("\xC3\x9F", "%wc", static_cast<int>(u'\u00DF')),
      CASE("xy", "%hc%hC", 'x', 'y'),
  });
}

TEST(Format, Strings) {
  // The typed null pointers give each of %s and %ws the pointer type it reads; both print
  // "(null)".
  const char* noText = nullptr;
  const WCHAR* noWideText = nullptr;
  ExpectAll({
      CASE("abc", "%s", "abc"),
      CASE("  abc|abc  |", "%5s|%-5s|", "abc", "abc"),
      CASE("ab", "%.2s", "abcdef"),
      CASE("000ab", "%05s", "ab"),  // the runtime zero-pads strings too
      CASE("(null) (null)", "%s %ws", noText, noWideText),
      CASE("narrow narrow", "%hs %hS", "narrow", "narrow"),
      CASE("wide wide wide wide", "%S %ls %ws %wS", u"wide", u"wide", u"wide", u"wide"),
      CASE("Gr\xC3\xBC\xC3\x9F"
           "e \xE2\x82\xAC",
           "%ws", u"Gr\u00FC\u00DFe \u20AC"),
      CASE("\xF0\x9F\x98\x80", "%ws", u"\U0001F600"),
      // Width and precision count UTF-16 units of the argument, not bytes of the output.
      CASE("\xC3\xA4"
           "bc",
           "%.3ws", u"\u00E4bcd"),
      CASE("    \xC3\xA4"
           "b|",
           "%6ws|", u"\u00E4b"),
  });
}

TEST(Format, PointersAndPercent) {
  // %p always gives 16 digits, so a width of 20 adds only four spaces in front.
  ExpectAll({
      CASE("0000000000001234", "%p", reinterpret_cast<void*>(0x1234)),
      CASE("0000000000000000", "%p", nullptr),
      CASE("0000000000ABCDEF", "%p", reinterpret_cast<void*>(0xABCDEF)),
      CASE("    0000000000001234", "%20p", reinterpret_cast<void*>(0x1234)),
      CASE("100% a%b", "100%% a%%b"),
  });
}

TEST(Format, LogLinesOfTheSystem) {
  // %02d pads each number to two digits: 9, 5, 7 become "090507".
  ExpectAll({
      CASE("pfnGetPrinterData Id:00001234 Value:USB001 Ret:1\n", "pfnGetPrinterData Id:%08x Value:%ws Ret:%d\n", 0x1234, u"USB001", 1),
      CASE("InitializePrinttMonitor2 Mon New:00007F0012345678\n", "InitializePrinttMonitor2 Mon New:%p\n",
           reinterpret_cast<void*>(0x7F0012345678)),
      CASE("[07:05.042]", "[%02d:%02d.%03d]", 7, 5, 42),
      CASE("C:\\temp\\keloprn_090507.log", "C:\\temp\\keloprn_%02d%02d%02d.log", 9, 5, 7),
  });
}

TEST(Format, CountConversionWritesNothing) {
  int target = 7;
  // The pointer for %n is still consumed, so the following %d reads 5; nothing is stored through
  // it and target keeps 7.
  EXPECT_EQ(Format("ab%ncd%d", &target, 5), "abcd5");
  EXPECT_EQ(target, 7);
}

TEST(Format, UnknownConversionsAreShownAsWritten) {
  // An unknown conversion is copied with its percent sign and takes no argument, so %d still reads
  // 5; a trailing "%" or an unfinished "%-5" is copied as written.
  EXPECT_EQ(Format("a%yb%d", 5), "a%yb5");
  EXPECT_EQ(Format("end%"), "end%");
  EXPECT_EQ(Format("end%-5"), "end%-5");
}

TEST(Format, PrecisionNeverSplitsASurrogatePair) {
  // The pair is two UTF-16 units, so a precision of 1 would split it; the whole character is
  // dropped and the brackets are left empty.
  EXPECT_EQ(Format("[%.1ws]", u"\U0001F600"), "[]");
  EXPECT_EQ(Format("[%.2ws]", u"\U0001F600"), "[\xF0\x9F\x98\x80]");
}

TEST(Format, LongFieldsAndPrecisions) {
  // These fields are long but still fit in Format's 4096-byte buffer.
  EXPECT_EQ(Format("%1000d", 5), std::string(999, ' ') + "5");
  EXPECT_EQ(Format("%-1000s|", "x"), "x" + std::string(999, ' ') + "|");
  EXPECT_EQ(Format("%.600f", 1.0), "1." + std::string(600, '0'));
}

// The counted contract: -1 and no terminator when the text does not fit, the count and no
// terminator when it fits exactly, a terminator only when there is room for it.
class Truncation : public ::testing::Test {
 protected:
  // Each byte is set to 'X' before a test, so the first untouched byte shows where writing stopped
  // and whether a terminator was written.
  void SetUp() override { std::fill(std::begin(buffer_), std::end(buffer_), 'X'); }
  // Returns exactly length bytes, including any terminator or leftover 'X'.
  std::string Held(size_t length) const { return std::string(buffer_, length); }
  char buffer_[16];
};

TEST_F(Truncation, TextThatDoesNotFitFillsTheBufferUnterminated) {
  EXPECT_EQ(_snprintf(buffer_, 4, "%s", "abcdef"), -1);
  EXPECT_EQ(Held(5), "abcdX");
  // The buffer is not reset between calls in one test, so 'd' from the earlier call is still in
  // place after "123".
  EXPECT_EQ(_snprintf(buffer_, 3, "%d", 123456), -1);
  EXPECT_EQ(Held(5), "123dX");
  EXPECT_EQ(_snprintf(buffer_, 0, "abc"), -1);
  // A count of zero writes nothing, so the '1' from the previous call remains.
  EXPECT_EQ(buffer_[0], '1');
}

TEST_F(Truncation, TextThatFitsExactlyIsUnterminated) {
  EXPECT_EQ(_snprintf(buffer_, 3, "abc"), 3);
  EXPECT_EQ(Held(4), "abcX");
  // Empty output with a count of zero fits exactly and returns 0, not -1.
  EXPECT_EQ(_snprintf(buffer_, 0, ""), 0);
}

TEST_F(Truncation, TextWithRoomIsTerminated) {
  EXPECT_EQ(_snprintf(buffer_, 4, "abc"), 3);
  EXPECT_EQ(Held(5), std::string("abc\0X", 5));
}

TEST_F(Truncation, WideTextIsCutByBytes) {
  // "äö" is four bytes; three of them fit.
  EXPECT_EQ(_snprintf(buffer_, 3, "%ws", u"\u00E4\u00F6"), -1);
  // The third byte starts the second character's UTF-8 sequence and is kept on its own, and the
  // fourth byte 'X' shows that no terminator follows.
  EXPECT_EQ(Held(4), "\xC3\xA4\xC3X");
}

TEST_F(Truncation, NullBufferMeasuresTheText) {
  // A null buffer with a count of 0 returns the length the text needs: "12345-" is 6 bytes and the
  // one wide character takes 2, giving 8. A null buffer with a non-zero count, or a null format,
  // gives -1.
  EXPECT_EQ(_snprintf(nullptr, 0, "%d-%ws", 12345, u"\u00E4"), 8);
  EXPECT_EQ(_snprintf(nullptr, 5, "abc"), -1);
  EXPECT_EQ(_snprintf(buffer_, sizeof buffer_, nullptr), -1);
}

}  // namespace
