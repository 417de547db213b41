/*
 * Checks two machine facts exposed through win32.h. The system and Windows directory getters must
 * follow the size-or-count buffer protocol and name folders that exist on the host.
 * GetSystemDefaultLangID is chosen by KELO_LANGID unless a process override is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kelo_test_support.h"
#include "win32.h"

namespace {

class SystemFolders : public kelo::testing::MachineTest {};

TEST_F(SystemFolders, FollowTheBufferProtocol) {
  const struct {
    UINT (*narrow)(LPSTR, UINT);
    UINT (*wide)(LPWSTR, UINT);
    std::string expected;
  } folders[] = {
      {&GetSystemDirectoryA, &GetSystemDirectoryW, "C:\\Windows\\System32"},
      {&GetWindowsDirectoryA, &GetWindowsDirectoryW, "C:\\Windows"},
  };
  for (const auto& folder : folders) {
    const auto length = static_cast<UINT>(folder.expected.size());
    char narrow[64];
    // Success returns the length without the terminator.
    EXPECT_EQ(folder.narrow(narrow, sizeof narrow), length);
    EXPECT_EQ(std::string(narrow), folder.expected);

    // Too small, even by the terminator alone: the size needed, buffer untouched.
    std::fill(std::begin(narrow), std::end(narrow), '#');
    // A buffer of exactly length characters has no room for the terminator, so the call asks for
    // length + 1 and writes nothing; for "C:\\Windows", 10 characters, it returns 11.
    EXPECT_EQ(folder.narrow(narrow, length), length + 1);
    EXPECT_EQ(narrow[0], '#');
    EXPECT_EQ(folder.narrow(nullptr, 0), length + 1);
    EXPECT_EQ(folder.narrow(narrow, length + 1), length);

    WCHAR wide[64];
    EXPECT_EQ(folder.wide(wide, 64), length);
    // Widening char by char is enough because the expected paths are ASCII.
    EXPECT_EQ(std::u16string(wide), std::u16string(folder.expected.begin(), folder.expected.end()));
    EXPECT_EQ(folder.wide(wide, length), length + 1);
  }
}

TEST_F(SystemFolders, ExistOnTheMachine) {
  char folder[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(folder, MAX_PATH), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath(folder)));
  ASSERT_GT(GetWindowsDirectoryA(folder, MAX_PATH), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath(folder)));
}

class SystemLanguage : public ::testing::Test {
 protected:
  // KELO_LANGID is cleared before and after each test so values cannot leak between tests;
  // TearDown also clears the override with 0.
  void SetUp() override { unsetenv("KELO_LANGID"); }
  void TearDown() override {
    unsetenv("KELO_LANGID");
    KeloPlatformSetSystemLangID(0);
  }
};

TEST_F(SystemLanguage, DefaultsToUnitedStatesEnglish) { EXPECT_EQ(GetSystemDefaultLangID(), 0x0409); }

TEST_F(SystemLanguage, EnvironmentChoosesInHexOrDecimal) {
  const struct {
    const char* value;
    LANGID expected;
  } cases[] = {
      {"0x0407", 0x0407}, {"0X40C", 0x040C}, {"1041", 0x0411},  {"0412", 0x019C}, {"", 0x0409},   {"german", 0x0409},
      {"0x", 0x0409},     {"-1", 0x0409},    {"70000", 0x0409}, {"0", 0x0409},    {"7z", 0x0409},
  };
  // Hex needs a 0x or 0X prefix; otherwise digits are decimal even with a leading zero, so "0412"
  // is 412, 0x019C. Empty, non-numeric, trailing garbage, negative, zero and values above 16 bits
  // all fall back to 0x0409.
  for (const auto& c : cases) {
    setenv("KELO_LANGID", c.value, 1);
    EXPECT_EQ(GetSystemDefaultLangID(), c.expected) << '"' << c.value << '"';
  }
}

TEST_F(SystemLanguage, OverrideWinsUntilCleared) {
  setenv("KELO_LANGID", "0x0407", 1);
  // MAKELANGID(0x11, SUBLANG_DEFAULT) is (1 << 10) | 0x11 = 0x0411, which beats the environment's
  // 0x0407.
  KeloPlatformSetSystemLangID(MAKELANGID(0x11, SUBLANG_DEFAULT));
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0411);
  KeloPlatformSetSystemLangID(0);
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0407);
}

}  // namespace
