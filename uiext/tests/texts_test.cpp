// The built-in English texts and the lookup without a language module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "builtin_texts.h"
#include "kelo_test_support.h"
#include "language_module.h"

namespace {

// One expected pair: a text number and the exact bytes BuiltinTextFind must return for it.
struct BuiltinCase {
  UINT number;
  const char* text;
};

// clang-format off
const BuiltinCase kBuiltinTexts[] = {
    {101, "Units"}, {102, "Orientation"}, {106, "Basics"}, {107, "Manage labels\xA1\xA6"},
    {119, "Gap/Mark Length"}, {123, "Premium Gloss Synthetic PP"}, {130, "Label"}, {133, "Color"},
    {159, "Color Managment Systems"}, {165, "OK"}, {171, "Manage labels\xA1\xA6"}, {185, "No Ink, Ink Reject"},
    {190, "Unknown"}, {195, "Unknown"}, {196, "The printer status is unknown"}, {197, "Registe Form"},
    {203, "Can't Registe Form"}, {209, "Invlid Copy Count"}, {212, "DocumentProperties Error"}, {213, "About"},
    {214, "Corvida RZ-T300 Windows Printer Driver"}, {215, "Version : "},
};
// clang-format on

TEST(BuiltinTexts, AreTheTextsOfTheirNumbers) {
  for (const auto& entry : kBuiltinTexts) {
    SCOPED_TRACE(entry.number);
    EXPECT_STREQ(BuiltinTextFind(entry.number), entry.text);
  }
}

// Text 107 is "Manage labels" (13 characters) followed by two bytes, so its length is 15 and those
// bytes sit at indices 13 and 14.
TEST(BuiltinTexts, ManageLabelsEndsWithTheEllipsisOfCodePage949) {
  const char* text = BuiltinTextFind(107);
  ASSERT_EQ(std::strlen(text), 15u);
  EXPECT_EQ(static_cast<unsigned char>(text[13]), 0xA1);
  EXPECT_EQ(static_cast<unsigned char>(text[14]), 0xA6);
}

// Numbers 101 through 217 make up the table, and each must have a non-empty text shorter than 50
// bytes. strnlen stops at 50, so a text with no terminator fails the check instead of being read
// past.
TEST(BuiltinTexts, EveryNumberHasATextThatFitsItsSlot) {
  for (UINT number = 101; number <= 217; ++number) {
    SCOPED_TRACE(number);
    const char* text = BuiltinTextFind(number);
    EXPECT_GT(strnlen(text, 50), 0u);
    EXPECT_LT(strnlen(text, 50), 50u);
  }
}

TEST(BuiltinTexts, NumbersOutsideTheTableHaveNoText) {
  // These are numbers just below and above the table, far past it, and the largest UINT. Each must
  // give an empty string, not a null pointer.
  for (UINT number : {0u, 100u, 218u, 1000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(number);
    EXPECT_STREQ(BuiltinTextFind(number), "");
  }
}

class TextsWithoutModule : public kelo::testing::MachineTest {};

TEST_F(TextsWithoutModule, ComeFromTheBuiltInTableAndSaySo) {
  // An English system language, for which the expected log reports "Lang ID = 9".
  KeloPlatformSetSystemLangID(0x0409);
  // The capture starts before LoadLanguageModule, so the load's own messages are part of the
  // expected log.
  kelo::testing::DebugCapture capture;
  LoadLanguageModule();
  char text[256];
  getStrFromID(text, 101);
  EXPECT_STREQ(text, "Units");
  getStrFromID(text, 102);
  EXPECT_STREQ(text, "Orientation");
  ReleaseLanguageModule();
  // Resets the language so later tests start from 0.
  KeloPlatformSetSystemLangID(0);
  // No module is found at the system path. Each lookup therefore logs a "!!! <number>" line before
  // taking its text from the built-in table.
  const std::vector<std::string> expected = {
      "--Fendra:*** Lang ID = 9 ",
      "--Fendra:Load RES DLL Path is C:\\Windows\\System32\\zunareseng.dll",
      "--Fendra:Err : Can not load resource dll\n",
      "--Fendra:Err : Can not load resource dll!!! 101\n",
      "--Fendra:getStrFromID : Units \n",
      "--Fendra:getStrFromID : 101 => Units",
      "--Fendra:Err : Can not load resource dll!!! 102\n",
      "--Fendra:getStrFromID : Orientation \n",
      "--Fendra:getStrFromID : 102 => Orientation",
  };
  EXPECT_EQ(capture.Texts(), expected);
}

TEST_F(TextsWithoutModule, ANumberOutsideTheTableGivesAnEmptyText) {
  char text[256];
  // Filling the buffer with '#' makes the test pass only if getStrFromID writes the terminator
  // itself.
  std::fill(std::begin(text), std::end(text), '#');
  getStrFromID(text, 218);
  EXPECT_STREQ(text, "");
}

}  // namespace
