/*
 * Checks GetPrivateProfileIntA and GetPrivateProfileIntW against ini files written straight into
 * the test machine's folders. ProfileTest::WriteFile puts exact bytes at a Windows path through
 * HostPath, and each test then reads integers back to pin down how sections and keys are matched,
 * how values are parsed and clipped, where a file name without a drive is looked up, which
 * byte-order marks select an encoding, and that missing, odd or damaged files give the caller's
 * default.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "kelo_test_support.h"
#include "win32.h"

#include <sys/stat.h>

namespace {

using namespace std::literals;

class ProfileTest : public kelo::testing::MachineTest {
 protected:
  void WriteFile(const std::string& windowsPath, std::string_view bytes) {
    const std::filesystem::path host = HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    // Binary mode with truncation, so CR LF endings and byte-order marks reach the file exactly as
    // given and an older, longer file leaves nothing behind.
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

std::string Utf16LeWithMark(std::u16string_view text) {
  // Starts with the FF FE mark and stores each UTF-16 unit low byte first: u'A' (0x0041) becomes
  // 41 00.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST_F(ProfileTest, ReadsIntegersTheWayTheDebugSwitchesAreRead) {
  // The lines mix CR LF endings, blanks and tabs around names and values, a comment line, a
  // repeated key and a second section of the same name, so every case below reads from one file.
  WriteFile("C:\\Temp\\ZunaJet.ini",
            "; switches of the render driver\r\n"
            "[1000C]\r\n"
            "LogPrint=1\r\n"
            "  SaveColor =  7  \r\n"
            "\tSaveImg180\t=\t0x1F\r\n"
            "SaveMirror=-3\r\n"
            "SaveCMS=12abc\r\n"
            "SaveMargin=\r\n"
            "SaveLandScape=abc\r\n"
            "; SaveOriginal=8\r\n"
            "Quoted=\"42\"\r\n"
            "Big=99999999999\r\n"
            "Upper=0XfF\r\n"
            "Twice=1\r\n"
            "Twice=2\r\n"
            "[Other]\r\n"
            "SaveOriginal=5\r\n"
            "[ 1000c ]\r\n"
            "Later=9\r\n");
  const struct {
    const char* section;
    const char* key;
    INT defaultValue;
    UINT expected;
  } cases[] = {
      {"1000C", "LogPrint", 0, 1},
      {"1000c", "LOGPRINT", 0, 1},      // names without regard to case
      {" 1000C ", " LogPrint ", 0, 1},  // the caller's names are trimmed too
      {"1000C", "SaveColor", 0, 7},     // blanks around names and values
      {"1000C", "saveimg180", 0, 31},   // hexadecimal
      {"1000C", "Upper", 0, 255},
      {"1000C", "SaveMirror", 9, 0},     // negative reads as 0
      {"1000C", "SaveCMS", 0, 12},       // the leading number only
      {"1000C", "SaveMargin", 5, 5},     // an empty value is no value
      {"1000C", "SaveLandScape", 5, 0},  // a value without digits reads as 0
      {"1000C", "SaveOriginal", 3, 3},   // commented out here, set in another section
      {"1000C", "Quoted", 0, 42},
      {"1000C", "Big", 0, 0xFFFFFFFFu},
      {"1000C", "Twice", 0, 1},  // the first line of a key counts
      {"1000C", "Later", 0, 9},  // a second section of the name adds to the first
      {"1000C", "SaveMissing", 4, 4},
      {"Missing", "LogPrint", 4, 4},
      {"1000C", "SaveMissing", -1, 0xFFFFFFFFu},  // the default comes back as given
  };
  // The last case asks for default -1 and expects 0xFFFFFFFF, the same bits read as UINT; Big
  // overflows 32 bits and is clipped to that value too.
  for (const auto& c : cases) {
    EXPECT_EQ(GetPrivateProfileIntA(c.section, c.key, c.defaultValue, "C:\\Temp\\ZunaJet.ini"), c.expected) << c.section << " " << c.key;
  }
  // The file name is matched without regard to case, and the W call reads the same file as the A
  // call.
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "SaveColor", 0, "c:\\temp\\zunajet.ini"), 7u);
  EXPECT_EQ(GetPrivateProfileIntW(u"1000C", u"SaveImg180", 0, u"C:\\TEMP\\ZUNAJET.INI"), 31u);
}

TEST_F(ProfileTest, MissingFileOrNamesGiveTheDefault) {
  // Before the file exists the default comes back unchanged, 0 and 17 alike.
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 0, "C:\\Temp\\ZunaJet.ini"), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 17, "C:\\Temp\\ZunaJet.ini"), 17u);
  WriteFile("C:\\Temp\\ZunaJet.ini", "[1000C]\nLogPrint=1\n");
  // A null section or key gives the default even though the file exists.
  EXPECT_EQ(GetPrivateProfileIntA(nullptr, "LogPrint", 6, "C:\\Temp\\ZunaJet.ini"), 6u);
  EXPECT_EQ(GetPrivateProfileIntA("1000C", nullptr, 6, "C:\\Temp\\ZunaJet.ini"), 6u);
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 6, "C:\\Temp"), 6u);  // a folder
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 6, "\\\\server\\share\\ZunaJet.ini"), 6u);
  // An ordinary read of a FIFO would block until a writer came, so this line would hang rather
  // than fail if the file were opened for reading.
  ASSERT_EQ(mkfifo(HostPath("C:\\Temp\\pipe.ini").c_str(), 0600), 0);
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 6, "C:\\Temp\\pipe.ini"), 6u);  // not read, not waited on
}

TEST_F(ProfileTest, AFileNameWithoutADriveLivesInTheWindowsFolder) {
  WriteFile("C:\\Windows\\kelo.ini", "[s]\nk=11\n");
  WriteFile("C:\\Temp\\only.ini", "[s]\nk=12\n");
  // A name without a drive is taken relative to C:\Windows: kelo.ini is found there in any case
  // and only.ini is not, because it lives in C:\Temp.
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", 0, "kelo.ini"), 11u);
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", 0, "KELO.INI"), 11u);
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", 0, "only.ini"), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", 0, "..\\Temp\\only.ini"), 12u);
  // From C:\Windows one ".." reaches C:\; the extra steps stop at the drive root, so three of them
  // still land on C:\Temp.
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", 0, "..\\..\\..\\Temp\\only.ini"), 12u);  // never above the drive
}

TEST_F(ProfileTest, MarkedUtf16AndUtf8FilesRead) {
  WriteFile("C:\\Temp\\wide.ini", Utf16LeWithMark(u"[Gr\u00F6\u00DFe]\r\nBreite=640\r\n[1000C]\r\nLogPrint=0x10\r\n"));
  // The wide section name matches the UTF-16 file, and the same name passed to the A call as UTF-8
  // bytes matches too, so A names are read as UTF-8.
  EXPECT_EQ(GetPrivateProfileIntW(u"Gr\u00F6\u00DFe", u"breite", 0, u"C:\\Temp\\wide.ini"), 640u);
  EXPECT_EQ(GetPrivateProfileIntA("Gr\xC3\xB6\xC3\x9F"
                                  "e",
                                  "Breite", 0, "C:\\Temp\\wide.ini"),
            640u);
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 0, "C:\\Temp\\wide.ini"), 16u);

  // A UTF-8 file with the EF BB BF mark reads the same as one without it.
  WriteFile("C:\\Temp\\marked.ini", "\xEF\xBB\xBF[1000C]\nLogPrint=3\n");
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 0, "C:\\Temp\\marked.ini"), 3u);
}

TEST_F(ProfileTest, LongLinesAndJunkAreHarmless) {
  // A fixed seed makes the junk identical on every run, so a failure repeats.
  std::mt19937 random(4242);
  std::string junk(64 * 1024, '\0');
  for (auto& byte : junk) byte = static_cast<char>(random());
  junk[0] = 'x';  // not a byte-order mark
  std::string content =
      junk + "\n" + std::string(2 * 1024 * 1024, 'y') + "\n[1000C]\nLogPrint=6\nHuge=" + std::string(1024 * 1024, '7') + "\nAfter=5\n";
  WriteFile("C:\\Temp\\ZunaJet.ini", content);
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 0, "C:\\Temp\\ZunaJet.ini"), 6u);
  // A million 7s overflow and are clipped to 0xFFFFFFFF, as Big was.
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "Huge", 0, "C:\\Temp\\ZunaJet.ini"), 0xFFFFFFFFu);
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "After", 0, "C:\\Temp\\ZunaJet.ini"), 5u);

  WriteFile("C:\\Temp\\junk.ini", junk);
  // Junk alone holds no [1000C] section, so the default 8 comes back.
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 8, "C:\\Temp\\junk.ini"), 8u);
  junk[0] = '\xFF';
  junk[1] = '\xFE';  // read as UTF-16 now
  junk.pop_back();   // with an odd byte at the end
  WriteFile("C:\\Temp\\junk.ini", junk);
  // With FF FE at the front the file is read as UTF-16, and the odd length left by pop_back must
  // also give the default instead of failing.
  EXPECT_EQ(GetPrivateProfileIntA("1000C", "LogPrint", 8, "C:\\Temp\\junk.ini"), 8u);
}

}  // namespace
