// `kelo settings show|reset` as a user runs it, on settings files written by the system's own
// settings-file code.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "settings/settings_files.h"

namespace {

// Tests of `kelo settings show` and `kelo settings reset` as separate program runs against
// settings files on the machine. SetUp removes both settings files so each test decides which
// files exist. The files are then written either by `SaveSettingsFiles` from a filled record or by
// hand with a truncated first file. Settings runs the command and its results are read from
// stdout, stderr and the exit code, with Line picking one field's shown words out of the report.
class SettingsCommand : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The settings file paths live under c:\temp, so the host folder must exist before
    // `SaveSettingsFiles` or a hand-written file can be put there.
    std::filesystem::create_directories(HostPath("c:\\temp"));
    // Both files go before every test; the missing-file test expects neither to exist until it
    // writes one itself.
    DeleteFileA(SETTINGS_FILE_EXT_PATH);
    DeleteFileA(SETTINGS_FILE_PUBLIC_PATH);
  }

  kelo::testing::KeloResult Settings(const std::string& request) {
    // Each call is a fresh program run on the machine rooted at root(), with "settings" and the
    // request as its two arguments.
    return kelo::testing::KeloRun(KELO_PROGRAM, {"settings", request}, root());
  }
  // Goes through the machine's own file API with the Windows path, so it sees the same files the
  // program does.
  static bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

  // The output line of the field `name` (its words after the name), or "<none>".
  static std::string Line(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // A field line is recognised by exactly two leading spaces, so deeper-indented or unindented
      // lines never match.
      const size_t start = line.find_first_not_of(' ');
      // The name must be followed by a space, so a field never matches another whose name only
      // starts with it. For "  CutPos  2  gap end" and name "CutPos" this returns "2  gap end".
      if (start == 2 && line.compare(2, name.size(), name) == 0 && line.size() > 2 + name.size() && line[2 + name.size()] == ' ') {
        const std::string rest = line.substr(2 + name.size());
        return rest.substr(rest.find_first_not_of(' '));
      }
    }
    return "<none>";
  }

  // A record with a distinct value in every field the files carry.
  static DocumentSettings Record() {
    DocumentSettings record;
    // Zeroing the whole record gives every field not set below a known 0, which is why show must
    // report Img_180 as "0  off".
    std::memset(&record, 0, sizeof record);
    KeloprnExtT& ext = record.ext;
    ext.CutPos = 2;
    ext.cutPages = 7;
    ext.CutMode = 1;
    ext.PageKinds = 2;
    ext.PageGap = 3000;
    ext.Margin[0] = 120;
    ext.Margin[1] = 130;
    ext.Margin[2] = 140;
    ext.Margin[3] = 150;
    ext.Unit = 1;
    ext.Mirror = 1;
    ext.ScaleMode = 150;  // saved by the Label page, refused by the merge
    ext.ColorR = -20;
    ext.Contrast = 35;
    ext.CmsMode = 2;
    std::strcpy(ext.CmsProfile, "C:\\colour\\own.icc");
    DEVMODEW& dm = record.dmPublic;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmScale = 90;
    dm.dmPaperSize = 0x4003;
    dm.dmPaperLength = 500;
    dm.dmPaperWidth = 1000;
    dm.dmCopies = 4;
    dm.dmPrintQuality = -2;
    return record;
  }
};

TEST_F(SettingsCommand, ShowTellsEveryFieldWithItsMeaning) {
  const DocumentSettings record = Record();
  // Both files are written by the system's own save code, so the sizes and fields that show
  // reports come from that code's real layout.
  ASSERT_EQ(SaveSettingsFiles(&record), 0);
  const auto shown = Settings("show");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const std::string& out = shown.out;
  // Show gives each file's size as well as its fields, here 596 and 66 bytes.
  EXPECT_NE(out.find("c:\\temp\\kelocfgv1.g: 596 bytes"), std::string::npos) << out;
  EXPECT_NE(out.find("c:\\temp\\kelocfgv2.g: 66 bytes"), std::string::npos) << out;
  const std::pair<std::string, std::string> fields[] = {
      {"CutPos", "2  gap end"},
      {"cutPages", "7"},
      {"CutMode", "1  cut every cutPages labels"},
      {"PageKinds", "2  black mark"},
      {"PageGap", "3000  micrometres"},
      {"Margin top", "120"},
      {"Margin bottom", "130"},
      {"Margin left", "140"},
      {"Margin right", "150"},
      {"Unit", "1  inches"},
      {"Mirror", "1  mirror image"},
      {"Img_180", "0  off"},
      {"ScaleMode", "150  not valid"},
      {"ColorR", "-20"},
      {"Contrast", "35"},
      {"CmsMode", "2  the profile CmsProfile"},
      {"CmsProfile", "\"C:\\colour\\own.icc\""},
      {"orientation", "2  landscape"},
      {"scale", "90"},
      {"paper code", "16387  0x4003"},
      {"paper length", "500"},
      {"paper width", "1000"},
      {"copies", "4  not applied"},
      {"quality", "-2  low"},
  };
  // `rfind(words, 0) == 0` is a prefix test: the shown line must start with the expected value and
  // meaning but may carry more words after them.
  for (const auto& [name, words] : fields) EXPECT_EQ(Line(out, name).rfind(words, 0), 0u) << name << ": " << Line(out, name);
}

TEST_F(SettingsCommand, ShortAndMissingFilesAreToldAndNothingIsWritten) {
  // No files: said, and show does not make them (a load without the first file would).
  auto shown = Settings("show");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("c:\\temp\\kelocfgv1.g: not there"), std::string::npos) << shown.out;
  // Show only reads: a missing file must not be created by the run.
  EXPECT_FALSE(Exists(SETTINGS_FILE_EXT_PATH));
  EXPECT_FALSE(Exists(SETTINGS_FILE_PUBLIC_PATH));

  // A first file that ends where the profile path starts: the path reads as empty.
  const DocumentSettings record = Record();
  // Only the first 84 bytes of the ext part are written, so show must read what is there and treat
  // the rest as empty. There is still no second file.
  std::ofstream(HostPath(SETTINGS_FILE_EXT_PATH), std::ios::binary).write(reinterpret_cast<const char*>(&record.ext), 84);
  shown = Settings("show");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // The short file is reported with its length and the full size it falls short of.
  EXPECT_NE(shown.out.find("84 bytes (short of 596"), std::string::npos) << shown.out;
  EXPECT_EQ(Line(shown.out, "CutPos").rfind("2", 0), 0u) << shown.out;
  EXPECT_EQ(Line(shown.out, "CmsMode").rfind("2", 0), 0u) << shown.out;
  EXPECT_EQ(Line(shown.out, "CmsProfile"), "\"\"") << shown.out;
  EXPECT_NE(shown.out.find("c:\\temp\\kelocfgv2.g: not there"), std::string::npos) << shown.out;
  EXPECT_FALSE(Exists(SETTINGS_FILE_PUBLIC_PATH));
  // After show, the short file still has its 84 bytes: show neither pads nor rewrites it.
  EXPECT_EQ(std::filesystem::file_size(HostPath(SETTINGS_FILE_EXT_PATH)), 84u);
}

TEST_F(SettingsCommand, ResetRemovesBothFiles) {
  const DocumentSettings record = Record();
  ASSERT_EQ(SaveSettingsFiles(&record), 0);
  auto reset = Settings("reset");
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_NE(reset.out.find("removed c:\\temp\\kelocfgv1.g"), std::string::npos) << reset.out;
  EXPECT_NE(reset.out.find("removed c:\\temp\\kelocfgv2.g"), std::string::npos) << reset.out;
  EXPECT_FALSE(Exists(SETTINGS_FILE_EXT_PATH));
  EXPECT_FALSE(Exists(SETTINGS_FILE_PUBLIC_PATH));

  // Reset with nothing left to remove still succeeds and says the file was not there.
  reset = Settings("reset");
  ASSERT_EQ(reset.exitCode, 0) << reset.err;
  EXPECT_NE(reset.out.find("c:\\temp\\kelocfgv1.g was not there"), std::string::npos) << reset.out;

  // An unknown request and a missing request are both usage errors, exit code 2.
  EXPECT_EQ(Settings("forget").exitCode, 2);
  EXPECT_EQ(kelo::testing::KeloRun(KELO_PROGRAM, {"settings"}, root()).exitCode, 2);
}

}  // namespace
