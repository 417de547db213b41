/*
 * Implements EndToEndTest on top of MachineTest. Every kelo run uses the machine root, and
 * processes left running are tracked in running_ so that TearDown can stop them. QueueAdd
 * registers the driver only once per fixture, before the first queue. The printer helpers all meet
 * at one control file, root/simN.control, for port N. Jobs, spool files and logs are read from the
 * host paths that drive paths map to.
 */
#include "end_to_end_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelo::testing {
namespace {

// Each char is widened to one UTF-16 unit, which is only right for ASCII text such as
// kPrinterName.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

void EndToEndTest::TearDown() {
  // The spooler first, so that no job is sent to a printer that is going.
  for (auto pid = running_.rbegin(); pid != running_.rend(); ++pid) KeloStop(*pid);
  // All processes are gone before the base TearDown cleans up the machine.
  running_.clear();
  MachineTest::TearDown();
}

KeloResult EndToEndTest::Kelo(const std::vector<std::string>& args) { return KeloRun(files_.keloProgram, args, root()); }

pid_t EndToEndTest::Start(const std::string& name, const std::vector<std::string>& args) {
  // Output goes to root/NAME.out and root/NAME.err. A failed spawn is recorded as a non-fatal
  // failure and is not tracked.
  const pid_t pid = KeloSpawn(files_.keloProgram, args, root() + "/" + name + ".out", root() + "/" + name + ".err");
  EXPECT_GT(pid, 0) << name;
  if (pid > 0) running_.push_back(pid);
  return pid;
}

int EndToEndTest::End(pid_t pid, int signal) {
  // Removing the process first keeps TearDown from signalling it a second time.
  std::erase(running_, pid);
  return KeloStop(pid, signal);
}

void EndToEndTest::QueueAdd(int port, bool keepPrinted, const std::vector<std::string>& options) {
  // The driver is added once per fixture. If adding fails, ASSERT_EQ returns from QueueAdd with
  // driverAdded_ still false.
  if (!driverAdded_) {
    std::string render = files_.renderLibrary, data = files_.dataFile;
    // Without a render library or data file, small placeholder files are written into the root and
    // passed in their place.
    if (render.empty()) std::ofstream(render = root() + "/keloprn.dll") << "render driver";
    if (data.empty()) std::ofstream(data = root() + "/model.dat") << "model data";
    std::vector<std::string> args = {"driver",
                                     "add",
                                     "--name",
                                     "RZ-T300",
                                     "--driver-file",
                                     render,
                                     "--config-file",
                                     files_.configLibrary,
                                     "--data-file",
                                     data,
                                     "--monitor",
                                     "RZT300 Mon",
                                     "--monitor-library",
                                     files_.monitorLibrary};
    for (const auto& file : files_.dependentFiles) args.insert(args.end(), {"--dependent-file", file});
    for (const auto& file : systemFiles_) args.insert(args.end(), {"--system-file", file});
    const KeloResult added = Kelo(args);
    ASSERT_EQ(added.exitCode, 0) << added.err;
    driverAdded_ = true;
  }
  char portName[16];
  // Port 3 gives "USB003"; the 16-byte buffer holds that with room to spare.
  std::snprintf(portName, sizeof portName, "USB%03d", port);
  std::vector<std::string> args = {"printer", "add", kPrinterName, "--driver", "RZ-T300", "--port", portName};
  if (keepPrinted) args.push_back("--keep-printed");
  // Caller options go last on the command line.
  args.insert(args.end(), options.begin(), options.end());
  const KeloResult added = Kelo(args);
  ASSERT_EQ(added.exitCode, 0) << added.err;
}

pid_t EndToEndTest::PrinterStart(int port, const std::string& outFolder, const std::vector<std::string>& options) {
  // The same control path is used by PrinterControl and PrinterValue, so all three must build it
  // the same way.
  std::vector<std::string> args = {"sim",   "--quiet", "--port",    std::to_string(port),
                                   "--out", outFolder, "--control", root() + "/sim" + std::to_string(port) + ".control"};
  args.insert(args.end(), options.begin(), options.end());
  const pid_t pid = Start("sim" + std::to_string(port), args);
  // The printer counts as ready once its status reports a documents value.
  EXPECT_TRUE(WaitForCondition([&] { return !PrinterValue(port, "documents").empty(); })) << "the printer on port " << port;
  return pid;
}

bool EndToEndTest::PrinterControl(int port, const std::vector<std::string>& request) {
  std::vector<std::string> args = {"sim", "ctl", "--control", root() + "/sim" + std::to_string(port) + ".control"};
  args.insert(args.end(), request.begin(), request.end());
  return Kelo(args).exitCode == 0;
}

std::string EndToEndTest::PrinterValue(int port, const std::string& name) {
  const KeloResult status = Kelo({"sim", "ctl", "--control", root() + "/sim" + std::to_string(port) + ".control", "status"});
  if (status.exitCode != 0) return std::string();
  std::istringstream lines(status.out);
  for (std::string line; std::getline(lines, line);) {
    // Status lines read "NAME VALUE", so "documents 2" gives "2". Matching the trailing space
    // keeps a name from matching a longer name that starts with it, and the first match wins.
    if (line.starts_with(name + " ")) return line.substr(name.size() + 1);
  }
  return std::string();
}

pid_t EndToEndTest::SpoolerStart(const std::vector<std::string>& options) {
  std::vector<std::string> args = {"spooler"};
  args.insert(args.end(), options.begin(), options.end());
  return Start("spooler", args);
}

DWORD EndToEndTest::JobSpool(const std::vector<std::vector<BYTE>>& pages) { return kelo::testing::JobSpool(Wide(kPrinterName), pages); }

std::optional<JobView> EndToEndTest::JobRead(DWORD job) { return kelo::testing::JobRead(Wide(kPrinterName), job); }

std::vector<BYTE> EndToEndTest::JobRecord(DWORD job) { return JobSettingsRecord(Wide(kPrinterName), job); }

HANDLE EndToEndTest::PrinterOpen() {
  std::u16string name = Wide(kPrinterName);
  // No datatype and no devmode, only the access mask. If the open fails, GetLastError is logged
  // and the null handle is returned.
  PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &access)) << GetLastError();
  return printer;
}

void EndToEndTest::SettingsFilesRemove() {
  std::filesystem::remove(HostPath("c:\\temp\\kelocfgv1.g"));
  std::filesystem::remove(HostPath("c:\\temp\\kelocfgv2.g"));
}

std::string EndToEndTest::JobListLine(DWORD job) {
  const KeloResult listed = Kelo({"job", "list"});
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    // Matching the tab after the id keeps job 1 from matching job 12.
    if (line.starts_with(std::to_string(job) + "\t")) return line;
  }
  return std::string();
}

std::string EndToEndTest::JobDataPath(DWORD job) const {
  char name[32];
  // Job 7 gives "\00007.spl" under the PRINTERS folder.
  std::snprintf(name, sizeof name, "\\%05u.spl", static_cast<unsigned>(job));
  return HostPath(std::string("C:\\Windows\\System32\\spool\\PRINTERS") + name);
}

std::vector<std::string> EndToEndTest::PrintedPages(const std::string& outFolder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing folder leaves the loop empty through the error_code, giving no pages.
  for (const auto& entry : std::filesystem::directory_iterator(outFolder, error)) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with("page-") && file.ends_with(".bin")) names.push_back(file);
  }
  // Pages are returned in the text order of their file names.
  std::sort(names.begin(), names.end());
  std::vector<std::string> pages;
  for (const auto& file : names) pages.push_back(ReadHostFile(outFolder + "/" + file));
  return pages;
}

std::string EndToEndTest::MonitorLog() const {
  std::error_code error;
  // The first kelomon_ file found in C:\temp is returned; a missing folder gives an empty string.
  for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\temp"), error)) {
    if (entry.path().filename().string().starts_with("kelomon_")) return ReadHostFile(entry.path().string());
  }
  return std::string();
}

}  // namespace kelo::testing
