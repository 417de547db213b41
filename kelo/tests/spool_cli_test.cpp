// The spooler's commands as a user runs them: `kelo driver add`, `kelo printer`, `kelo job`
// and `kelo spooler` running a job through a language monitor until SIGTERM.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "print_job.h"
#include "test_monitor_log.h"
#include "win32.h"

namespace {

using kelo::testing::JobSubmit;
using kelo::testing::WaitForCondition;

// Drives the spooler's commands through separate `kelo` runs on the test machine and checks the
// results in two ways. One is the runs' exit codes and output; the other is in-process Win32
// spooler calls such as OpenPrinterW, GetPrinterDataW, GetPrinterW and EnumMonitorsW, which see
// the same machine. DriverInstall adds "Test Driver" with the monitor "Test Mon" and must come
// before any `printer add` that names that driver. MonitorLog and MonitorLogged read the log the
// test monitor writes under C:\testmon, and that log is how the spooler's tests see what happened
// inside a job. Throughout, usage errors are expected to exit with 2 and refused operations with
// 1.
class SpoolCommands : public kelo::testing::MachineTest {
 protected:
  using Result = kelo::testing::KeloResult;

  Result Run(const std::vector<std::string>& args) { return kelo::testing::KeloRun(KELO_PROGRAM, args, root()); }

  // Installs the spooler tests' driver and monitor through `kelo driver add`.
  void DriverInstall() {
    // Each source file's contents are just a marker string; the clash tests later compare files by
    // these contents.
    std::ofstream(root() + "/testdrv.dll") << "render driver";
    std::ofstream(root() + "/model.dat") << "model data";
    // The configuration and monitor libraries are real build outputs, since the spooler loads
    // them; the driver and data files are never loaded.
    const Result added =
        Run({"driver", "add", "--name", "Test Driver", "--driver-file", root() + "/testdrv.dll", "--config-file", KELO_SPOOL_TEST_CONFIG,
             "--data-file", root() + "/model.dat", "--monitor", "Test Mon", "--monitor-library", KELO_SPOOL_TEST_MONITOR});
    ASSERT_EQ(added.exitCode, 0) << added.err;
  }

  // The lines the test monitor logged so far.
  std::vector<std::string> MonitorLog() const { return kelo::testing::TestMonitorLog(HostPath("C:\\testmon\\log.txt")); }
  bool MonitorLogged(const std::string& line) const { return kelo::testing::TestMonitorLogged(HostPath("C:\\testmon\\log.txt"), line); }
};

TEST_F(SpoolCommands, DriverPrinterAndTheirListingAsAnAdministratorUsesThem) {
  DriverInstall();
  // The files went where a driver package puts them, under their Windows names.
  EXPECT_TRUE(std::filesystem::exists(HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\spool_test_config.so")));
  EXPECT_TRUE(std::filesystem::exists(HostPath("C:\\Windows\\System32\\spool_test_monitor.so")));

  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB001"}).exitCode, 0);
  // A second printer of an existing name is refused with exit 1 even on another port.
  const Result again = Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB002"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("a printer of that name exists (error 1802)"), std::string::npos) << again.err;
  const Result noDriver = Run({"printer", "add", "Other", "--driver", "Nothing", "--port", "USB002"});
  EXPECT_EQ(noDriver.exitCode, 1);
  EXPECT_NE(noDriver.err.find("no driver of that name"), std::string::npos) << noDriver.err;
  // Leaving out --driver is a usage error, not a refusal.
  EXPECT_EQ(Run({"printer", "add", "Other", "--port", "USB002"}).exitCode, 2);

  // One line per printer, with five tab-separated fields.
  EXPECT_EQ(Run({"printer", "list"}).out, "Shop Label\tTest Driver\tUSB001\t0\t00000000\n");

  // The driver's configuration library initialised the printer when it was added.
  std::u16string name = u"Shop Label", model = u"Model";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
  // Zero-filled so the string read back is terminated; sizeof gives the buffer's size in bytes,
  // 64, as GetPrinterDataW expects.
  char16_t value[32] = {};
  DWORD type = 0;
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer, model.data(), &type, reinterpret_cast<LPBYTE>(value), sizeof value, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(value), u"Test Model");
  ClosePrinter(printer);

  // Removing the only printer empties the listing, and removing it again is refused with exit 1.
  EXPECT_EQ(Run({"printer", "remove", "Shop Label"}).exitCode, 0);
  EXPECT_EQ(Run({"printer", "list"}).out, "");
  EXPECT_EQ(Run({"printer", "remove", "Shop Label"}).exitCode, 1);
  // A driver add with only a name is a usage error.
  EXPECT_EQ(Run({"driver", "add", "--name", "Half"}).exitCode, 2);
  // The spooler needs the printer interface library: a driver without one is not installed.
  const Result noInterface =
      Run({"driver", "add", "--name", "Half", "--driver-file", root() + "/testdrv.dll", "--data-file", root() + "/model.dat"});
  EXPECT_EQ(noInterface.exitCode, 2);
  EXPECT_NE(noInterface.err.find("missing --config-file"), std::string::npos) << noInterface.err;
}

// The files in a folder of the machine and their contents.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = kelo::testing::ReadHostFile(entry.path().string());
  }
  return files;
}

TEST_F(SpoolCommands, ASecondDriverNeverReplacesAFileAnotherDriverOrMonitorUses) {
  DriverInstall();
  const std::string driverFolder = HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
  const std::string systemFolder = HostPath("C:\\Windows\\System32");
  const auto driversBefore = FolderFiles(driverFolder);
  const auto systemBefore = FolderFiles(systemFolder);
  // The data file is already installed by DriverInstall, which is what the next add clashes with.
  ASSERT_EQ(driversBefore.at("model.dat"), "model data");

  // A data file of the same name with other contents: refused before the driver is added,
  // and its own driver file, copied first, is taken back.
  std::filesystem::create_directories(root() + "/other");
  std::ofstream(root() + "/other/otherdrv.dll") << "other render driver";
  std::ofstream(root() + "/other/model.dat") << "other model data";
  const Result clash = Run({"driver", "add", "--name", "Other Driver", "--driver-file", root() + "/other/otherdrv.dll", "--config-file",
                            KELO_SPOOL_TEST_CONFIG, "--data-file", root() + "/other/model.dat"});
  EXPECT_EQ(clash.exitCode, 1);
  EXPECT_NE(clash.err.find("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\model.dat is used by driver \"Test Driver\""), std::string::npos)
      << clash.err;
  // The driver folder is unchanged, so the clash left no file of the new driver behind.
  EXPECT_EQ(FolderFiles(driverFolder), driversBefore);

  // The same monitor library name with other contents, for another monitor.
  std::ofstream(root() + "/other/spool_test_monitor.so") << "another monitor";
  // The data file here is the original one, with equal contents, so only the monitor library can
  // clash.
  const Result monitorClash = Run({"driver", "add", "--name", "Other Driver", "--driver-file", root() + "/other/otherdrv.dll",
                                   "--config-file", KELO_SPOOL_TEST_CONFIG, "--data-file", root() + "/model.dat", "--monitor", "Other Mon",
                                   "--monitor-library", root() + "/other/spool_test_monitor.so"});
  EXPECT_EQ(monitorClash.exitCode, 1);
  EXPECT_NE(monitorClash.err.find("C:\\Windows\\System32\\spool_test_monitor.dll is used by monitor \"Test Mon\""), std::string::npos)
      << monitorClash.err;
  EXPECT_EQ(FolderFiles(driverFolder), driversBefore);
  EXPECT_EQ(FolderFiles(systemFolder), systemBefore);

  // A file of the same contents is shared; the first driver's printer still has its files.
  const Result shared = Run({"driver", "add", "--name", "Other Driver", "--driver-file", root() + "/other/otherdrv.dll", "--config-file",
                             KELO_SPOOL_TEST_CONFIG, "--data-file", root() + "/model.dat"});
  EXPECT_EQ(shared.exitCode, 0) << shared.err;
  auto driversAfter = FolderFiles(driverFolder);
  EXPECT_EQ(driversAfter.at("otherdrv.dll"), "other render driver");
  // Once the new driver's own file is taken out, the rest of the folder must equal its earlier
  // state, so the shared data file was left as it was.
  driversAfter.erase("otherdrv.dll");
  EXPECT_EQ(driversAfter, driversBefore);
  // The first driver still works after the second was installed.
  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB001"}).exitCode, 0);

  // The driver's own files may change when the same driver is installed again.
  std::ofstream(root() + "/other/otherdrv.dll") << "newer render driver";
  EXPECT_EQ(Run({"driver", "add", "--name", "Other Driver", "--driver-file", root() + "/other/otherdrv.dll", "--config-file",
                 KELO_SPOOL_TEST_CONFIG, "--data-file", root() + "/model.dat"})
                .exitCode,
            0);
  EXPECT_EQ(FolderFiles(driverFolder).at("otherdrv.dll"), "newer render driver");
}

TEST_F(SpoolCommands, AFailedDriverAddTakesBackItsFilesAndItsMonitor) {
  std::ofstream(root() + "/newdrv.dll") << "render driver";
  std::ofstream(root() + "/new.dat") << "model data";
  // A copy under a new name makes "New Mon" a monitor library of its own, not the one
  // DriverInstall would install.
  std::filesystem::copy_file(KELO_SPOOL_TEST_MONITOR, root() + "/newmon.so");
  // The monitor is taken for any environment; the driver only for x64.
  const Result failed = Run({"driver", "add", "--name", "New Driver", "--driver-file", root() + "/newdrv.dll", "--config-file",
                             KELO_SPOOL_TEST_CONFIG, "--data-file", root() + "/new.dat", "--monitor", "New Mon", "--monitor-library",
                             root() + "/newmon.so", "--environment", "Windows NT x86"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("cannot add the driver: unknown environment"), std::string::npos) << failed.err;
  const std::string driverFolder = HostPath("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
  // None of the new driver's files, including the configuration library, stays in the x64 driver
  // folder after the failed add.
  for (const char* file : {"newdrv.dll", "new.dat", "spool_test_config.so"}) {
    EXPECT_FALSE(std::filesystem::exists(driverFolder + "/" + file)) << file;
  }
  // The monitor library copied before the failure is removed again.
  EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\Windows\\System32\\newmon.so")));
  DWORD needed = 0, count = 0;
  // Level 2 with no buffer succeeds and reports zero monitors: no monitor was installed before
  // this add, and the failed add left none registered.
  EXPECT_TRUE(EnumMonitorsW(nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);

  // A replaced file that nobody used comes back too.
  std::filesystem::create_directories(driverFolder);
  std::ofstream(driverFolder + "/new.dat") << "left from before";
  EXPECT_EQ(Run({"driver", "add", "--name", "New Driver", "--driver-file", root() + "/newdrv.dll", "--config-file", KELO_SPOOL_TEST_CONFIG,
                 "--data-file", root() + "/new.dat", "--environment", "Windows NT x86"})
                .exitCode,
            1);
  // The folder holds exactly the earlier file with its old contents: the add overwrote it, then
  // put it back when it failed.
  EXPECT_EQ(FolderFiles(driverFolder), (std::map<std::string, std::string>{{"new.dat", "left from before"}}));
}

TEST_F(SpoolCommands, CapsAndSetSayWhatTheyCannotDo) {
  DriverInstall();
  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB001"}).exitCode, 0);
  // The test driver's configuration library has no DrvDeviceCapabilities.
  const Result caps = Run({"printer", "caps"});
  EXPECT_EQ(caps.exitCode, 1);
  EXPECT_NE(caps.err.find("the driver of Shop Label does not answer DeviceCapabilities"), std::string::npos) << caps.err;
  ASSERT_EQ(Run({"printer", "add", "Back Room", "--driver", "Test Driver", "--port", "USB002"}).exitCode, 0);
  // With two printers and no --printer, caps refuses before asking any driver.
  const Result several = Run({"printer", "caps", "--json"});
  EXPECT_EQ(several.exitCode, 1);
  EXPECT_NE(several.err.find("several printers; name one with --printer"), std::string::npos) << several.err;

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"printer", "set", "Shop Label"}, "kelo printer set: nothing to change; see 'kelo printer set --help'\n"},
      {{"printer", "set", "--check-paper", "on"}, "kelo printer set: missing NAME; see 'kelo printer set --help'\n"},
      {{"printer", "set", "Shop Label", "--check-paper", "yes"},
       "kelo printer set: --check-paper takes on or off; see 'kelo printer set --help'\n"},
  };
  for (const Case& c : cases) {
    const Result refused = Run(c.args);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, c.error);
  }
  // The paper check is an attribute of the printer, on and off again.
  auto attributes = [&](std::u16string name = u"Shop Label") {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, nullptr));
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    ClosePrinter(printer);
    return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Attributes;
  };
  ASSERT_EQ(Run({"printer", "set", "Shop Label", "--check-paper", "on"}).exitCode, 0);
  // --check-paper on sets PRINTER_ATTRIBUTE_ENABLE_DEVQ and off clears it.
  EXPECT_TRUE(attributes() & PRINTER_ATTRIBUTE_ENABLE_DEVQ);
  ASSERT_EQ(Run({"printer", "set", "Shop Label", "--check-paper", "off"}).exitCode, 0);
  EXPECT_FALSE(attributes() & PRINTER_ATTRIBUTE_ENABLE_DEVQ);
  // At add, --check-paper is a bare flag and sets the same attribute.
  ASSERT_EQ(Run({"printer", "add", "Checked", "--driver", "Test Driver", "--port", "USB003", "--check-paper"}).exitCode, 0);
  EXPECT_TRUE(attributes(u"Checked") & PRINTER_ATTRIBUTE_ENABLE_DEVQ);
}

TEST_F(SpoolCommands, NamesWindowsRefusesAreRefusedWithTheirReason) {
  DriverInstall();
  struct Case {
    std::string name;
    std::string shown;
    std::string reason;
  };
  const Case printers[] = {
      {"Tab\tName", "\"Tab\\tName\"", "control character"},
      {"Two\nLines", "\"Two\\nLines\"", "control character"},
      {"Bell\x07", "\"Bell\\x07\"", "control character"},
      {"Back\\slash", "\"Back\\slash\"", "a backslash or a comma"},
      {"Com,ma", "\"Com,ma\"", "a backslash or a comma"},
      {std::string(221, 'p'), "\"" + std::string(221, 'p') + "\"", "longer than 220 characters"},
  };
  for (const Case& c : printers) {
    const Result added = Run({"printer", "add", c.name, "--driver", "Test Driver", "--port", "USB001"});
    EXPECT_EQ(added.exitCode, 2) << c.shown;
    EXPECT_NE(added.err.find(c.shown + " cannot name a printer: "), std::string::npos) << added.err;
    EXPECT_NE(added.err.find(c.reason), std::string::npos) << added.err;
  }
  // None of the refused names created a printer.
  EXPECT_EQ(Run({"printer", "list"}).out, "");
  const std::string longest(220, 'p');
  ASSERT_EQ(Run({"printer", "add", longest, "--driver", "Test Driver", "--port", "USB001"}).exitCode, 0);
  EXPECT_EQ(Run({"printer", "list"}).out, longest + "\tTest Driver\tUSB001\t0\t00000000\n");

  // Driver names are checked the same way before any file is copied.
  const Result driver = Run({"driver", "add", "--name", "Tab\tDriver", "--driver-file", root() + "/testdrv.dll", "--config-file",
                             KELO_SPOOL_TEST_CONFIG, "--data-file", root() + "/model.dat"});
  EXPECT_EQ(driver.exitCode, 2);
  EXPECT_NE(driver.err.find("\"Tab\\tDriver\" cannot name a driver: it holds a control character"), std::string::npos) << driver.err;
  const Result monitor =
      Run({"driver", "add", "--name", "Fine", "--driver-file", root() + "/testdrv.dll", "--config-file", KELO_SPOOL_TEST_CONFIG,
           "--data-file", root() + "/model.dat", "--monitor", "Bad\\Mon", "--monitor-library", KELO_SPOOL_TEST_MONITOR});
  EXPECT_EQ(monitor.exitCode, 2);
  EXPECT_NE(monitor.err.find("\"Bad\\Mon\" cannot name a monitor: it holds a backslash"), std::string::npos) << monitor.err;
}

TEST_F(SpoolCommands, ADamagedRegistryFileIsNamedToThePerson) {
  DriverInstall();
  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB001"}).exitCode, 0);
  const std::string store = root() + "/registry/registry.dat";
  std::string bytes = kelo::testing::ReadHostFile(store);
  const std::u16string name = u"Shop Label";
  // The printer name as stored in UTF-16, two bytes per character, used to locate its record in
  // the registry file.
  const std::string nameBytes(reinterpret_cast<const char*>(name.data()), name.size() * 2);
  const size_t at = bytes.find(nameBytes);
  ASSERT_NE(at, std::string::npos);
  // Changes one byte inside the stored name, the second character.
  bytes[at + 2] ^= 0x20;  // the record's checksum no longer matches
  std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;

  // What the damage did not hit is still there; the person hears which file lost the rest.
  const Result damaged = Run({"printer", "list"});
  // The damaged record is dropped, but the listing still succeeds with exit 0 and the person is
  // told on stderr.
  EXPECT_EQ(damaged.exitCode, 0);
  EXPECT_NE(damaged.err.find("kelo: the registry file " + store + " is damaged: "), std::string::npos) << damaged.err;
  EXPECT_NE(damaged.err.find("part(s) skipped; what they held is lost\n"), std::string::npos) << damaged.err;

  // A store of a format this build cannot read is refused, and named.
  bytes = kelo::testing::ReadHostFile(store);
  ASSERT_GE(bytes.size(), 24u);
  // Byte 8 gets the value 9, which the program must refuse as an unreadable format version.
  bytes[8] = 9;
  uint32_t crc = 0xFFFFFFFFu;
  // Bytes 12 to 15 are zeroed before the checksum is computed over the first 24 bytes, then the
  // result is written there. This way the header's checksum stays valid and what is refused is the
  // version, not damage.
  std::fill(bytes.begin() + 12, bytes.begin() + 16, '\0');
  for (size_t i = 0; i < 24; ++i) {
    crc ^= static_cast<uint8_t>(bytes[i]);
    // A bitwise CRC-32 with the reflected polynomial 0xEDB88320: `0u - (crc & 1u)` is all ones
    // when the low bit is set and zero otherwise, so the polynomial is applied only then.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  // The checksum is stored least significant byte first.
  for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<char>(crc >> (8 * i));
  std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;
  const Result refused = Run({"printer", "list"});
  // An unreadable format stops the listing with exit 1, unlike a damaged record.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("the registry file " + store + " has a format version this build cannot read"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("cannot list the printers: the machine's registry file is damaged"), std::string::npos) << refused.err;
}

TEST_F(SpoolCommands, TheSpoolerAndJobCommandsRefuseWhatTheyCannotUse) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  // Non-numeric and out-of-range numbers, an extra argument, and a missing or non-numeric job ID
  // are all usage errors with exit 2.
  const Case cases[] = {
      {{"spooler", "--retry-delay", "soon"}, "--retry-delay must be 0 to 86400"},
      {{"spooler", "--retry-delay", "86401"}, "--retry-delay must be 0 to 86400"},
      {{"spooler", "--retries", "-1"}, "--retries must be 0 to 1000"},
      {{"spooler", "now"}, "it takes no arguments"},
      {{"job", "resume"}, "kelo job resume: missing ID; see 'kelo job resume --help'"},
      {{"job", "resume", "x1"}, "ID must be a job number"},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.args);
    EXPECT_EQ(result.exitCode, 2) << c.said;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
}

TEST_F(SpoolCommands, TheSpoolerPrintsAndTheJobCommandsFollowAndCancel) {
  DriverInstall();
  // --keep-printed keeps a finished job in the listing, which is how the printed job is still seen
  // below.
  ASSERT_EQ(Run({"printer", "add", "Shop Label", "--driver", "Test Driver", "--port", "USB001", "--keep-printed"}).exitCode, 0);
  // The spooler runs in the background until KeloStop, with its stdout and stderr in files read at
  // the end.
  const pid_t spooler = kelo::testing::KeloSpawn(KELO_PROGRAM, {"spooler"}, root() + "/spooler.out", root() + "/spooler.err");
  ASSERT_GT(spooler, 0);

  const DWORD printed = JobSubmit(u"Shop Label", std::string(5000, 'p'), 2, u"Labels");
  ASSERT_NE(printed, 0u);
  // The listing gives the job number, printer, state, a done/total count, document name and the
  // monitor's status text.
  const std::string printedLine = std::to_string(printed) + "\tShop Label\tprinted\t2/2\tLabels\tPrinted by testmon\n";
  EXPECT_TRUE(WaitForCondition([&] { return Run({"job", "list"}).out == printedLine; })) << Run({"job", "list"}).out;

  std::filesystem::create_directories(HostPath("C:\\testmon"));
  // While this file exists the test monitor does not finish a job, so the next job stays printing
  // at 0/1 until it is cancelled.
  std::ofstream(HostPath("C:\\testmon\\hold")) << "on";
  const DWORD held = JobSubmit(u"Shop Label", std::string(5000, 'h'), 1, u"Labels");
  ASSERT_NE(held, 0u);
  // The job is only listed as printing once the monitor has logged its start.
  ASSERT_TRUE(WaitForCondition([&] { return MonitorLogged("start " + std::to_string(held)); }));
  EXPECT_NE(Run({"job", "list", "Shop Label"}).out.find(std::to_string(held) + "\tShop Label\tprinting\t0/1\tLabels\t\n"),
            std::string::npos);
  ASSERT_EQ(Run({"job", "cancel", std::to_string(held)}).exitCode, 0);
  // Cancelling reaches the monitor, which logs the deletion; the listing then returns to only the
  // printed job.
  EXPECT_TRUE(WaitForCondition([&] { return MonitorLogged("deleting " + std::to_string(held)); }));
  EXPECT_TRUE(WaitForCondition([&] { return Run({"job", "list"}).out == printedLine; }));
  // Unknown job numbers are refused with exit 1 by cancel and by resume.
  const Result missing = Run({"job", "cancel", "99999"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("there is no job 99999"), std::string::npos);
  const Result notThere = Run({"job", "resume", "99999"});
  EXPECT_EQ(notThere.exitCode, 1);
  EXPECT_NE(notThere.err.find("there is no job 99999"), std::string::npos);

  // A second spooler is refused while the first still runs.
  const Result second = Run({"spooler"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.err.find("already runs"), std::string::npos) << second.err;

  EXPECT_EQ(kelo::testing::KeloStop(spooler), 0);
  // On stopping, the spooler says so on stderr, and the monitor's last logged line shows it was
  // shut down.
  EXPECT_NE(kelo::testing::ReadHostFile(root() + "/spooler.err").find("stopping"), std::string::npos);
  const auto log = MonitorLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "shutdown");
}

}  // namespace
