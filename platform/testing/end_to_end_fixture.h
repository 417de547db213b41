// A machine that prints end to end, for tests: the kelo program installs a driver whose
// language monitor is kelomon and a print queue, runs virtual printers (`kelo sim`) and the
// spooler service as processes of the test, and the test spools jobs and watches them.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "print_job.h"
#include "win32.h"

namespace kelo::testing {

// The built files the machine runs.
struct EndToEndFiles {
  std::string keloProgram;
  std::string monitorLibrary;  // kelomon
  std::string configLibrary;   // a printer interface driver the spooler accepts
  // A driver that renders: its graphics library and data file; empty for stand-in files
  // that only carry names (jobs are then spooled by the test).
  std::string renderLibrary;
  std::string dataFile;
  // Further files of the driver (the property-sheet extension the interface driver loads).
  std::vector<std::string> dependentFiles;
};

class EndToEndTest : public MachineTest {
 protected:
  explicit EndToEndTest(EndToEndFiles files) : files_(std::move(files)) {}
  // Files that go into the system folder with the driver (`kelo driver add --system-file`):
  // the companions the interface driver's extension loads by name.
  EndToEndTest(EndToEndFiles files, std::vector<std::string> systemFiles)
      : files_(std::move(files)), systemFiles_(std::move(systemFiles)) {}
  void TearDown() override;

  static constexpr char kPrinterName[] = "Shop Label";

  // Runs the kelo program to its end.
  KeloResult Kelo(const std::vector<std::string>& args);
  // Starts the kelo program, left running; `name` names its output files in the root.
  pid_t Start(const std::string& name, const std::vector<std::string>& args);
  // Sends `signal` to a program Start started and waits for it to end; as KeloStop.
  int End(pid_t pid, int signal);

  // The driver with kelomon as its language monitor, and the queue kPrinterName on USB00N,
  // with further `kelo printer add` options.
  void QueueAdd(int port, bool keepPrinted, const std::vector<std::string>& options = {});
  // `kelo sim` on USB port `port`, keeping what it prints in `outFolder`, with `options`;
  // waits until it answers its control channel.
  pid_t PrinterStart(int port, const std::string& outFolder, const std::vector<std::string>& options = {});
  // `kelo sim ctl` on the printer of `port`; true when it succeeded.
  bool PrinterControl(int port, const std::vector<std::string>& request);
  // One value of `kelo sim ctl status`; empty when the printer does not answer.
  std::string PrinterValue(int port, const std::string& name);
  // `kelo spooler` with `options`.
  pid_t SpoolerStart(const std::vector<std::string>& options = {});

  // kPrinterName opened with full access (the caller closes it); null, with a test failure,
  // when it cannot be.
  HANDLE PrinterOpen();
  // Removes the two settings files, which every merge of the machine applies.
  void SettingsFilesRemove();

  // Spools `pages` to kPrinterName as JobSpool does. Its id.
  DWORD JobSpool(const std::vector<std::vector<BYTE>>& pages);
  // The job as the spooler shows it; nothing once it is gone.
  std::optional<JobView> JobRead(DWORD job);
  // The job's settings record while the spooler keeps it, as JobSettingsRecord gives it.
  std::vector<BYTE> JobRecord(DWORD job);
  // The job's line of `kelo job list`; empty when it is not listed.
  std::string JobListLine(DWORD job);
  // Host path of the job's spool file.
  std::string JobDataPath(DWORD job) const;

  // The pages a virtual printer printed into `outFolder`, in the order it printed them.
  static std::vector<std::string> PrintedPages(const std::string& outFolder);
  // The language monitor's log of this machine; empty when there is none.
  std::string MonitorLog() const;

 private:
  EndToEndFiles files_;
  std::vector<std::string> systemFiles_;
  bool driverAdded_ = false;
  std::vector<pid_t> running_;
};

}  // namespace kelo::testing
