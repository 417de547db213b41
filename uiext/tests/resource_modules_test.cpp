// The language modules: chosen by the system's default language, read in the system's ANSI
// code page, shared by the open sheets, and completed from the built-in table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "language_module.h"
#include "module_install.h"

namespace {

// Base names of every language module; InstallAll installs each one under its own name.
constexpr const char* kLanguageModules[] = {"zunareseng", "zunaresgr", "zunaresfr", "zunaressp", "zunaresjp", "zunaresch", "zunareskor"};

class LanguageModules : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The host folder that holds the machine's C:\Windows\System32.
    systemDirectory_ = HostPath("c:\\windows\\system32");
  }
  void TearDown() override {
    // Resetting both to 0 keeps one test's language and code page from reaching the next test.
    KeloPlatformSetSystemLangID(0);
    KeloPlatformSetAnsiCodePage(0);
    MachineTest::TearDown();
  }
  void Install(const std::string& builtName, const std::string& installedName) {
    kelo::testing::ResourceModuleInstall(systemDirectory_, builtName, installedName);
  }
  void InstallAll() {
    for (const char* module : kLanguageModules) Install(module, module);
  }
  // Looks a string number up through getStrFromID, which uses the loaded module and otherwise the
  // built-in table, as the tests below show.
  static std::string Text(UINT number) {
    char text[256];
    getStrFromID(text, number);
    return text;
  }

 private:
  std::string systemDirectory_;
};

struct LanguageCase {
  LANGID langId;
  UINT codePage;  // the ANSI code page of a machine of that language
  // The primary language number in decimal, the low ten bits of langId: 0x0807 logs 7 like 0x0407,
  // and 0x0416 logs 22.
  const char* logLangId;
  const char* module;
  UINT number;
  const char* text;  // in that code page
};

// clang-format off
const LanguageCase kLanguages[] = {
    {0x0407, 1252, "7",  "zunaresgr.dll",  101, "Einheiten"},
    {0x0807, 1252, "7",  "zunaresgr.dll",  109, "Gr\xF6\xDF" "e"},
    {0x0416, 1252, "22", "zunareseng.dll", 101, "Units"},
    {0x0409, 1252, "9",  "zunareseng.dll", 107, "Manage labels\x85"},
    {0x040C, 1252, "12", "zunaresfr.dll",  101, "Unit\xE9s"},
    {0x0C0A, 1252, "10", "zunaressp.dll",  101, "Unidades"},
    {0x0411, 932,  "17", "zunaresjp.dll",  101, "\x92\x50\x88\xCA"},
    {0x0411, 932,  "17", "zunaresjp.dll",  107, "\x83\x89\x83\x78\x83\x8B\x82\xCC\x8A\xC7\x97\x9D\x81\x63"},
    {0x0804, 936,  "4",  "zunaresch.dll",  101, "\xB5\xA5\xCE\xBB"},
    {0x0412, 949,  "18", "zunareskor.dll", 101, "\xB4\xDC\xC0\xA7"},
    {0x0412, 949,  "18", "zunareskor.dll", 107, "\xB6\xF3\xBA\xA7\x20\xB0\xFC\xB8\xAE\xA1\xA6"},
};
// clang-format on

TEST_F(LanguageModules, TheSystemLanguageChoosesTheModule) {
  InstallAll();
  for (const auto& language : kLanguages) {
    SCOPED_TRACE(language.langId);
    KeloPlatformSetSystemLangID(language.langId);
    // Asserted because the expected text bytes only make sense in this code page.
    ASSERT_TRUE(KeloPlatformSetAnsiCodePage(language.codePage));
    kelo::testing::DebugCapture capture;
    // Each case loads and releases once, so the count is back to zero before the next language.
    LoadLanguageModule();
    EXPECT_EQ(Text(language.number), language.text);
    ReleaseLanguageModule();
    const auto texts = capture.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], std::string("--Fendra:*** Lang ID = ") + language.logLangId + " ");
    // 0x0416 has no module of its own and takes the English one.
    EXPECT_EQ(texts[1], std::string("--Fendra:Load RES DLL Path is C:\\Windows\\System32\\") + language.module);
    EXPECT_EQ(texts[2], "--Fendra:getStrFromID : " + std::to_string(language.number) + " => " + language.text);
  }
}

// Sublanguages share their primary language's module, and primary languages outside the list all
// get the English one.
TEST_F(LanguageModules, ModuleNamesFollowThePrimaryLanguage) {
  const std::pair<LANGID, const char*> names[] = {
      {0x0404, "%s\\zunaresch.dll"},  {0x0407, "%s\\zunaresgr.dll"},  {0x080A, "%s\\zunaressp.dll"},
      {0x0C0C, "%s\\zunaresfr.dll"},  {0x0411, "%s\\zunaresjp.dll"},  {0x0412, "%s\\zunareskor.dll"},
      {0x0409, "%s\\zunareseng.dll"}, {0x0416, "%s\\zunareseng.dll"}, {0x0419, "%s\\zunareseng.dll"},
  };
  for (const auto& [langId, format] : names) {
    SCOPED_TRACE(langId);
    EXPECT_STREQ(LanguageModulePathFormat(langId), format);
  }
}

TEST_F(LanguageModules, EveryModuleHasEveryNumber) {
  InstallAll();
  for (const char* module : kLanguageModules) {
    SCOPED_TRACE(module);
    HMODULE library = LoadLibraryA((std::string("C:\\Windows\\System32\\") + module + ".dll").c_str());
    ASSERT_NE(library, nullptr);
    // Numbers 101 to 217 inclusive, 117 strings; LoadStringW gives 0 for a number the module
    // lacks.
    for (UINT number = 101; number <= 217; ++number) {
      WCHAR text[256];
      EXPECT_GT(LoadStringW(library, number, text, 256), 0) << number;
    }
    FreeLibrary(library);
  }
}

// Each text is read wide, then read narrow in the set ANSI code page and converted back with
// MB_ERR_INVALID_CHARS, which fails on any byte sequence that is not valid in that page.
TEST_F(LanguageModules, NonLatinTextsRoundTripThroughTheirAnsiCodePage) {
  InstallAll();
  const struct {
    const char* module;
    UINT codePage;
    UINT number;
    std::u16string text;
  } cases[] = {
      {"zunaresjp", 932, 107, u"\u30E9\u30D9\u30EB\u306E\u7BA1\u7406\u2026"},
      {"zunaresjp", 932, 101, u"\u5358\u4F4D"},
      {"zunareskor", 949, 107, u"\uB77C\uBCA8 \uAD00\uB9AC\u2026"},
      {"zunareskor", 949, 101, u"\uB2E8\uC704"},
      {"zunaresch", 936, 101, u"\u5355\u4F4D"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(std::string(entry.module) + " " + std::to_string(entry.number));
    ASSERT_TRUE(KeloPlatformSetAnsiCodePage(entry.codePage));
    HMODULE library = LoadLibraryA((std::string("C:\\Windows\\System32\\") + entry.module + ".dll").c_str());
    ASSERT_NE(library, nullptr);
    WCHAR wide[256] = {};
    // LoadStringW returns the length in characters, without the terminator.
    EXPECT_EQ(LoadStringW(library, entry.number, wide, 256), static_cast<int>(entry.text.size()));
    EXPECT_EQ(std::u16string(wide), entry.text);
    char narrow[256] = {};
    const int length = LoadStringA(library, entry.number, narrow, 256);
    ASSERT_GT(length, 0);
    WCHAR back[256] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, narrow, length, back, 256), 0);
    // Equality after the round trip shows the narrow read lost no character.
    EXPECT_EQ(std::u16string(back), entry.text);
    FreeLibrary(library);
  }
}

TEST_F(LanguageModules, AModuleWithoutATextLeavesItToTheBuiltInTable) {
  // partial_texts, installed as the German module, holds 102 but not 103.
  Install("partial_texts", "zunaresgr");
  KeloPlatformSetSystemLangID(0x0407);
  LoadLanguageModule();
  // Capture starts after loading, so only the lines of the two lookups are compared.
  kelo::testing::DebugCapture capture;
  EXPECT_EQ(Text(102), "Ausrichtung");
  EXPECT_EQ(Text(103), "Landscape");
  ReleaseLanguageModule();
  const std::vector<std::string> expected = {
      "--Fendra:getStrFromID : 102 => Ausrichtung",
      "--Fendra:Err : Can not load resource dll!! 103\n",
      "--Fendra:getStrFromID : 103 => Landscape",
  };
  EXPECT_EQ(capture.Texts(), expected);
}

TEST_F(LanguageModules, ClosingOneSheetKeepsTheOtherSheetsTexts) {
  InstallAll();
  KeloPlatformSetSystemLangID(0x0407);
  // Each load counts: the module stays until every load has been released.
  LoadLanguageModule();  // first sheet
  LoadLanguageModule();  // second sheet
  ReleaseLanguageModule();
  EXPECT_EQ(Text(101), "Einheiten");
  ReleaseLanguageModule();
  EXPECT_EQ(Text(101), "Units");
  // A release with no sheet open changes nothing.
  ReleaseLanguageModule();
  LoadLanguageModule();
  EXPECT_EQ(Text(101), "Einheiten");
  ReleaseLanguageModule();
}

TEST_F(LanguageModules, ASecondSheetTakesTheLanguageOfItsMoment) {
  InstallAll();
  KeloPlatformSetSystemLangID(0x0407);
  LoadLanguageModule();
  KeloPlatformSetSystemLangID(0x040C);
  // The latest load's module serves every open sheet, and one release does not bring the earlier
  // module back.
  LoadLanguageModule();
  EXPECT_EQ(Text(103), "Paysage");
  EXPECT_EQ(Text(143), "G\xC3\xA9n\xC3\xA9ral");  // the default ANSI code page is UTF-8
  ReleaseLanguageModule();
  EXPECT_EQ(Text(143), "G\xC3\xA9n\xC3\xA9ral");
  ReleaseLanguageModule();
}

TEST_F(LanguageModules, ASecondSheetWhoseModuleIsMissingKeepsTheFirstSheets) {
  Install("zunaresgr", "zunaresgr");
  KeloPlatformSetSystemLangID(0x0407);
  LoadLanguageModule();
  KeloPlatformSetSystemLangID(0x0411);  // no Japanese module on this machine
  kelo::testing::DebugCapture capture;
  // The failed load logs an error and keeps the loaded module, yet it still needs its own release,
  // as the two releases below show.
  LoadLanguageModule();
  EXPECT_EQ(capture.Texts().back(), "--Fendra:Err : Can not load resource dll\n");
  EXPECT_EQ(Text(101), "Einheiten");
  ReleaseLanguageModule();
  EXPECT_EQ(Text(101), "Einheiten");
  ReleaseLanguageModule();
  EXPECT_EQ(Text(101), "Units");
}

}  // namespace
