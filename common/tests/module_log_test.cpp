/*
 * Tests the module log. ModuleLogOpen creates a file in the machine's c:\temp, named after the
 * module and the local time of opening. ModuleLogPrint writes each time-stamped line both to that
 * file and to the debugger, and ModuleLogClose ends the log. DebugLogStamped and DebugLogPrefixed
 * write to the debugger only, and DebugCapture collects what they send. The tests find log files
 * by listing c:\temp for the module's prefix, and the fixture closes its log in TearDown, so a
 * test may leave the log open.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "log/module_log.h"

namespace {

using kelo::testing::DebugCapture;
using kelo::testing::ReadHostFile;

// Seconds since midnight, for comparing clock readings with a file name's time; for example
// 13:05:09 gives 13*3600 + 5*60 + 9 = 47109.
int SecondsOfDay(const SYSTEMTIME& t) { return t.wHour * 3600 + t.wMinute * 60 + t.wSecond; }

class ModuleLogTest : public kelo::testing::MachineTest {
 protected:
  // This runs after every test, even when the log was never opened
  // (ClosedLogWritesNothingAndReturnsZero) or was already closed by the test
  // (AppendKeepsEarlierLinesTruncateDoesNot).
  void TearDown() override {
    ModuleLogClose(&log_);
    MachineTest::TearDown();
  }

  // The log files of `module` in the machine's c:\temp.
  std::vector<std::string> LogFiles(const std::string& module) const {
    std::vector<std::string> files;
    std::error_code error;
    // With the error_code overload, a missing c:\temp gives an end iterator instead of throwing,
    // so the list is just empty. ClosedLogWritesNothingAndReturnsZero depends on this.
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("c:\\temp"), error)) {
      const std::string name = entry.path().filename().string();
      // rfind(..., 0) == 0 is a starts-with test. The trailing "_" stops "kelomon" from also
      // matching a module such as "kelomon2".
      if (name.rfind(module + "_", 0) == 0) files.push_back(entry.path().string());
    }
    return files;
  }

  // Zero-initialised, so a test that never calls ModuleLogOpen prints through a log that has never
  // been opened.
  ModuleLog log_{};
};

// One complete line: an 11-character "[mm:ss.mmm]" stamp whose minute and second run from 00 to
// 59, then any text, up to and including a single newline.
const std::regex kStampedLine(R"(\[[0-5]\d:[0-5]\d\.\d{3}\][^\n]*\n)");

TEST_F(ModuleLogTest, FileIsNamedWithTheLoadTimeUnderCTemp) {
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  ASSERT_TRUE(ModuleLogOpen(&log_, "kelomon", FALSE));
  GetLocalTime(&after);

  auto files = LogFiles("kelomon");
  ASSERT_EQ(files.size(), 1u);
  const std::string name = std::filesystem::path(files[0]).filename().string();
  std::smatch parts;
  // Groups 1 to 3 are the hour, minute and second of the time of opening.
  ASSERT_TRUE(std::regex_match(name, parts, std::regex(R"(kelomon_(\d\d)(\d\d)(\d\d)\.log)"))) << name;
  // For example, kelomon_093015.log gives 9*3600 + 30*60 + 15 = 34215 seconds.
  const int named = std::stoi(parts[1]) * 3600 + std::stoi(parts[2]) * 60 + std::stoi(parts[3]);
  // Across midnight the window wraps; otherwise the name lies between the two readings.
  if (SecondsOfDay(before) <= SecondsOfDay(after)) {
    EXPECT_GE(named, SecondsOfDay(before));
    EXPECT_LE(named, SecondsOfDay(after));
  }
}

TEST_F(ModuleLogTest, LineIsStampedWrittenAtOnceAndSentToTheDebugger) {
  DebugCapture debug;
  ASSERT_TRUE(ModuleLogOpen(&log_, "kelomon", FALSE));
  const int length = ModuleLogPrint(&log_, "Start Doc:%s Port:%d\n", "Label", 3);

  const std::string content = ReadHostFile(LogFiles("kelomon").at(0));  // read while still open
  // The return value counts the whole line, stamp included: 11 + 23 characters of "Start Doc:Label
  // Port:3\n" = 34, which is the file's size.
  EXPECT_EQ(static_cast<size_t>(length), content.size());
  EXPECT_TRUE(std::regex_match(content, std::regex(R"(\[[0-5]\d:[0-5]\d\.\d{3}\]Start Doc:Label Port:3\n)"))) << content;
  // The debugger receives exactly one text, and it is byte for byte the line in the file.
  EXPECT_EQ(debug.Texts(), std::vector<std::string>{content});
}

TEST_F(ModuleLogTest, LongMessageIsCutTo1023Characters) {
  ASSERT_TRUE(ModuleLogOpen(&log_, "keloprn", FALSE));
  const std::string message(2000, 'x');
  EXPECT_EQ(ModuleLogPrint(&log_, "%s", message.c_str()), MODULE_LOG_MAX_TEXT);
  const std::string content = ReadHostFile(LogFiles("keloprn").at(0));
  ASSERT_EQ(content.size(), 1023u);
  // The cut falls on the message: 11 stamp characters plus 1012 of the 2000 'x's make the 1023.
  EXPECT_EQ(content.substr(11), std::string(1023 - 11, 'x'));
}

TEST_F(ModuleLogTest, ClosedLogWritesNothingAndReturnsZero) {
  DebugCapture debug;
  // A log that was never opened returns 0, sends nothing to the debugger and creates no file.
  EXPECT_EQ(ModuleLogPrint(&log_, "nothing %d\n", 1), 0);
  EXPECT_TRUE(debug.Texts().empty());
  EXPECT_TRUE(LogFiles("kelomon").empty());
}

TEST_F(ModuleLogTest, AppendKeepsEarlierLinesTruncateDoesNot) {
  for (BOOL append : {TRUE, FALSE}) {
    SCOPED_TRACE(append ? "append" : "truncate");
    // The name depends on the clock: an earlier file waits under every name of the next two minutes.
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::filesystem::create_directories(HostPath("c:\\temp"));
    // Names wrap past midnight through % 24; for example, s = 86400 gives instlog_000000.log.
    for (int s = SecondsOfDay(now); s < SecondsOfDay(now) + 120; ++s) {
      char name[64];
      std::snprintf(name, sizeof name, "c:\\temp\\instlog_%02d%02d%02d.log", s / 3600 % 24, s / 60 % 60, s % 60);
      std::FILE* earlier = std::fopen(HostPath(name).c_str(), "wb");
      ASSERT_NE(earlier, nullptr);
      std::fputs("earlier\n", earlier);
      std::fclose(earlier);
    }
    ASSERT_TRUE(ModuleLogOpen(&log_, "instlog", append));
    const int length = ModuleLogPrint(&log_, "Check whether Installed Driver or Files exsited or not.\n");
    ModuleLogClose(&log_);

    size_t written = 0;
    for (const auto& path : LogFiles("instlog")) {
      const std::string content = ReadHostFile(path);
      // Pre-created files that the log did not touch still hold only "earlier\n" and are skipped.
      // Exactly one file may differ from them.
      if (content == "earlier\n") continue;
      ++written;
      const std::string expectedStart = append ? "earlier\n" : "";
      // When appending, the file is the 8 earlier bytes plus the line; when truncating, it is the
      // line alone.
      EXPECT_EQ(content.size(), expectedStart.size() + static_cast<size_t>(length));
      EXPECT_EQ(content.substr(0, expectedStart.size()), expectedStart);
      EXPECT_TRUE(std::regex_match(content.substr(expectedStart.size()), kStampedLine));
    }
    EXPECT_EQ(written, 1u);
    // Clears c:\temp, so the truncate pass counts only files it created itself.
    std::filesystem::remove_all(HostPath("c:\\temp"));
  }
}

// Three threads each print 200 lines of 200 copies of one letter. Every line must come out whole,
// with its stamp.
TEST_F(ModuleLogTest, ConcurrentLinesNeverInterleave) {
  ASSERT_TRUE(ModuleLogOpen(&log_, "kelomon", FALSE));
  struct Writer {
    ModuleLog* log;
    char letter;
  };
  auto write = [](LPVOID parameter) -> DWORD {
    auto* writer = static_cast<Writer*>(parameter);
    const std::string line(200, writer->letter);
    for (int i = 0; i < 200; ++i) ModuleLogPrint(writer->log, "%s\n", line.c_str());
    return 0;
  };
  Writer writers[] = {{&log_, 'a'}, {&log_, 'b'}, {&log_, 'c'}};
  HANDLE threads[3];
  // A captureless lambda converts to the thread-procedure function pointer that CreateThread
  // expects.
  for (int i = 0; i < 3; ++i) threads[i] = CreateThread(nullptr, 0, write, &writers[i], 0, nullptr);
  ASSERT_EQ(WaitForMultipleObjects(3, threads, TRUE, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  for (HANDLE thread : threads) CloseHandle(thread);

  const std::string content = ReadHostFile(LogFiles("kelomon").at(0));
  const std::regex line(R"(\[[0-5]\d:[0-5]\d\.\d{3}\](a{200}|b{200}|c{200}))");
  size_t lines = 0;
  // Splits the file at each newline. If the last line has no newline, ASSERT_NE fails.
  for (size_t start = 0; start < content.size();) {
    size_t end = content.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    ASSERT_TRUE(std::regex_match(content.substr(start, end - start), line)) << "line " << lines;
    ++lines;
    start = end + 1;
  }
  // 3 threads × 200 lines = 600.
  EXPECT_EQ(lines, 600u);
}

TEST(DebugLog, StampedLineGoesToTheDebuggerOnly) {
  DebugCapture debug;
  // 11 stamp characters plus the 32 characters of the formatted message.
  EXPECT_EQ(DebugLogStamped("Failed to Read Ret = %d rLen = %d\n", 0, 7), 11 + 32);
  ASSERT_EQ(debug.Texts().size(), 1u);
  EXPECT_TRUE(std::regex_match(debug.Texts()[0], std::regex(R"(\[[0-5]\d:[0-5]\d\.\d{3}\]Failed to Read Ret = 0 rLen = 7\n)")));
}

TEST(DebugLog, PrefixedLineIsCutToItsBuffer) {
  DebugCapture debug;
  // The 9-character prefix plus the 18 characters of "ui fread iRet = 1\n".
  EXPECT_EQ(DebugLogPrefixed("--Fendra:", "ui fread iRet = %d\n", 1), 9 + 18);
  const std::string message(600, 'y');
  // An overlong message is cut to the buffer's size less one, prefix included, so the line keeps
  // no trailing newline.
  EXPECT_EQ(DebugLogPrefixed("--Fendra:", "%s", message.c_str()), DEBUG_LOG_PREFIXED_BUFFER - 1);
  ASSERT_EQ(debug.Texts().size(), 2u);
  EXPECT_EQ(debug.Texts()[0], "--Fendra:ui fread iRet = 1\n");
  EXPECT_EQ(debug.Texts()[1], "--Fendra:" + std::string(DEBUG_LOG_PREFIXED_BUFFER - 1 - 9, 'y'));
}

}  // namespace
