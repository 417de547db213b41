// Reading printer driver INF files: the forms the machine accepts (substitution, quotes,
// continued lines, comments, decorations, UTF-16) and the ones it refuses, each with its
// SetupAPI error and a debugger line that names the INF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_install.h"
#include "kelo_test_support.h"
#include "test_driver_package.h"

namespace {

using kelo::testing::TestPackage;
using kelo::testing::TestPackageInfText;

struct Seen {
  std::string provider, className, date, version;
  std::vector<std::string> models, hardwareIds;
};

// The callback overwrites every field of the Seen it is given, so only the last package reported
// remains. models and hardwareIds stay parallel: entry i of each comes from the package's model i.
void Record(const KeloDriverPackage* package, void* context) {
  auto* seen = static_cast<Seen*>(context);
  *seen = {package->provider, package->className, package->driverDate, package->driverVersion, {}, {}};
  for (DWORD i = 0; i < package->modelCount; ++i) {
    seen->models.push_back(package->modelNames[i]);
    seen->hardwareIds.push_back(package->modelHardwareIds[i]);
  }
}

// The base INF with `from` replaced by `to` (every occurrence); the test fails when `from` is
// not in it.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = TestPackageInfText(TestPackage{});
  EXPECT_NE(text.find(from), std::string::npos) << from;
  // The search resumes after the inserted text, so a `to` that contains `from` is not edited
  // again. For example, Edited("NTamd64", "NTamd64.6.1") changes both "Maker,NTamd64" and
  // "[Maker.NTamd64]", then continues past each ".6.1".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

// Each Read overwrites the same c:\pkg\test.inf, so cases run in a loop share one file and one
// read path.
class InfReading : public kelo::testing::MachineTest {
 protected:
  // Writes the text as c:\pkg\test.inf and reads it; TRUE or FALSE with the last error.
  BOOL Read(const std::string& bytes, Seen* seen, DWORD* error) {
    const std::string folder = HostPath("c:\\pkg");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/test.inf", std::ios::binary) << bytes;
    // The last error is taken right after the read, before any other call can change it.
    const BOOL read = KeloPlatformReadDriverPackage("C:\\pkg\\test.inf", Record, seen);
    *error = GetLastError();
    return read;
  }
};

struct Accepted {
  const char* what;
  std::string text;
  std::string provider;
  std::string model;
  std::string date;
  std::string version;
};

TEST_F(InfReading, AcceptedFormsGiveTheModelsAndVersionTheTextStates) {
  // Builds UTF-16LE by putting a zero byte after each byte behind the FF FE mark. This holds only
  // because the base INF text is all ASCII.
  std::string utf16 = "\xFF\xFE";
  for (char c : TestPackageInfText(TestPackage{})) utf16 += std::string{c, '\0'};
  // Every case expects the class Printer and the single hardware id; only provider, model, date
  // and version vary. A date of 4/7/2018 with no version is expected back as 04/07/2018 and an
  // empty version.
  const Accepted cases[] = {
      {"the base package", TestPackageInfText(TestPackage{}), "Test Maker", "RZ-T300", "04/17/2018", "6.4.3790.2"},
      {"a doubled quote and a percent sign", Edited("Provider=%Maker%", "Provider=\"100%% \"\"%Maker%\"\"\""), "100% \"Test Maker\"",
       "RZ-T300", "04/17/2018", "6.4.3790.2"},
      {"a continued line with comments", Edited("= Model.Install, USBPRINT", "= Model.Install, \\ ; the id follows\n   USBPRINT"),
       "Test Maker", "RZ-T300", "04/17/2018", "6.4.3790.2"},
      {"blanks inside a value kept, around it dropped", Edited("Maker=\"Test Maker\"", "Maker =   Test   Maker   ; trailing"),
       "Test   Maker", "RZ-T300", "04/17/2018", "6.4.3790.2"},
      {"an undecorated models section", Edited("Maker,NTamd64\n\n[Maker.NTamd64]", "Maker\n\n[Maker]"), "Test Maker", "RZ-T300",
       "04/17/2018", "6.4.3790.2"},
      {"a decoration with an OS version", Edited("NTamd64", "NTamd64.6.1"), "Test Maker", "RZ-T300", "04/17/2018", "6.4.3790.2"},
      {"section names in another case", Edited("[Version]", "[VERSION]"), "Test Maker", "RZ-T300", "04/17/2018", "6.4.3790.2"},
      {"a date without leading zeros and no version", Edited("DriverVer=04/17/2018,6.4.3790.2", "DriverVer=4/7/2018"), "Test Maker",
       "RZ-T300", "04/07/2018", ""},
      {"UTF-16 with its mark", utf16, "Test Maker", "RZ-T300", "04/17/2018", "6.4.3790.2"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + TestPackageInfText(TestPackage{}), "Test Maker", "RZ-T300", "04/17/2018", "6.4.3790.2"},
  };
  for (const Accepted& accepted : cases) {
    Seen seen;
    DWORD error = 0;
    // ASSERT stops the whole test at the first refused case, because the fields of a failed read
    // say nothing.
    ASSERT_TRUE(Read(accepted.text, &seen, &error)) << accepted.what << ": error " << std::hex << error;
    EXPECT_EQ(seen.provider, accepted.provider) << accepted.what;
    EXPECT_EQ(seen.className, "Printer") << accepted.what;
    EXPECT_EQ(seen.date, accepted.date) << accepted.what;
    EXPECT_EQ(seen.version, accepted.version) << accepted.what;
    EXPECT_EQ(seen.models, std::vector<std::string>{accepted.model}) << accepted.what;
    EXPECT_EQ(seen.hardwareIds, std::vector<std::string>{"USBPRINT\\VeltraneRZ_T3007C41"}) << accepted.what;
  }
}

TEST_F(InfReading, ModelsOfAnotherPlatformAreNotOffered) {
  Seen seen;
  DWORD error = 0;
  // The read succeeds, but with only an NTx86 decoration there is no models section for this
  // machine, so no models are reported.
  ASSERT_TRUE(Read(Edited("Maker,NTamd64", "Maker,NTx86"), &seen, &error)) << std::hex << error;
  EXPECT_TRUE(seen.models.empty());
}

struct Refused {
  const char* what;
  std::string text;
  DWORD error;
};

TEST_F(InfReading, RefusedFormsGiveTheirErrorAndADebuggerLine) {
  // Each case changes one thing in the base INF; Edited fails the test when the text to change is
  // not there, so a case cannot pass untouched.
  const Refused cases[] = {
      {"no [Version]", Edited("[Version]", "[Versions]"), ERROR_WRONG_INF_STYLE},
      {"another signature", Edited("$Windows NT$", "$Windows 95$"), ERROR_WRONG_INF_STYLE},
      {"no class", Edited("Class=Printer\n", ""), ERROR_NO_ASSOCIATED_CLASS},
      {"another class", Edited("Class=Printer", "Class=Net"), ERROR_CLASS_MISMATCH},
      {"another class id", Edited("{4D36E979-E325", "{4D36E972-E325"), ERROR_CLASS_MISMATCH},
      {"an unknown directive in [Version]", Edited("DriverVer=", "LayoutFile=layout.inf\nDriverVer="), ERROR_GENERAL_SYNTAX},
      {"an unknown directive in the install section", Edited("DataFile=test.dat", "DataFile=test.dat\nAddReg=Model.Reg"),
       ERROR_GENERAL_SYNTAX},
      {"a date that is not one", Edited("04/17/2018,", "2018-04-17,"), ERROR_GENERAL_SYNTAX},
      {"a string key [Strings] lacks", Edited("Provider=%Maker%", "Provider=%Vendor%"), ERROR_GENERAL_SYNTAX},
      {"a quoted string left open", Edited("1 = \"Test Disk\"", "1 = \"Test Disk"), ERROR_GENERAL_SYNTAX},
      {"a line before any section", "Signature=\"$Windows NT$\"\n" + TestPackageInfText(TestPackage{}), ERROR_EXPECTED_SECTION_NAME},
      {"a section line without its ']'", Edited("[Manufacturer]", "[Manufacturer"), ERROR_BAD_SECTION_NAME_LINE},
      {"a file name with a folder", Edited("Model.Driver]\ntestprn.dll", "Model.Driver]\nsub\\testprn.dll"), ERROR_GENERAL_SYNTAX},
      {"a file name with a slash", Edited("Model.Driver]\ntestprn.dll", "Model.Driver]\n../testprn.dll"), ERROR_GENERAL_SYNTAX},
      {"a file named '..'", Edited("test.icc\n\n", "..\n\n"), ERROR_GENERAL_SYNTAX},
      {"a source folder above the INF", Edited("1 = \"Test Disk\",,,", "1 = \"Test Disk\",,,..\\other"), ERROR_GENERAL_SYNTAX},
      {"a DIRID without a folder here", Edited("DefaultDestDir=66000", "DefaultDestDir=12345"), ERROR_PATH_NOT_FOUND},
      {"a destination subfolder", Edited("Model.System=66002", "Model.System=66002,sub"), ERROR_GENERAL_SYNTAX},
      {"a file missing from [SourceDisksFiles]", Edited("test.icc = 1\n", ""), ERROR_LINE_NOT_FOUND},
      {"a file-list section that is not there", Edited("CopyFiles=Model.Driver", "CopyFiles=Model.Other"), ERROR_SECTION_NOT_FOUND},
      {"a models section that is not there", Edited("[Maker.NTamd64]", "[Other.NTamd64]"), ERROR_SECTION_NOT_FOUND},
      {"a driver file not copied to the driver folder", Edited("DriverFile=testprn.dll", "DriverFile=testext.dll"), ERROR_LINE_NOT_FOUND},
  };
  for (const Refused& refused : cases) {
    // A new capture per case makes texts.back() the last debugger line of this read, and that line
    // must name the INF.
    kelo::testing::DebugCapture debug;
    Seen seen;
    DWORD error = 0;
    EXPECT_FALSE(Read(refused.text, &seen, &error)) << refused.what;
    EXPECT_EQ(error, refused.error) << refused.what << ": " << std::hex << error;
    const auto texts = debug.Texts();
    ASSERT_FALSE(texts.empty()) << refused.what;
    EXPECT_TRUE(texts.back().starts_with("devinstall: test.inf")) << refused.what << ": " << texts.back();
  }
}

TEST_F(InfReading, AMissingFileIsNotFound) {
  // none.inf is never written, so the read fails before any package can be reported.
  EXPECT_FALSE(KeloPlatformReadDriverPackage("C:\\pkg\\none.inf", Record, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
