/*
 * Exercises the Win32-style string and code-page helpers from win32.h: the lstr* length, copy,
 * concatenate and compare functions with their null handling, then MultiByteToWideChar and
 * WideCharToMultiByte across UTF-8, the ANSI page and several Windows pages. Each conversion is
 * checked both for measuring (null output, zero size) and for writing, including the last-error
 * codes set on refusal. The ANSI page is process-wide state, so tests that change it go through
 * AnsiCodePageScope and later tests see UTF-8 again.
 */
#include <gtest/gtest.h>

#include <string>

#include "kelo_platform.h"
#include "win32.h"

namespace {

TEST(StringHelpers, LengthsTreatNullAsEmpty) {
  EXPECT_EQ(lstrlenA("abc"), 3);
  // The first letter is outside ASCII but is one UTF-16 unit, so the length is still 3.
  EXPECT_EQ(lstrlenW(u"\u00E4bc"), 3);
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

TEST(StringHelpers, BoundedCopiesAreAlwaysTerminated) {
  WCHAR wide[8];
  std::fill(std::begin(wide), std::end(wide), u'#');
  // The count includes the terminator: with 4, at most three characters are copied and the fourth
  // slot gets the terminator, so "abcdef" becomes "abc".
  EXPECT_EQ(lstrcpynW(wide, u"abcdef", 4), wide);
  EXPECT_EQ(std::u16string(wide), u"abc");
  // A source shorter than the limit is copied whole with its terminator, replacing the earlier
  // "abc".
  EXPECT_EQ(lstrcpynW(wide, u"xy", 8), wide);
  EXPECT_EQ(std::u16string(wide), u"xy");
  // A limit of 1 leaves room for the terminator only.
  EXPECT_EQ(lstrcpynW(wide, u"abc", 1), wide);
  EXPECT_EQ(wide[0], u'\0');
  // A null source yields null rather than a copy.
  EXPECT_EQ(lstrcpynW(wide, nullptr, 4), nullptr);

  char narrow[8];
  std::fill(std::begin(narrow), std::end(narrow), '#');
  EXPECT_EQ(lstrcpynA(narrow, "abcdef", 4), narrow);
  EXPECT_EQ(std::string(narrow), "abc");
  // Nothing is written past the terminator at index 3, so the fill byte at index 4 survives.
  EXPECT_EQ(narrow[4], '#');
}

TEST(StringHelpers, CopyAndConcatenate) {
  WCHAR text[16];
  EXPECT_EQ(lstrcpyW(text, u"C:\\temp"), text);
  EXPECT_EQ(lstrcatW(text, u"\\x.log"), text);
  EXPECT_EQ(std::u16string(text), u"C:\\temp\\x.log");
  // A null pointer on either side makes copy and concatenate return null.
  EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
  EXPECT_EQ(lstrcatW(text, nullptr), nullptr);
}

// Reduces a comparison result to -1, 0 or 1, since the cases check only its sign.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(StringHelpers, Comparisons) {
  const struct {
    const WCHAR* a;
    const WCHAR* b;
    int exact;   // sign of lstrcmpW
    int folded;  // sign of lstrcmpiW
  } cases[] = {
      {u"abc", u"abc", 0, 0},
      {u"abc", u"abd", -1, -1},
      {u"ab", u"abc", -1, -1},
      {u"ABC", u"abc", 1, 0},  // a small letter sorts before its capital
      {u"a", u"B", -1, -1},    // letters compare as letters first, not as code units
      {u"\u00C4rger", u"\u00E4rger", 1, 0},
      {u"\u0416", u"\u0436", 1, 0},  // Cyrillic Zhe
      {nullptr, nullptr, 0, 0},
      {nullptr, u"", -1, -1},
      {u"", nullptr, 1, 1},
  };
  // The order is not code-unit order: 'B' is below 'a' as a unit, yet "a" sorts first. Exact
  // comparison separates case while the folded one equates it, non-ASCII letters included. Null
  // sorts below the empty string and equals null.
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(lstrcmpW(c.a, c.b)), c.exact);
    EXPECT_EQ(Sign(lstrcmpiW(c.a, c.b)), c.folded);
  }
  // The narrow form folds case too; the second pair differs only in its second byte and still
  // compares equal, so folding reaches beyond ASCII.
  EXPECT_EQ(lstrcmpiA("SpoolSV.EXE", "spoolsv.exe"), 0);
  EXPECT_EQ(lstrcmpiA("\xC3\x84rger", "\xC3\xA4rger"), 0);
  EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
  // A null argument sorts below any string, as in the wide cases.
  EXPECT_GT(lstrcmpiA("x", nullptr), 0);
}

// "h\u00E9llo" is 6 bytes of UTF-8 and 5 UTF-16 units.
constexpr char kHello[] = "h\xC3\xA9llo";

TEST(CodePages, MultiByteToWideCharMeasuresAndConverts) {
  for (UINT codePage : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
    // With -1 the input runs to its terminator, which is counted: 5 units of text plus 1. Both
    // pages give the same answers because the ANSI page starts as UTF-8.
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, kHello, -1, nullptr, 0), 6);  // with the terminator
    // An explicit byte count covers the 6 text bytes only, so no terminator is produced or
    // counted.
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, kHello, 6, nullptr, 0), 5);
    WCHAR wide[8] = {};
    EXPECT_EQ(MultiByteToWideChar(codePage, 0, kHello, -1, wide, 8), 6);
    EXPECT_EQ(std::u16string(wide), u"h\u00E9llo");
  }
  WCHAR pair[2];
  // A four-byte sequence lies above the 16-bit range and comes out as a high and a low surrogate,
  // two units.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, pair, 2), 2);
  EXPECT_EQ(pair[0], 0xD83D);
  EXPECT_EQ(pair[1], 0xDE00);
}

TEST(CodePages, MultiByteToWideCharRefusesWhatItCannotDo) {
  WCHAR wide[8];
  SetLastError(0);
  // Room for 5 is one short of the 6 units needed, so the call reports nothing converted and sets
  // the buffer error.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kHello, -1, wide, 5), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // With MB_ERR_INVALID_CHARS a lead byte followed by a non-continuation byte fails the whole call
  // instead of being replaced.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3(", 3, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\xAF", 2, wide, 8), 0);  // overlong "/"
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // A zero input length is an argument error, not an empty result.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // MB_PRECOMPOSED is refused for UTF-8 with its own error code.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));

  // Without the flag bad input becomes U+FFFD.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3(", 2, wide, 8), 2);
  // Only the broken lead byte is replaced; the '(' after it is read as its own character, giving 2
  // units.
  EXPECT_EQ(wide[0], 0xFFFD);
  EXPECT_EQ(wide[1], u'(');
}

TEST(CodePages, WideCharToMultiByteMeasuresAndConverts) {
  // U+20AC needs 3 UTF-8 bytes, plus the terminator: 4.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
  char narrow[8] = {};
  // The default ANSI page is UTF-8, so this gives kHello's 6 bytes plus the terminator, 7.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"h\u00E9llo", -1, narrow, 8, nullptr, nullptr), 7);
  EXPECT_EQ(std::string(narrow), kHello);
  // Only the first 2 units are converted and no terminator is added.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", 2, narrow, 8, nullptr, nullptr), 2);

  SetLastError(0);
  // Room for 6 is one byte short of the 7 needed.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u00E9llo", -1, narrow, 6, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  const WCHAR lone[] = {u'a', 0xD800, u'b'};
  // 0xD800 is a high surrogate with no low surrogate after it.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, narrow, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  // Without the flag the lone surrogate becomes U+FFFD, 3 bytes, between the two ASCII letters: 1
  // + 3 + 1 = 5.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, narrow, 8, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(narrow, 5),
            "a\xEF\xBF\xBD"
            "b");

  BOOL usedDefault = FALSE;
  // For UTF-8 the used-default pointer must be null; passing one is an argument error.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 8, nullptr, &usedDefault), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Through CP_ACP the same pointer is accepted even though the page is UTF-8, and it reports the
  // replacement.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, 3, narrow, 8, nullptr, &usedDefault), 5);
  EXPECT_TRUE(usedDefault);
}

// The Windows pages of the label texts: bytes as the pages' published tables give them.
struct WindowsPageCase {
  // The code page number, passed directly to both conversions.
  UINT codePage;
  // The encoded form; its length comes from strlen, so it holds no zero byte.
  const char* bytes;
  std::u16string wide;
};

// Shared by the two-way test and the ANSI-page test, so each entry must convert exactly in both
// directions.
const WindowsPageCase kWindowsPages[] = {
    {1252, "\xE9\x80", u"\u00E9\u20AC"},
    {932, "\x83\x89\x83\x78\x83\x8B", u"\u30E9\u30D9\u30EB"},
    {936, "\xB1\xEA\xC7\xA9", u"\u6807\u7B7E"},
    {949, "\xB6\xF3\xBA\xA7\xA1\xA6", u"\uB77C\uBCA8\u2026"},
};

// Restores the default ANSI code page when a test ends.
struct AnsiCodePageScope {
  // The setting is checked with EXPECT_TRUE; the destructor ignores its own result.
  explicit AnsiCodePageScope(UINT codePage) { EXPECT_TRUE(KeloPlatformSetAnsiCodePage(codePage)); }
  ~AnsiCodePageScope() { KeloPlatformSetAnsiCodePage(0); }
};

TEST(CodePages, WindowsPagesConvertBothWays) {
  for (const auto& page : kWindowsPages) {
    SCOPED_TRACE(page.codePage);
    const int length = static_cast<int>(std::string(page.bytes).size());
    WCHAR wide[16] = {};
    // The byte count is explicit, so the result is the unit count without a terminator; ASSERT
    // stops the test at the first failing page.
    ASSERT_EQ(MultiByteToWideChar(page.codePage, MB_ERR_INVALID_CHARS, page.bytes, length, wide, 16), static_cast<int>(page.wide.size()));
    EXPECT_EQ(std::u16string(wide, page.wide.size()), page.wide);
    char narrow[16] = {};
    // Starts TRUE so that the expected FALSE proves the call wrote it.
    BOOL usedDefault = TRUE;
    // With -1 the terminator is converted too, hence one more than the byte length.
    ASSERT_EQ(WideCharToMultiByte(page.codePage, 0, page.wide.c_str(), -1, narrow, 16, nullptr, &usedDefault), length + 1);
    EXPECT_EQ(std::string(narrow), page.bytes);
    EXPECT_FALSE(usedDefault);
  }
}

TEST(CodePages, AnsiCodePageFollowsTheMachine) {
  // The page starts as UTF-8 and must be back to it after each scope ends.
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  for (const auto& page : kWindowsPages) {
    SCOPED_TRACE(page.codePage);
    AnsiCodePageScope scope(page.codePage);
    EXPECT_EQ(GetACP(), page.codePage);
    char narrow[16] = {};
    // CP_ACP now resolves to the page just set rather than to UTF-8.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, page.wide.c_str(), -1, narrow, 16, nullptr, nullptr),
              static_cast<int>(std::string(page.bytes).size()) + 1);
    EXPECT_EQ(std::string(narrow), page.bytes);
  }
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  // Setting page 437 is refused and the ANSI page stays UTF-8.
  EXPECT_FALSE(KeloPlatformSetAnsiCodePage(437));
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
}

TEST(CodePages, WindowsPagesReplaceWhatTheyLack) {
  char narrow[8] = {};
  BOOL usedDefault = FALSE;
  // Hangul is not in the Japanese page.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"a\uB77Cb", 3, narrow, 8, nullptr, &usedDefault), 3);
  EXPECT_EQ(std::string(narrow, 3), "a?b");
  EXPECT_TRUE(usedDefault);
  // A lead byte with no trail byte.
  WCHAR wide[8] = {};
  // With the flag the incomplete character fails the call; without it, it becomes U+FFFD after the
  // 'a'.
  EXPECT_EQ(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, "a\xB6", 2, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(949, 0, "a\xB6", 2, wide, 8), 2);
  EXPECT_EQ(wide[1], 0xFFFD);
}

}  // namespace
