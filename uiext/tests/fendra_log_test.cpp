// The extension's log line: the prefix, the message, and a 512-byte line that is always ended.
#include <gtest/gtest.h>

#include <string>

#include "fendra_log.h"
#include "kelo_test_support.h"

namespace {

struct LongLineCase {
  size_t messageLength;
  size_t lineLength;  // without the terminator
};

// "--Fendra:" is 9 bytes; the line holds 511 and the terminator.
const LongLineCase kLongLines[] = {
    {0, 9}, {100, 109}, {502, 511}, {503, 511}, {2000, 511},
};

TEST(FendraLog, FormatsBehindThePrefix) {
  kelo::testing::DebugCapture capture;
  FendraLog("KeloGetPrnExt start !Sheet Msg:%08x\n", 2);
  FendraLog("Marginf %.3f %s", 1.5, "mm");
  const auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "--Fendra:KeloGetPrnExt start !Sheet Msg:00000002\n");
  EXPECT_EQ(texts[1], "--Fendra:Marginf 1.500 mm");
}

TEST(FendraLog, LongMessagesAreCutAndEnded) {
  for (const auto& line : kLongLines) {
    SCOPED_TRACE(line.messageLength);
    kelo::testing::DebugCapture capture;
    const std::string message(line.messageLength, 'a');
    FendraLog("%s", message.c_str());
    const auto texts = capture.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size(), line.lineLength);
    EXPECT_EQ(texts[0], ("--Fendra:" + message).substr(0, line.lineLength));
  }
}

}  // namespace
