/*
 * Runs the print path of a test through the kelo program. QueueAdd installs the driver once per
 * fixture and adds the printer on a USB port. PrinterStart launches a printer simulator that is
 * reached through a control file in the test root, and SpoolerStart launches the spooler. The job
 * helpers spool pages and read them back from the spooler, the job list, the spool file or the
 * simulator's output folder. Each program that Start launches is recorded in running_. It is
 * stopped either by End or, in reverse order of start, by TearDown before the machine root is
 * removed.
 */
#include "print_road.h"

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelo::testing {
namespace {

// Each byte is widened into its own character, so only ASCII text keeps its meaning.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Narrow(LPCWSTR text) {
  std::string narrow;
  for (; text && *text; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

}  // namespace

void PrintRoadTest::TearDown() {
  // The spooler first, so that no job is sent to a printer that is going.
  for (auto pid = running_.rbegin(); pid != running_.rend(); ++pid) {
    kill(*pid, SIGTERM);
    // waitpid blocks until the program has ended, so the root is removed only after every recorded
    // program is gone.
    waitpid(*pid, nullptr, 0);
  }
  running_.clear();
  MachineTest::TearDown();
}

// The output is kept in the files run.out and run.err of the test root.
KeloResult PrintRoadTest::Kelo(const std::vector<std::string>& args) { return KeloRun(files_.keloProgram, args, root()); }

pid_t PrintRoadTest::Start(const std::string& name, const std::vector<std::string>& args) {
  // Output goes to name.out and name.err in the root, e.g. spooler.out and spooler.err.
  const pid_t pid = KeloSpawn(files_.keloProgram, args, root() + "/" + name + ".out", root() + "/" + name + ".err");
  EXPECT_GT(pid, 0) << name;
  // Only a program that started is recorded for TearDown to stop.
  if (pid > 0) running_.push_back(pid);
  return pid;
}

void PrintRoadTest::End(pid_t pid, int signal) {
  kill(pid, signal);
  waitpid(pid, nullptr, 0);
  // Removed from running_ so that TearDown does not signal or wait for it a second time.
  std::erase(running_, pid);
}

void PrintRoadTest::QueueAdd(int port, bool keepPrinted, const std::vector<std::string>& options) {
  // The driver is added once per fixture; later calls only add another printer under it.
  if (!driverAdded_) {
    std::string render = files_.renderLibrary, data = files_.dataFile;
    // When no render library or data file is given, a small file is written in the root and named
    // in its place, so the driver add has a file to point to.
    if (render.empty()) std::ofstream(render = root() + "/keloprn.dll") << "render driver";
    if (data.empty()) std::ofstream(data = root() + "/model.dat") << "model data";
    std::vector<std::string> args = {"driver",     "add",  "--name",       "RZ-T300",    "--driver-file",     render,
                                     "--config-file", files_.configLibrary, "--data-file", data, "--monitor", "RZT300 Mon",
                                     "--monitor-library", files_.monitorLibrary};
    for (const auto& file : files_.dependentFiles) args.insert(args.end(), {"--dependent-file", file});
    const KeloResult added = Kelo(args);
    // ASSERT in a void function returns from QueueAdd early and leaves driverAdded_ false, so a
    // later call tries the add again.
    ASSERT_EQ(added.exitCode, 0) << added.err;
    driverAdded_ = true;
  }
  char portName[16];
  // Port 7 gives "USB007"; 16 bytes hold the name for any int.
  std::snprintf(portName, sizeof portName, "USB%03d", port);
  std::vector<std::string> args = {"printer", "add", kPrinterName, "--driver", "RZ-T300", "--port", portName};
  if (keepPrinted) args.push_back("--keep-printed");
  args.insert(args.end(), options.begin(), options.end());
  const KeloResult added = Kelo(args);
  ASSERT_EQ(added.exitCode, 0) << added.err;
}

pid_t PrintRoadTest::PrinterStart(int port, const std::string& outFolder, const std::vector<std::string>& options) {
  std::vector<std::string> args = {"sim", "--quiet", "--port", std::to_string(port), "--out", outFolder, "--control",
                                   root() + "/sim" + std::to_string(port) + ".control"};
  args.insert(args.end(), options.begin(), options.end());
  const pid_t pid = Start("sim" + std::to_string(port), args);
  // The simulator counts as ready once its status shows a documents line, polled for up to
  // WaitForCondition's default bound. A failure is recorded, but the pid is still returned.
  EXPECT_TRUE(WaitForCondition([&] { return !PrinterValue(port, "documents").empty(); })) << "the printer on port " << port;
  return pid;
}

bool PrintRoadTest::PrinterControl(int port, const std::vector<std::string>& request) {
  // The control file path is built the same way as in PrinterStart, so the port must be one that
  // PrinterStart was given.
  std::vector<std::string> args = {"sim", "ctl", "--control", root() + "/sim" + std::to_string(port) + ".control"};
  args.insert(args.end(), request.begin(), request.end());
  return Kelo(args).exitCode == 0;
}

std::string PrintRoadTest::PrinterValue(int port, const std::string& name) {
  const KeloResult status = Kelo({"sim", "ctl", "--control", root() + "/sim" + std::to_string(port) + ".control", "status"});
  // A simulator that cannot be reached gives the same empty answer as a missing name.
  if (status.exitCode != 0) return std::string();
  std::istringstream lines(status.out);
  for (std::string line; std::getline(lines, line);) {
    // Status lines read "name value": for the name "documents", the line "documents 3" gives "3".
    // The required space keeps "doc" from matching that line.
    if (line.starts_with(name + " ")) return line.substr(name.size() + 1);
  }
  return std::string();
}

pid_t PrintRoadTest::SpoolerStart(const std::vector<std::string>& options) {
  std::vector<std::string> args = {"spooler"};
  args.insert(args.end(), options.begin(), options.end());
  return Start("spooler", args);
}

DWORD PrintRoadTest::JobSpool(const std::vector<std::vector<BYTE>>& pages) {
  std::u16string name = Wide(kPrinterName), document = u"Labels";
  HANDLE queue = nullptr;
  EXPECT_TRUE(OpenPrinterW(name.data(), &queue, nullptr));
  if (!queue) return 0;
  DOC_INFO_1W doc = {document.data(), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(queue, 1, reinterpret_cast<LPBYTE>(&doc));
  EXPECT_NE(job, 0u);
  for (const auto& page : pages) {
    EXPECT_TRUE(StartPagePrinter(queue));
    // The 128-byte head of each page is written apart from the rest, as the render driver writes
    // pages.
    const DWORD head = std::min<DWORD>(128, static_cast<DWORD>(page.size()));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(queue, const_cast<BYTE*>(page.data()), head, &written));
    EXPECT_TRUE(WritePrinter(queue, const_cast<BYTE*>(page.data()) + head, static_cast<DWORD>(page.size()) - head, &written));
    EXPECT_TRUE(EndPagePrinter(queue));
  }
  EXPECT_TRUE(EndDocPrinter(queue));
  ClosePrinter(queue);
  return job;
}

std::optional<JobView> PrintRoadTest::JobRead(DWORD job) {
  std::u16string name = Wide(kPrinterName);
  HANDLE queue = nullptr;
  if (!OpenPrinterW(name.data(), &queue, nullptr)) return std::nullopt;
  // GetJobW fills a fixed 4096-byte buffer in one call; a record that needs more makes the call
  // fail, and nothing is returned, as for a missing job.
  std::vector<BYTE> buffer(4096);
  DWORD needed = 0;
  const BOOL read = GetJobW(queue, job, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
  ClosePrinter(queue);
  if (!read) return std::nullopt;
  const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  // The record is read after ClosePrinter; it lives in buffer, not in the handle.
  return JobView{info->Status, info->PagesPrinted, info->TotalPages, Narrow(info->pStatus)};
}

std::string PrintRoadTest::JobListLine(DWORD job) {
  const KeloResult listed = Kelo({"job", "list"});
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    // Matching the id followed by a tab keeps job 1 from matching a line of job 12.
    if (line.starts_with(std::to_string(job) + "\t")) return line;
  }
  return std::string();
}

std::string PrintRoadTest::JobDataPath(DWORD job) const {
  char name[32];
  // Job 42 gives "\00042.spl"; ids above 99999 print all their digits.
  std::snprintf(name, sizeof name, "\\%05u.spl", static_cast<unsigned>(job));
  return HostPath(std::string("C:\\Windows\\System32\\spool\\PRINTERS") + name);
}

std::vector<std::string> PrintRoadTest::PrintedPages(const std::string& outFolder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing folder sets error and yields no pages instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(outFolder, error)) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with("page-") && file.ends_with(".bin")) names.push_back(file);
  }
  // Pages are returned in the order of their file names, not the directory's listing order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> pages;
  for (const auto& file : names) pages.push_back(ReadHostFile(outFolder + "/" + file));
  return pages;
}

std::string PrintRoadTest::MonitorLog() const {
  std::error_code error;
  // The first file starting with kelomon_ in the machine's C:\temp is read; when there are
  // several, the directory order decides which one.
  for (const auto& entry : std::filesystem::directory_iterator(HostPath("C:\\temp"), error)) {
    if (entry.path().filename().string().starts_with("kelomon_")) return ReadHostFile(entry.path().string());
  }
  return std::string();
}

}  // namespace kelo::testing
