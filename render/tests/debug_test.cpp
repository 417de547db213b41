// The technician's aids: the debug switches of the ini file, the driver log kept only inside
// the spooler service, and the debug pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "debug/debug_options.h"
#include "debug/debug_picture.h"
#include "debug/driver_log.h"
#include "kelo_test_support.h"

namespace {

// Each test runs on a fresh machine from MachineTest. TearDown closes any driver log a test opened
// and clears the process image set with KeloPlatformSetProcessImage, so neither an open log nor a
// spooler identity carries into the next test.
class DebugAidsTest : public kelo::testing::MachineTest {
 protected:
  void TearDown() override {
    DriverLogClose();
    KeloPlatformSetProcessImage(nullptr);
    MachineTest::TearDown();
  }

  // Writes the switch file the driver reads. The folder is made first, because an ofstream on a
  // missing folder opens nothing and the text would be lost without notice.
  void IniWrite(const std::string& text) const {
    std::filesystem::create_directories(HostPath("C:\\Temp"));
    std::ofstream(HostPath("C:\\Temp\\ZunaJet.ini")) << text;
  }

  // The names of the files in c:\temp that start with `prefix`.
  std::vector<std::string> TempFiles(const std::string& prefix) const {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder yield no names instead of throwing, so a test
    // can check for no files when nothing was ever written.
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\temp"), error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    // Sorted, so the list compares equal whatever order the directory returns.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Pointers to all eight switch fields, so one loop can set or check every one of them.
BOOL DebugOptions::*const kSwitches[] = {&DebugOptions::LogPrint,   &DebugOptions::SaveOriginal, &DebugOptions::SaveColor,
                                         &DebugOptions::SaveImg180, &DebugOptions::SaveMirror,   &DebugOptions::SaveCMS,
                                         &DebugOptions::SaveMargin, &DebugOptions::SaveLandScape};

TEST_F(DebugAidsTest, WithoutTheIniFileEverySwitchIsOff) {
  // Every switch is set on first, so the test proves the load turns them off rather than finding
  // them already off.
  for (auto field : kSwitches) g_debugOptions.*field = TRUE;
  DebugOptionsLoad();
  for (auto field : kSwitches) EXPECT_FALSE(g_debugOptions.*field);
}

TEST_F(DebugAidsTest, AnyNonzeroValueTurnsASwitchOn) {
  // Only section [1000C] is read: SaveLandScape=1 sits under [Other] and stays off. The values 7,
  // 12 and 2 also turn switches on.
  IniWrite(
      "[1000C]\nLogPrint=1\nSaveOriginal=0\nSaveColor=7\nSaveImg180=12\nSaveMirror=0\nSaveCMS=1\nSaveMargin=2\n"
      "[Other]\nSaveLandScape=1\n");
  DebugOptionsLoad();
  EXPECT_TRUE(g_debugOptions.LogPrint);
  EXPECT_FALSE(g_debugOptions.SaveOriginal);
  EXPECT_TRUE(g_debugOptions.SaveColor);
  EXPECT_TRUE(g_debugOptions.SaveImg180);
  EXPECT_FALSE(g_debugOptions.SaveMirror);
  EXPECT_TRUE(g_debugOptions.SaveCMS);
  EXPECT_TRUE(g_debugOptions.SaveMargin);
  EXPECT_FALSE(g_debugOptions.SaveLandScape);  // another section
}

TEST_F(DebugAidsTest, OutsideTheSpoolerThereIsNoLog) {
  // Any process image other than the spooler's: no log opens, DriverLog writes nothing and returns
  // 0, and no keloprn_ file appears.
  KeloPlatformSetProcessImage("C:\\Program Files\\Labels\\labels.exe");
  EXPECT_FALSE(DriverLogOpen());
  EXPECT_EQ(DriverLog("page %d\n", 1), 0);
  EXPECT_TRUE(TempFiles("keloprn_").empty());
}

TEST_F(DebugAidsTest, InsideTheSpoolerALongMessageIsCutTo1023Characters) {
  // The name is upper case here and lower case in the entry tests, and both count as the spooler.
  KeloPlatformSetProcessImage("C:\\Windows\\System32\\SPOOLSV.EXE");
  ASSERT_TRUE(DriverLogOpen());
  const auto files = TempFiles("keloprn_");
  ASSERT_EQ(files.size(), 1u);
  // The log file is named after the time it was opened, as hours, minutes and seconds.
  EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(keloprn_[0-2][0-9][0-5][0-9][0-5][0-9]\.log)"))) << files[0];

  const std::string message(2000, 'x');
  // Each line gets an 11-character "[mm:ss.mmm]" stamp, and the cut includes it: 11 stamp
  // characters plus 1012 of the 2000 x's make the 1023 returned.
  EXPECT_EQ(DriverLog("%s", message.c_str()), 1023);
  // 10 characters of text plus the 11 of the stamp.
  EXPECT_EQ(DriverLog("Send Done\n"), 11 + 10);
  const std::string text = kelo::testing::ReadHostFile(HostPath("C:\\temp\\" + files[0]));
  // Both lines reach the file exactly as counted: 1023 + 21 = 1044 bytes.
  ASSERT_EQ(text.size(), 1023u + 21u);
  EXPECT_TRUE(std::regex_match(text.substr(0, 11), std::regex(R"(\[[0-5][0-9]:[0-5][0-9]\.[0-9]{3}\])"))) << text.substr(0, 11);
  EXPECT_EQ(text.substr(11, 1012), std::string(1012, 'x'));
  EXPECT_EQ(text.substr(1023 + 11), "Send Done\n");
  DriverLogClose();
  // Once the log is closed, DriverLog writes nothing and returns 0.
  EXPECT_EQ(DriverLog("after\n"), 0);
}

// Little-endian readers for the header fields. at() throws on a short file instead of reading past
// its end.
uint32_t Read32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + i))) << (8 * i);
  return value;
}

uint32_t Read16(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at))) | static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 1))) << 8;
}

TEST_F(DebugAidsTest, DebugPictureIsAPlainBottomUpBitmap) {
  BYTE pixels[24];
  for (int i = 0; i < 24; ++i) pixels[i] = static_cast<BYTE>(0x10 + i);
  // 4 x 2 pixels of 3 bytes make rows of 12 bytes. That is already a multiple of 4, so the 24
  // bytes go out with no row padding.
  DebugPictureWrite(pixels, 12, 4, 2);
  const auto files = TempFiles("kelo_");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(kelo_[0-9]{3}\.bmp)"))) << files[0];
  const std::string file = kelo::testing::ReadHostFile(HostPath("C:\\temp\\" + files[0]));
  // A 14-byte file header, a 40-byte information header and 24 pixel bytes: 78.
  ASSERT_EQ(file.size(), 78u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(Read32(file, 2), 78u);  // file size
  EXPECT_EQ(Read16(file, 6), 0u);   // reserved
  EXPECT_EQ(Read16(file, 8), 0u);
  EXPECT_EQ(Read32(file, 10), 54u);  // pixel data offset
  EXPECT_EQ(Read32(file, 14), 40u);  // information header size
  EXPECT_EQ(Read32(file, 18), 4u);   // width
  EXPECT_EQ(Read32(file, 22), 2u);   // height, positive: bottom-up
  EXPECT_EQ(Read16(file, 26), 1u);   // planes
  EXPECT_EQ(Read16(file, 28), 24u);  // bits per pixel
  EXPECT_EQ(Read32(file, 30), 0u);   // no compression
  EXPECT_EQ(Read32(file, 34), 24u);  // image size
  // Resolution and palette counts, all zero.
  for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(Read32(file, at), 0u) << "offset " << at;
  // The rows are copied in the order given, so the buffer's first row is the picture's bottom row.
  EXPECT_EQ(std::memcmp(file.data() + 54, pixels, sizeof pixels), 0);
}

TEST_F(DebugAidsTest, DebugPicturesAreNumberedInOrderEvenWhenOneIsNotWritten) {
  BYTE pixel[12] = {};
  DebugPictureWrite(pixel, 12, 4, 1);
  const auto first = TempFiles("kelo_");
  ASSERT_EQ(first.size(), 1u);
  // The three digits after "kelo_" are the picture's number. It goes on from earlier pictures, so
  // the test works from whatever number this one got.
  const int number = std::stoi(first[0].substr(5, 3));
  // The folder is taken by a file: this picture cannot be written, but it has its number.
  std::filesystem::remove_all(HostPath("C:\\temp"));
  // A file named C:\temp stands where the folder should be.
  std::ofstream(HostPath("C:\\temp")) << "not a folder";
  DebugPictureWrite(pixel, 12, 4, 1);
  std::filesystem::remove(HostPath("C:\\temp"));
  // Nothing recreates the folder after the file is removed, so this write has to make it itself.
  DebugPictureWrite(pixel, 12, 4, 1);
  char expected[32];
  std::snprintf(expected, sizeof expected, "kelo_%03d.bmp", number + 2);
  // Only the third picture exists, and it carries number + 2: the failed write still used up
  // number + 1.
  EXPECT_EQ(TempFiles("kelo_"), std::vector<std::string>{expected});
}

}  // namespace
