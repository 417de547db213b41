// Starting programs on the machine, waiting for them and their exit codes; where programs
// are found and what a child knows of its machine.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "kelo_test_support.h"
#include "windows_process.h"

#include <sys/resource.h>

namespace {

using kelo::testing::RunWindowsProgram;
using kelo::testing::WindowsPathOfHost;

// Generous: a bound that runs out is a failure.
constexpr DWORD kBoundMs = 60000;

// Fixture for starting the helper program on the test machine, either through RunWindowsProgram or
// directly with CreateProcessA when a test needs the raw process and thread handles.
class ProcessSpawnTest : public kelo::testing::MachineTest {
 protected:
  void TearDown() override {
    // Clears any image a test set with KeloPlatformSetProcessImage before the base fixture tears
    // down, so one test's image folder is not searched for bare names in the next.
    KeloPlatformSetProcessImage(nullptr);
    MachineTest::TearDown();
  }

  // The helper's Windows path is quoted so a path with blanks stays one argument, and ".exe" is
  // appended although the host file has none; the lookup in
  // ProgramsAreFoundByTheirFolderWithoutTheExtension finds it either way.
  static std::string Helper() { return "\"" + WindowsPathOfHost(KELO_PROCESS_HELPER) + ".exe\""; }

  // Copies the helper into the machine as `windowsPath` (a host program: no extension).
  void InstallHelper(const std::string& windowsPath) {
    // HostPath maps the Windows path into the machine's host folder; parent folders are created
    // first because copy_file does not make them, and copy_file throws if the target already
    // exists, so each path can be installed once per test.
    const std::string host = HostPath(windowsPath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::filesystem::copy_file(KELO_PROCESS_HELPER, host);
  }

  // Starts `commandLine` sharing this process's streams.
  static PROCESS_INFORMATION Start(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information{};
    // CreateProcessA takes a writable command line, so the text is copied into a local string and
    // its data() is passed; a failed start only records an EXPECT failure and the zeroed
    // information still comes back.
    std::string line = commandLine;
    EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &information));
    return information;
  }

  // CreateProcess's last error for a start that must fail.
  static DWORD StartError(const char* application, const std::string& commandLine, DWORD flags = 0, const char* folder = nullptr) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION information{};
    std::string line = commandLine;
    // The last error is reset first, so a refusal is never read from a stale code left by an
    // earlier call.
    SetLastError(ERROR_SUCCESS);
    // A start that should have failed but succeeded is terminated and both handles are closed;
    // ERROR_SUCCESS then tells the caller that no refusal happened.
    if (CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, flags, nullptr, folder, &startup, &information)) {
      TerminateProcess(information.hProcess, 1);
      CloseHandle(information.hThread);
      CloseHandle(information.hProcess);
      return ERROR_SUCCESS;
    }
    return GetLastError();
  }

  // Closes only the handles CreateProcess returned; the child itself keeps running, as
  // ClosingTheHandlesLeavesTheProgramRunning shows.
  static void Close(const PROCESS_INFORMATION& information) {
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
  }
};

// The helper's "name=value" description lines.
std::map<std::string, std::string> Description(const std::string& out) {
  std::map<std::string, std::string> values;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The split is at the first '=', so a value may contain '='; "arg=" lines are left out because
    // they repeat, and a repeated name keeps its last value.
    const size_t equals = line.find('=');
    if (equals != std::string::npos && !line.starts_with("arg=")) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

TEST_F(ProcessSpawnTest, TheExitCodeReachesTheParent) {
  // Each code is passed to the helper as text and must come back unchanged in RunWindowsProgram's
  // exitCode.
  for (DWORD code : {0u, 7u, 255u}) {
    const auto run = RunWindowsProgram(Helper() + " exit " + std::to_string(code));
    ASSERT_TRUE(run.started) << run.startError;
    EXPECT_EQ(run.exitCode, code);
  }
}

TEST_F(ProcessSpawnTest, ARunningProgramIsStillActiveUntilTerminated) {
  const PROCESS_INFORMATION child = Start(Helper() + " sleep");
  EXPECT_NE(child.dwProcessId, 0u);
  EXPECT_EQ(GetProcessId(child.hProcess), child.dwProcessId);
  // The 20 ms wait must time out while the helper sleeps, and GetExitCodeProcess then gives
  // STILL_ACTIVE rather than a real code.
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(child.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));

  // The code given to TerminateProcess, 42, is what the process reports after the wait.
  EXPECT_TRUE(TerminateProcess(child.hProcess, 42));
  ASSERT_EQ(WaitForSingleObject(child.hProcess, kBoundMs), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetExitCodeProcess(child.hProcess, &code));
  EXPECT_EQ(code, 42u);
  // The main thread ends with the process.
  EXPECT_EQ(WaitForSingleObject(child.hThread, kBoundMs), static_cast<DWORD>(WAIT_OBJECT_0));
  // The thread handle reports the same code as its process.
  EXPECT_TRUE(GetExitCodeThread(child.hThread, &code));
  EXPECT_EQ(code, 42u);
  // An ended process cannot be terminated.
  EXPECT_FALSE(TerminateProcess(child.hProcess, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Close(child);
}

TEST_F(ProcessSpawnTest, AProgramEndedByASignalReportsAWindowsCode) {
  const struct {
    int signal;
    DWORD code;
  } cases[] = {
      {SIGSEGV, 0xC0000005},  // an access violation
      {SIGINT, 0xC000013A},   // a console interrupt
      {SIGTERM, 1},
  };
  // The children inherit the limit: no core files.
  rlimit cores{};
  // Only the soft limit is lowered to zero; the hard limit read back by getrlimit is left as it
  // was, so setrlimit may lower it.
  getrlimit(RLIMIT_CORE, &cores);
  cores.rlim_cur = 0;
  setrlimit(RLIMIT_CORE, &cores);
  for (const auto& c : cases) {
    const PROCESS_INFORMATION child = Start(Helper() + " sleep");
    // dwProcessId is the host pid, so kill signals the child directly.
    ASSERT_EQ(kill(static_cast<pid_t>(child.dwProcessId), c.signal), 0);
    ASSERT_EQ(WaitForSingleObject(child.hProcess, kBoundMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(child.hProcess, &code));
    EXPECT_EQ(code, c.code) << c.signal;
    Close(child);
  }
}

TEST_F(ProcessSpawnTest, AWaitOverSeveralProcessesNamesTheOneThatEnded) {
  const PROCESS_INFORMATION sleeper = Start(Helper() + " sleep");
  const PROCESS_INFORMATION quitter = Start(Helper() + " exit 3");
  const HANDLE both[2] = {sleeper.hProcess, quitter.hProcess};
  // With waitAll FALSE the result is WAIT_OBJECT_0 plus the index of the signalled handle; the
  // quitter sits at index 1 while the sleeper still runs, so WAIT_OBJECT_0 + 1 is expected.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kBoundMs), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  // With waitAll TRUE both must have ended, so the wait times out until the sleeper is terminated.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(TerminateProcess(sleeper.hProcess, 9));
  // Once both have ended, a wait for all of them returns WAIT_OBJECT_0.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, kBoundMs), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(quitter.hProcess, &code));
  EXPECT_EQ(code, 3u);
  Close(sleeper);
  Close(quitter);
}

TEST_F(ProcessSpawnTest, ClosingTheHandlesLeavesTheProgramRunningAndItIsReapedWhenItEnds) {
  const PROCESS_INFORMATION child = Start(Helper() + " sleep");
  const auto pid = static_cast<pid_t>(child.dwProcessId);
  Close(child);
  // Signal 0 only checks that the pid exists, which proves closing the handles did not end the
  // child.
  EXPECT_EQ(kill(pid, 0), 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  // A zombie still answers; a reaped process is gone.
  EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return kill(pid, 0) != 0; }));
}

TEST_F(ProcessSpawnTest, TheChildRunsOnTheCallersMachine) {
  std::filesystem::create_directories(HostPath("c:\\temp\\work"));
  // The folder is passed as C:\Temp\Work in another case than the c:\temp\work that was created,
  // and the child must report the canonical host path of the real folder.
  const auto run = RunWindowsProgram(Helper() + " describe", "", "C:\\Temp\\Work");
  ASSERT_TRUE(run.started) << run.startError;
  auto values = Description(run.out);
  EXPECT_EQ(values["image"], WindowsPathOfHost(KELO_PROCESS_HELPER) + ".exe");
  // root is the fixture's machine root, which the child reports as its own.
  EXPECT_EQ(values["root"], root());
  EXPECT_EQ(values["folder"], std::filesystem::canonical(HostPath("c:\\temp\\work")).string());

  // Without a folder argument the child inherits this process's current directory.
  const auto inherited = RunWindowsProgram(Helper() + " describe");
  EXPECT_EQ(Description(inherited.out)["folder"], std::filesystem::current_path().string());
}

TEST_F(ProcessSpawnTest, ProgramsAreFoundByTheirFolderWithoutTheExtension) {
  // The helper is installed without an extension, so both command lines below must resolve to the
  // same extensionless host file.
  InstallHelper("c:\\tools\\echoer");
  const struct {
    const char* commandLine;
    const char* image;
  } cases[] = {
      {"C:\\Tools\\Echoer.exe describe", "C:\\Tools\\Echoer.exe"},
      {"c:/tools/echoer describe", "c:/tools/echoer.exe"},
  };
  for (const auto& c : cases) {
    const auto run = RunWindowsProgram(c.commandLine);
    ASSERT_TRUE(run.started) << c.commandLine << ": " << run.startError;
    EXPECT_EQ(Description(run.out)["image"], c.image);
  }
}

TEST_F(ProcessSpawnTest, BareNamesAreSearchedInTheImageFolderAndTheSystemFolders) {
  InstallHelper("c:\\tools\\echoer");
  InstallHelper("c:\\windows\\system32\\sysechoer");
  InstallHelper("c:\\windows\\winechoer");
  // The image C:\Tools\runner.exe makes C:\Tools the image folder searched for bare names; echoer
  // is found there, SysEchoer in System32 and winechoer in the Windows folder.
  KeloPlatformSetProcessImage("C:\\Tools\\runner.exe");
  const struct {
    const char* commandLine;
    const char* image;
  } cases[] = {
      {"echoer describe", "C:\\Tools\\echoer.exe"},
      {"SysEchoer.exe describe", "C:\\Windows\\System32\\SysEchoer.exe"},
      {"winechoer describe", "C:\\Windows\\winechoer.exe"},
  };
  for (const auto& c : cases) {
    const auto run = RunWindowsProgram(c.commandLine);
    ASSERT_TRUE(run.started) << c.commandLine << ": " << run.startError;
    EXPECT_EQ(Description(run.out)["image"], c.image);
  }
}

TEST_F(ProcessSpawnTest, WhatCannotRunIsRefusedAsWindowsRefusesIt) {
  // A folder named folder.exe and a text file named notes.exe both exist yet cannot run; the text
  // file is written through fopen on its host path.
  std::filesystem::create_directories(HostPath("c:\\tools\\folder.exe"));
  {
    std::FILE* text = std::fopen(HostPath("c:\\tools\\notes.exe").c_str(), "w");
    ASSERT_NE(text, nullptr);
    std::fputs("not a program", text);
    std::fclose(text);
  }
  const struct {
    const char* application;
    const char* commandLine;
    DWORD error;
  } cases[] = {
      {nullptr, "nosuchprogram describe", ERROR_FILE_NOT_FOUND},       // nowhere on the search path
      {nullptr, "C:\\Tools\\missing describe", ERROR_FILE_NOT_FOUND},  // neither missing.exe nor missing
      {"C:\\Tools\\absent.exe", "absent", ERROR_FILE_NOT_FOUND},       // the application name as given
      {"C:\\Tools\\folder.exe", "folder", ERROR_ACCESS_DENIED},        // a folder
      {nullptr, "C:\\Tools\\notes.exe", ERROR_BAD_EXE_FORMAT},         // a file that is no program
  };
  for (const auto& c : cases) {
    // A case that starts by mistake is terminated inside StartError and reported as ERROR_SUCCESS,
    // which fails this comparison.
    EXPECT_EQ(StartError(c.application, c.commandLine), c.error) << c.commandLine;
  }
}

TEST_F(ProcessSpawnTest, WhatTheStandInCannotDoIsRefused) {
  const std::string helper = Helper() + " exit 0";
  // CREATE_SUSPENDED and DEBUG_PROCESS are refused as not supported, the 0x00000800 flag as an
  // invalid parameter, and a working folder that does not exist gives ERROR_DIRECTORY.
  EXPECT_EQ(StartError(nullptr, helper, CREATE_SUSPENDED), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(StartError(nullptr, helper, DEBUG_PROCESS), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(StartError(nullptr, helper, 0x00000800), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(StartError(nullptr, helper, 0, "C:\\No\\Such\\Folder"), static_cast<DWORD>(ERROR_DIRECTORY));
  // CREATE_NO_WINDOW with NORMAL_PRIORITY_CLASS is accepted; StartError terminates that started
  // child and returns ERROR_SUCCESS.
  EXPECT_EQ(StartError(nullptr, helper, CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS), static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace
