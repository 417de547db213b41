// The exported process calls: CreateProcess, the exit code, TerminateProcess.
#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "files/errno_map.h"
#include "files/file_object.h"
#include "files/wide_argument.h"
#include "kernel/handle_table.h"
#include "kernel/wait.h"
#include "machine/path_map.h"
#include "process/child_environment.h"
#include "process/command_line.h"
#include "process/process_object.h"
#include "process/process_spawn.h"
#include "process/program_search.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/process.h"
#include "win32/sync.h"

#include <sys/stat.h>

using namespace kelo::platform;

namespace {

// Sets the thread's last error and returns FALSE.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Flags the stand-in has no use for: consoles, windows, priorities, error modes.
constexpr DWORD kIgnoredFlags = DETACHED_PROCESS | CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS | IDLE_PRIORITY_CLASS | HIGH_PRIORITY_CLASS |
                                CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT | BELOW_NORMAL_PRIORITY_CLASS |
                                ABOVE_NORMAL_PRIORITY_CLASS | CREATE_DEFAULT_ERROR_MODE | CREATE_NO_WINDOW;
// Flags Windows knows that ask for what the stand-in cannot do.
constexpr DWORD kRefusedFlags = DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT;

// Unknown bits are checked before refused ones. CREATE_NO_WINDOW|CREATE_SUSPENDED gives
// ERROR_NOT_SUPPORTED, while an unknown bit together with CREATE_SUSPENDED gives
// ERROR_INVALID_PARAMETER.
DWORD CheckFlags(DWORD flags) {
  if (flags & ~(kIgnoredFlags | kRefusedFlags)) return ERROR_INVALID_PARAMETER;
  return flags & kRefusedFlags ? ERROR_NOT_SUPPORTED : ERROR_SUCCESS;
}

// The host folder of lpCurrentDirectory; ERROR_DIRECTORY when it names no folder.
DWORD ChildFolder(LPCWSTR currentDirectory, std::string* folder) {
  // With no directory given, `folder` stays empty, which SpawnPlan reads as the caller's own
  // folder.
  if (!currentDirectory) return ERROR_SUCCESS;
  const auto host = PathMapToHost(std::u16string_view(currentDirectory));
  struct stat info;
  // An unmappable path, a missing path and a path that is not a folder all report ERROR_DIRECTORY.
  if (!host || stat(host->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return ERROR_DIRECTORY;
  std::error_code ignored;
  *folder = std::filesystem::absolute(*host, ignored).string();
  return ERROR_SUCCESS;
}

// The child's standard streams from the startup record: a handle it inherits gives its
// descriptor; any other place is an empty stream. `held` keeps the files open until the
// child has its copies.
std::array<int, 3> ChildStreams(const STARTUPINFOW& startup, bool inheritHandles, std::vector<std::shared_ptr<FileObject>>& held) {
  std::array<int, 3> streams{kEmptyStream, kEmptyStream, kEmptyStream};
  const HANDLE given[3] = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
  for (int place = 0; place < 3; ++place) {
    bool inheritable = false;
    // A place keeps kEmptyStream unless inheritance was asked for and its handle is marked
    // inheritable. A handle that is not a FileObject is skipped the same way.
    if (!inheritHandles || !HandleTableInheritable(given[place], &inheritable) || !inheritable) continue;
    auto file = std::dynamic_pointer_cast<FileObject>(HandleTableGet(given[place]));
    if (!file) continue;
    // The descriptor is only borrowed. Pushing the FileObject into `held` keeps it open until
    // ProcessSpawn has duplicated the descriptor into the child.
    streams[place] = file->descriptor;
    held.push_back(std::move(file));
  }
  return streams;
}

// ENOEXEC and EACCES from the spawn get their CreateProcess meanings; every other errno goes
// through the shared map.
DWORD SpawnError(int error) {
  switch (error) {
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EACCES: return ERROR_ACCESS_DENIED;
    default: return ErrnoToWin32(error);
  }
}

// Steps run in a fixed order: validate, find the program, build the plan, spawn, start the
// watcher, and only then insert handles. Because of this order, a failed watcher leaves no handle
// behind.
BOOL ProcessCreate(LPCWSTR applicationName, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                   LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment, LPCWSTR currentDirectory,
                   const STARTUPINFOW* startup, LPPROCESS_INFORMATION information) {
  if (!startup || !information || (!applicationName && !commandLine)) return Fail(ERROR_INVALID_PARAMETER);
  if (const DWORD error = CheckFlags(flags)) return Fail(error);
  // A caller's environment block is refused, and the child always gets ChildEnvironment's.
  if (environment) return Fail(ERROR_NOT_SUPPORTED);

  // The arguments come from the command line when there is one, otherwise from splitting the
  // application name.
  std::vector<std::u16string> argv = CommandLineSplit(commandLine ? commandLine : applicationName);
  FoundProgram program;
  // A given application name is used as given, with no search. Otherwise the first token is
  // searched for with ".exe" added.
  const DWORD searched =
      applicationName ? ProgramFind(applicationName, false, &program) : ProgramFind(argv.empty() ? u"" : argv.front(), true, &program);
  if (searched != ERROR_SUCCESS) return Fail(searched);
  // This is reached with an empty argv only when applicationName is set, because an empty first
  // token makes ProgramFind fail with ERROR_FILE_NOT_FOUND. For example, an empty command line
  // with an application name makes that name argv[0].
  if (argv.empty()) argv.push_back(applicationName);

  SpawnPlan plan;
  if (const DWORD error = ChildFolder(currentDirectory, &plan.folder)) return Fail(error);
  plan.program = program.hostPath;
  for (const std::u16string& argument : argv) plan.arguments.push_back(Utf8FromUtf16(argument));
  plan.environment = ChildEnvironment(program.windowsPath);
  std::vector<std::shared_ptr<FileObject>> held;
  // Without STARTF_USESTDHANDLES, `streams` stays unset and the child shares the caller's
  // descriptors 0 to 2.
  if (startup->dwFlags & STARTF_USESTDHANDLES) plan.streams = ChildStreams(*startup, inheritHandles != FALSE, held);

  pid_t pid = 0;
  if (const int error = ProcessSpawn(plan, &pid)) return Fail(SpawnError(error));
  auto process = std::make_shared<ProcessObject>(pid);
  // When Watch fails, it has already killed and reaped the child and set the last error.
  if (!ProcessObject::Watch(process)) return FALSE;

  information->hProcess = HandleTableInsert(process, processAttributes && processAttributes->bInheritHandle);
  information->hThread = HandleTableInsert(process->mainThread, threadAttributes && threadAttributes->bInheritHandle);
  // Both ids are the host pid, the same id the main thread object was built with.
  information->dwProcessId = static_cast<DWORD>(pid);
  information->dwThreadId = static_cast<DWORD>(pid);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// The startup record's texts are not used, so the 8-bit record reads as the wide one.
STARTUPINFOW WideStartup(const STARTUPINFOA& startup) {
  // Only the flags, the show-window value and the three handles are carried over; the text fields
  // stay null.
  STARTUPINFOW wide{};
  wide.cb = sizeof wide;
  wide.dwFlags = startup.dwFlags;
  wide.wShowWindow = startup.wShowWindow;
  wide.hStdInput = startup.hStdInput;
  wide.hStdOutput = startup.hStdOutput;
  wide.hStdError = startup.hStdError;
  return wide;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                       LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                                       LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                       LPPROCESS_INFORMATION lpProcessInformation) {
  return ProcessCreate(lpApplicationName, lpCommandLine, lpProcessAttributes, lpThreadAttributes, bInheritHandles, dwCreationFlags,
                       lpEnvironment, lpCurrentDirectory, lpStartupInfo, lpProcessInformation);
}

KELO_IMPORT BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                       LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                                       LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                                       LPPROCESS_INFORMATION lpProcessInformation) {
  // This is checked here because WideStartup dereferences the record before ProcessCreate's own
  // check runs.
  if (!lpStartupInfo) return Fail(ERROR_INVALID_PARAMETER);
  const STARTUPINFOW startup = WideStartup(*lpStartupInfo);
  // The WideArgument temporaries live until the end of this full expression, so the wide pointers
  // stay valid for the whole ProcessCreate call.
  return ProcessCreate(WideArgument(lpApplicationName).get(), WideArgument(lpCommandLine).get(), lpProcessAttributes, lpThreadAttributes,
                       bInheritHandles, dwCreationFlags, lpEnvironment, WideArgument(lpCurrentDirectory).get(), &startup,
                       lpProcessInformation);
}

KELO_IMPORT BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto process = HandleTableGetAs<ProcessObject>(hProcess);
  if (!process) return FALSE;
  if (!lpExitCode) return Fail(ERROR_INVALID_PARAMETER);
  // The code is read under the sync lock, which Reap holds while writing it. It reads STILL_ACTIVE
  // until the watcher has reaped the child.
  std::lock_guard guard(SyncLock());
  *lpExitCode = process->ExitCodeLocked();
  return TRUE;
}

KELO_IMPORT BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  auto process = HandleTableGetAs<ProcessObject>(hProcess);
  if (!process) return FALSE;
  std::lock_guard guard(SyncLock());
  // TerminateLocked returns false only for a process that has already finished, which is reported
  // as ERROR_ACCESS_DENIED.
  return process->TerminateLocked(uExitCode) ? TRUE : Fail(ERROR_ACCESS_DENIED);
}

KELO_IMPORT DWORD WINAPI GetProcessId(HANDLE Process) {
  auto process = HandleTableGetAs<ProcessObject>(Process);
  // Returns 0 when the handle is not a process.
  return process ? static_cast<DWORD>(process->pid) : 0;
}

}  // extern "C"
