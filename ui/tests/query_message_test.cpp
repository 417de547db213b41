// The job query's message format, with keloui's own string resources.
#include <gtest/gtest.h>

#include "keloui_fixture.h"
#include "query_message.h"

namespace kelo::testing {
namespace {

class QueryMessageTest : public KelouiTest {
 protected:
  void SetUp() override {
    KelouiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(DriverInstall(ShippedDataFile()));
    ASSERT_NO_FATAL_FAILURE(Load());
  }

  // Fills size + 1 units with '#'. The check on buffer[size] then shows that QueryMessageFormat
  // never writes past the size it was given. The count it returns comes back through needed.
  std::u16string Format(const char16_t* format, std::vector<QueryMessageArgument> arguments, DWORD size = 128, DWORD* needed = nullptr) {
    std::vector<WCHAR> buffer(size + 1, u'#');
    const DWORD count = QueryMessageFormat(keloui_, buffer.data(), size, format, arguments.data(), arguments.size());
    if (needed != nullptr) *needed = count;
    EXPECT_EQ(buffer[size], u'#');
    return Text(buffer.data(), size);
  }
};

TEST_F(QueryMessageTest, EachConversion) {
  struct Case {
    const char16_t* format;
    std::vector<QueryMessageArgument> arguments;
    std::u16string text;
    DWORD needed;
  };
  // needed counts the terminator, so "OK" needs 2 + 1 and "-10 4294967286" needs 14 + 1. An
  // unknown id such as 4242 gives no text, and %% gives one percent sign. An unknown %q keeps only
  // its letter, and a lone trailing % is dropped.
  const Case cases[] = {
      {u"%!", {{nullptr, 1904}}, u"Form size is too big for the plotter", 37},
      {u"<%s> %!", {{u"A4", 0}, {nullptr, 1914}}, u"<A4> Form not loaded in the plotter", 36},
      {u"[%!]", {{nullptr, 4242}}, u"[]", 3},
      {u"[%s]", {{nullptr, 0}}, u"[ ]", 3},  // the space is not counted
      {u"%c%c", {{nullptr, u'O'}, {nullptr, u'K'}}, u"OK", 3},
      {u"%d %u", {{nullptr, 0xFFFFFFF6u}, {nullptr, 0xFFFFFFF6u}}, u"-10 4294967286", 15},
      {u"%x %X", {{nullptr, 0xBEEFu}, {nullptr, 0xBEEFu}}, u"beef BEEF", 10},
      {u"100%% %q%", {}, u"100% q", 7},
      {u"%d %s", {}, u"0  ", 3},  // arguments past the end: zero and a missing text
  };
  for (const Case& c : cases) {
    DWORD needed = 0;
    EXPECT_EQ(Format(c.format, c.arguments, 128, &needed), c.text);
    EXPECT_EQ(needed, c.needed) << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(QueryMessageTest, ABufferIsCutAndAlwaysEnded) {
  DWORD needed = 0;
  // With ten units the text keeps nine characters and its terminator, yet the whole need of 26 + 1
  // is reported. A single unit holds only the terminator.
  EXPECT_EQ(Format(u"%!", {{nullptr, 1902}}, 10, &needed), u"Failed to");
  EXPECT_EQ(needed, 27u);
  EXPECT_EQ(Format(u"%!", {{nullptr, 1902}}, 1, &needed), u"");
  EXPECT_EQ(needed, 27u);
  // A null buffer of size zero only counts: message 1903 needs 42 units.
  EXPECT_EQ(QueryMessageFormat(keloui_, nullptr, 0, u"%!", std::vector<QueryMessageArgument>{{nullptr, 1903}}.data(), 1), 42u);
}

}  // namespace
}  // namespace kelo::testing
