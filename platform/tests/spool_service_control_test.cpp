// The service manager and the machine's spooler service: started in the background it serves
// the machine; a foreground service process is seen and stopped as well; the state is told
// truthfully when the service's process was killed or a record names a process that is not it.
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "spool/spool_fixture.h"

namespace {

using kelo::testing::HelperProcess;
using kelo::testing::JobGet;
using kelo::testing::JobInfo;
using kelo::testing::JobSubmit;
using kelo::testing::SpoolPrinterTest;
using kelo::testing::WaitForCondition;

class ServiceControlTest : public SpoolPrinterTest {
 protected:
  // Printed jobs are kept, so that the test sees that the service printed them.
  DWORD PrinterAttributes() const override { return PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS; }

  void SetUp() override {
    SpoolPrinterTest::SetUp();
    manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager_, nullptr) << GetLastError();
    std::u16string name = u"SPOOLER";
    service_ = OpenServiceW(manager_, name.c_str(), SERVICE_ALL_ACCESS);
    ASSERT_NE(service_, nullptr) << GetLastError();
  }

  // Stops whatever service the test left running, killing its process if it will not stop.
  void TearDown() override {
    if (service_) {
      const bool stopped = WaitForCondition([&] {
        const SERVICE_STATUS_PROCESS now = Status();
        if (now.dwCurrentState == SERVICE_RUNNING) {
          SERVICE_STATUS ignored{};
          ControlService(service_, SERVICE_CONTROL_STOP, &ignored);
        }
        return now.dwCurrentState == SERVICE_STOPPED;
      });
      const DWORD pid = Status().dwProcessId;
      if (!stopped && pid != 0 && static_cast<pid_t>(pid) != getpid()) kill(static_cast<pid_t>(pid), SIGKILL);
      EXPECT_TRUE(stopped);
      CloseServiceHandle(service_);
    }
    if (manager_) CloseServiceHandle(manager_);
    foreground_.reset();
    SpoolPrinterTest::TearDown();
  }

  SERVICE_STATUS_PROCESS Status() const {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    EXPECT_TRUE(QueryServiceStatusEx(service_, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status, &needed));
    EXPECT_EQ(needed, sizeof(SERVICE_STATUS_PROCESS));
    return status;
  }

  bool Reaches(DWORD state) const {
    return WaitForCondition([&] { return Status().dwCurrentState == state; });
  }

  // Whether the process has ended and is collected: asking the state collects a process
  // the service manager of this process started.
  bool ProcessGone(pid_t pid) const {
    return WaitForCondition([&] {
      Status();
      return kill(pid, 0) != 0 && errno == ESRCH;
    });
  }

  bool Printed(DWORD job) const {
    auto info = JobGet(printer_, job);
    return info && JobInfo(*info).Status == static_cast<DWORD>(JOB_STATUS_PRINTED);
  }

  std::string RecordPath() const { return root() + "/services/spooler.record"; }

  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
  std::unique_ptr<HelperProcess> foreground_;
};

TEST_F(ServiceControlTest, StartedTheServiceServesTheMachineUntilItIsStopped) {
  const SERVICE_STATUS_PROCESS before = Status();
  EXPECT_EQ(before.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(before.dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
  EXPECT_EQ(before.dwProcessId, 0u);

  ASSERT_TRUE(StartServiceW(service_, 0, nullptr)) << GetLastError();
  ASSERT_TRUE(Reaches(SERVICE_RUNNING));
  SERVICE_STATUS running{};
  ASSERT_TRUE(QueryServiceStatus(service_, &running));
  EXPECT_EQ(running.dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
  EXPECT_EQ(running.dwControlsAccepted, static_cast<DWORD>(SERVICE_ACCEPT_STOP));
  EXPECT_EQ(running.dwWin32ExitCode, 0u);
  const pid_t pid = static_cast<pid_t>(Status().dwProcessId);
  EXPECT_GT(pid, 0);
  EXPECT_NE(pid, getpid());
  EXPECT_TRUE(KeloSpoolerServiceRunning());

  // The service of the machine takes a job and sends it through the printer's monitor.
  const DWORD job = JobSubmit(printer_, std::string(5000, 'x'));
  ASSERT_NE(job, 0u);
  EXPECT_TRUE(WaitForCondition([&] { return Printed(job); }));

  SetLastError(0);
  EXPECT_FALSE(StartServiceW(service_, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));

  // It answers an interrogation and refuses the controls it does not take.
  SERVICE_STATUS answer{};
  EXPECT_TRUE(ControlService(service_, SERVICE_CONTROL_INTERROGATE, &answer));
  EXPECT_EQ(answer.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_FALSE(ControlService(service_, SERVICE_CONTROL_PAUSE, &answer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SERVICE_CONTROL));
  EXPECT_FALSE(ControlService(service_, SERVICE_CONTROL_SHUTDOWN, &answer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  SERVICE_STATUS stopping{};
  ASSERT_TRUE(ControlService(service_, SERVICE_CONTROL_STOP, &stopping)) << GetLastError();
  EXPECT_EQ(stopping.dwCurrentState, static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_EQ(stopping.dwControlsAccepted, 0u);
  EXPECT_GT(stopping.dwWaitHint, 0u);
  ASSERT_TRUE(Reaches(SERVICE_STOPPED));
  EXPECT_TRUE(ProcessGone(pid));
  EXPECT_FALSE(KeloSpoolerServiceRunning());

  SERVICE_STATUS after{};
  SetLastError(0);
  EXPECT_FALSE(ControlService(service_, SERVICE_CONTROL_STOP, &after));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
  EXPECT_EQ(after.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
}

TEST_F(ServiceControlTest, OnlyTheSpoolerIsAServiceAndBadHandlesAreRefused) {
  struct Case {
    const char* name;
    bool exists;
  };
  for (const Case& tried : {Case{"Spooler", true}, Case{"spooler", true}, Case{"SpOoLeR", true}, Case{"Spooler2", false},
                            Case{"Spool", false}, Case{"", false}, Case{"Fax", false}}) {
    SetLastError(0);
    SC_HANDLE opened = OpenServiceA(manager_, tried.name, SERVICE_QUERY_STATUS);
    EXPECT_EQ(opened != nullptr, tried.exists) << tried.name;
    if (opened) CloseServiceHandle(opened);
    else EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST)) << tried.name;
  }

  std::u16string name = u"Spooler";
  SetLastError(0);
  EXPECT_EQ(OpenServiceW(nullptr, name.c_str(), SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenServiceW(service_, name.c_str(), SERVICE_ALL_ACCESS), nullptr);  // a service is no manager
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SERVICE_STATUS status{};
  EXPECT_FALSE(QueryServiceStatus(manager_, &status));  // nor a manager a service
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(StartServiceW(nullptr, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  SC_HANDLE closed = OpenServiceW(manager_, name.c_str(), SERVICE_ALL_ACCESS);
  ASSERT_NE(closed, nullptr);
  EXPECT_TRUE(CloseServiceHandle(closed));
  EXPECT_FALSE(CloseServiceHandle(closed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(QueryServiceStatus(closed, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // A handle opened to look may not start or stop.
  SC_HANDLE looking = OpenServiceW(manager_, name.c_str(), SERVICE_QUERY_STATUS);
  ASSERT_NE(looking, nullptr);
  EXPECT_TRUE(QueryServiceStatus(looking, &status));
  EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_FALSE(StartServiceW(looking, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(ControlService(looking, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseServiceHandle(looking);

  // Another machine's manager or another database.
  EXPECT_EQ(OpenSCManagerA("OTHERHOST", nullptr, SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  EXPECT_EQ(OpenSCManagerA(nullptr, "ServicesFailed", SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DATABASE_DOES_NOT_EXIST));
  SC_HANDLE active = OpenSCManagerA("", SERVICES_ACTIVE_DATABASEA, SC_MANAGER_CONNECT);
  EXPECT_NE(active, nullptr);
  CloseServiceHandle(active);

  // Controls to a stopped service.
  EXPECT_FALSE(ControlService(service_, SERVICE_CONTROL_INTERROGATE, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
}

TEST_F(ServiceControlTest, AServiceRunInTheForegroundIsSeenAndStoppedByTheManager) {
  foreground_ = std::make_unique<HelperProcess>(std::vector<std::string>{"service"});
  ASSERT_TRUE(Reaches(SERVICE_RUNNING));
  EXPECT_EQ(static_cast<pid_t>(Status().dwProcessId), foreground_->pid());
  SetLastError(0);
  EXPECT_FALSE(StartServiceW(service_, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));

  SERVICE_STATUS stopping{};
  ASSERT_TRUE(ControlService(service_, SERVICE_CONTROL_STOP, &stopping)) << GetLastError();
  EXPECT_EQ(foreground_->Finish(), 0);  // it ended cleanly, as after SIGTERM from a terminal
  EXPECT_EQ(Status().dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
}

TEST_F(ServiceControlTest, AKilledServiceReadsAsStoppedAndStartsAgain) {
  ASSERT_TRUE(StartServiceW(service_, 0, nullptr)) << GetLastError();
  ASSERT_TRUE(Reaches(SERVICE_RUNNING));
  const pid_t killed = static_cast<pid_t>(Status().dwProcessId);
  ASSERT_GT(killed, 0);
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  ASSERT_TRUE(Reaches(SERVICE_STOPPED));
  SERVICE_STATUS status{};
  EXPECT_FALSE(ControlService(service_, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));

  ASSERT_TRUE(StartServiceW(service_, 0, nullptr)) << GetLastError();
  ASSERT_TRUE(Reaches(SERVICE_RUNNING));
  const DWORD job = JobSubmit(printer_, std::string(3000, 'y'));
  ASSERT_NE(job, 0u);
  EXPECT_TRUE(WaitForCondition([&] { return Printed(job); }));
}

// This process's start time in clock ticks after boot: field 22 of /proc/self/stat.
unsigned long long OwnStartTicks() {
  std::ifstream file("/proc/self/stat");
  std::string stat;
  std::getline(file, stat);
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int number = 3; number < 22 && fields >> field; ++number) {
  }
  unsigned long long ticks = 0;
  fields >> ticks;
  return ticks;
}

TEST_F(ServiceControlTest, ARecordOfAnotherProcessReadsAsStopped) {
  // A process that has ended, and collected.
  const pid_t ended = kelo::testing::KeloSpawn("/bin/true", {});
  ASSERT_EQ(kelo::testing::KeloFinish(ended), 0);
  const unsigned long long ownStart = OwnStartTicks();
  ASSERT_GT(ownStart, 0u);
  struct Case {
    std::string record;
    DWORD state;
  };
  const Case cases[] = {
      {std::to_string(ended) + " " + std::to_string(ownStart) + " 0\n", SERVICE_STOPPED},
      // This process's id with another start time: the id was reused by a process that is not the service.
      {std::to_string(getpid()) + " " + std::to_string(ownStart + 1) + " 0\n", SERVICE_STOPPED},
      {"damaged\n", SERVICE_STOPPED},
      {std::to_string(getpid()) + " " + std::to_string(ownStart) + " 7\n", SERVICE_STOPPED},
      // This very process: a live process whose service does not answer is starting.
      {std::to_string(getpid()) + " " + std::to_string(ownStart) + " 0\n", SERVICE_START_PENDING},
      {std::to_string(getpid()) + " " + std::to_string(ownStart) + " 1\n", SERVICE_STOP_PENDING},
  };
  std::filesystem::create_directories(root() + "/services");
  for (const Case& tried : cases) {
    std::ofstream(RecordPath(), std::ios::trunc) << tried.record;
    EXPECT_EQ(Status().dwCurrentState, tried.state) << tried.record;
  }
  std::remove(RecordPath().c_str());

  // A stale record does not keep the service from starting.
  std::ofstream(RecordPath(), std::ios::trunc) << cases[0].record;
  ASSERT_TRUE(StartServiceW(service_, 0, nullptr)) << GetLastError();
  EXPECT_TRUE(Reaches(SERVICE_RUNNING));
}

}  // namespace
