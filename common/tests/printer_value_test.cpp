/*
 * Checks PrinterValueMake, which maps an id (plus a pen set and pen count for pen data) to a
 * value's name and exact size. Also checks PrinterValueAnswerFits, which accepts a spooler answer
 * only when its status, type and needed size all match that value.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/printer_value.h"

namespace {

// Copies the name, so EXPECT_EQ compares text rather than pointers.
std::u16string Name(const PrinterValue& value) { return std::u16string(value.name); }

TEST(PrinterValueTest, TableValuesHaveTheirNamesAndExactSizes) {
  struct Case {
    PrinterValueId id;
    DWORD penSet, penCount;
    const char16_t* name;
    DWORD size;
  };
  // The pen data name ends in the set number, and its size is two bytes a pen; for example, 5 pens
  // give 10 bytes and 32 pens give 64.
  const Case cases[] = {
      {PRINTER_VALUE_COLOR_INFO, 0, 0, u"ColorInfo", 120},
      {PRINTER_VALUE_DEV_PELS_DPI, 0, 0, u"DevPelsDPI", 4},
      {PRINTER_VALUE_HT_PATTERN_SIZE, 0, 0, u"HTPatternSize", 4},
      {PRINTER_VALUE_INSTALLED_FORM, 0, 0, u"InstalledForm", 88},
      {PRINTER_VALUE_PTR_PROP_DATA, 0, 0, u"PtrPropData", 4},
      {PRINTER_VALUE_INDEX_PEN_DATA, 0, 0, u"IndexPenData", 1},
      {PRINTER_VALUE_PEN_DATA, 1, 1, u"PenData1", 2},
      {PRINTER_VALUE_PEN_DATA, 3, 5, u"PenData3", 10},
      {PRINTER_VALUE_PEN_DATA, 8, 32, u"PenData8", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    PrinterValue value;
    ASSERT_TRUE(PrinterValueMake(c.id, c.penSet, c.penCount, &value));
    EXPECT_EQ(Name(value), c.name);
    EXPECT_EQ(value.size, c.size);
  }
}

TEST(PrinterValueTest, PenDataOutsideItsSetsAndPenCountsIsRefused) {
  // Sets 0 and 9 and pen counts 0 and 33 are refused, while set 8 with 32 pens and set 1 with 1
  // pen are accepted above.
  const DWORD cases[][2] = {{0, 4}, {9, 4}, {1, 0}, {1, 33}};
  for (const auto& c : cases) {
    PrinterValue value;
    EXPECT_FALSE(PrinterValueMake(PRINTER_VALUE_PEN_DATA, c[0], c[1], &value)) << c[0] << " " << c[1];
  }
}

// Only ERROR_MORE_DATA with REG_BINARY and exactly 4 needed bytes fits. An empty value with
// ERROR_SUCCESS fails because 0 is not 4.
TEST(PrinterValueTest, AnswerFitsOnlyWithExactlyTheSizeAsBinary) {
  PrinterValue flags;
  ASSERT_TRUE(PrinterValueMake(PRINTER_VALUE_PTR_PROP_DATA, 0, 0, &flags));
  struct Case {
    const char* what;
    DWORD status, type, needed;
    bool fits;
  };
  // clang-format off
  const Case cases[] = {
      {"four binary bytes", ERROR_MORE_DATA, REG_BINARY, 4, true},
      {"eight binary bytes", ERROR_MORE_DATA, REG_BINARY, 8, false},
      {"three binary bytes", ERROR_MORE_DATA, REG_BINARY, 3, false},
      {"a DWORD value", ERROR_MORE_DATA, REG_DWORD, 4, false},
      {"an empty value", ERROR_SUCCESS, REG_BINARY, 0, false},
      {"no value", ERROR_FILE_NOT_FOUND, REG_NONE, 0, false},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(PrinterValueAnswerFits(&flags, c.status, c.type, c.needed), c.fits) << c.what;
}

}  // namespace
