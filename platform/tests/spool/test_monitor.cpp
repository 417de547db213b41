// A small language monitor for the spooler tests, written as a monitor for Windows would be.
// It sits on the port monitor the spooler gives it, keeps every byte it is sent, and reports
// what happens to C:\testmon\log.txt, one line per event:
//   image PATH                    the process it was loaded into
//   init SIZE LOCAL reg OK|FAIL   InitializePrintMonitor2: MONITORINIT size, bLocal, registry round trip
//   open PORT PRINTER RESULT      pfnOpenPortEx and the port monitor's pfnOpenPort result
//   start JOB                     a document starts; its data goes to C:\testmon\job-JOB.bin and the
//                                 size of every write to job-JOB.chunks
//   deleting JOB                  it saw the job's deleting bit and gave the document up
//   restart JOB                   it asked the spooler to restart the job
//   end JOB STATUS                a document ends, with the job status it read
//   close PORT                    pfnClosePort
//   shutdown                      pfnShutdown
// Files in C:\testmon change what it does:
//   fail-start      pfnStartDocPort fails with ERROR_NOT_READY
//   hold            pfnWritePort waits while the file exists (at most 20 s), watching for the
//                   deleting bit
//   restart-once    the first write of a run asks for a restart and fails; the file is removed
//   always-restart  every first write of a run does so
// At the end of a document it sets the printed-page count to the total and the status text
// to "Printed by testmon", then reports the last page ejected.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32.h"

namespace {

constexpr DWORD kMonitorHandle = 1234;

struct Port {
  MONITOR2 portMonitor;
  HANDLE portMonitorPort;
  WCHAR portName[64];
  WCHAR printerName[256];
  HANDLE printer;
  DWORD jobId;
  HANDLE data;
  HANDLE chunks;
  BOOL firstWrite;
  BOOL gaveUp;
};

CRITICAL_SECTION logLock;

BOOL Exists(const char* name) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "C:\\testmon\\%s", name);
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void AppendTo(HANDLE file, const char* text) {
  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_END);
  WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void Log(const char* text) {
  EnterCriticalSection(&logLock);
  HANDLE file = CreateFileA("C:\\testmon\\log.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    AppendTo(file, text);
    AppendTo(file, "\n");
    CloseHandle(file);
  }
  LeaveCriticalSection(&logLock);
}

void Narrow(const WCHAR* wide, char* narrow, int size) { WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, size, nullptr, nullptr); }

HANDLE JobFile(DWORD jobId, const char* extension) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "C:\\testmon\\job-%u.%s", static_cast<unsigned>(jobId), extension);
  return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The job's status word, or 0 when it cannot be read.
DWORD JobStatus(Port* port) {
  BYTE buffer[4096];
  DWORD needed = 0;
  if (!GetJobW(port->printer, port->jobId, 1, buffer, sizeof buffer, &needed)) return 0;
  return reinterpret_cast<JOB_INFO_1W*>(buffer)->Status;
}

BOOL WINAPI TestOpenPortEx(HANDLE, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle, MONITOR2* pMonitor2) {
  HANDLE portMonitorPort = nullptr;
  const BOOL opened = pMonitor2->pfnOpenPort(hMonitorPort, pPortName, &portMonitorPort);
  char port[64];
  char printer[256];
  char line[400];
  Narrow(pPortName, port, sizeof port);
  Narrow(pPrinterName, printer, sizeof printer);
  std::snprintf(line, sizeof line, "open %s %s %d", port, printer, opened);
  Log(line);
  if (!opened) return FALSE;
  auto* context = static_cast<Port*>(std::calloc(1, sizeof(Port)));
  std::memcpy(&context->portMonitor, pMonitor2, sizeof(MONITOR2));
  context->portMonitorPort = portMonitorPort;
  lstrcpynW(context->portName, pPortName, 64);
  lstrcpynW(context->printerName, pPrinterName, 256);
  *pHandle = context;
  return TRUE;
}

BOOL WINAPI TestStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  auto* port = static_cast<Port*>(hPort);
  if (Exists("fail-start")) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  if (!port->portMonitor.pfnStartDocPort(port->portMonitorPort, pPrinterName, JobId, Level, pDocInfo)) return FALSE;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(pPrinterName, &port->printer, &defaults)) return FALSE;
  HANDLE token = RevertToPrinterSelf();
  SetPrinterW(port->printer, 0, reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(PRINTER_STATUS_OFFLINE)), PRINTER_CONTROL_SET_STATUS);
  ImpersonatePrinterClient(token);
  port->jobId = JobId;
  port->data = JobFile(JobId, "bin");
  port->chunks = JobFile(JobId, "chunks");
  port->firstWrite = TRUE;
  port->gaveUp = FALSE;
  char line[64];
  std::snprintf(line, sizeof line, "start %u", static_cast<unsigned>(JobId));
  Log(line);
  return TRUE;
}

BOOL GiveUp(Port* port, const char* event) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %u", event, static_cast<unsigned>(port->jobId));
  Log(line);
  port->gaveUp = TRUE;
  SetLastError(ERROR_NOT_READY);
  return FALSE;
}

BOOL WINAPI TestWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = static_cast<Port*>(hPort);
  *pcbWritten = 0;
  if (port->gaveUp) return GiveUp(port, "refused");
  if (port->firstWrite && (Exists("always-restart") || Exists("restart-once"))) {
    DeleteFileA("C:\\testmon\\restart-once");
    SetJobW(port->printer, port->jobId, 0, nullptr, JOB_CONTROL_RESTART);
    return GiveUp(port, "restart");
  }
  port->firstWrite = FALSE;
  for (int waited = 0; Exists("hold") && waited < 2000; ++waited) {
    if (JobStatus(port) & JOB_STATUS_DELETING) return GiveUp(port, "deleting");
    Sleep(10);
  }
  DWORD written = 0;
  WriteFile(port->data, pBuffer, cbBuf, &written, nullptr);
  char line[32];
  std::snprintf(line, sizeof line, "%u\n", static_cast<unsigned>(cbBuf));
  AppendTo(port->chunks, line);
  *pcbWritten = cbBuf;
  return TRUE;
}

BOOL WINAPI TestEndDocPort(HANDLE hPort) {
  auto* port = static_cast<Port*>(hPort);
  port->portMonitor.pfnEndDocPort(port->portMonitorPort);
  BYTE buffer[4096];
  DWORD needed = 0;
  DWORD status = 0;
  if (GetJobW(port->printer, port->jobId, 1, buffer, sizeof buffer, &needed)) {
    auto* job = reinterpret_cast<JOB_INFO_1W*>(buffer);
    status = job->Status;
    if (!port->gaveUp) {
      WCHAR text[] = W("Printed by testmon");
      job->PagesPrinted = job->TotalPages;
      job->pStatus = text;
      SetJobW(port->printer, port->jobId, 1, buffer, JOB_CONTROL_SENT_TO_PRINTER);
      SetJobW(port->printer, port->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    }
  }
  char line[64];
  std::snprintf(line, sizeof line, "end %u %08x", static_cast<unsigned>(port->jobId), static_cast<unsigned>(status));
  Log(line);
  SetPrinterW(port->printer, 0, reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(PRINTER_STATUS_WAITING)), PRINTER_CONTROL_SET_STATUS);
  ClosePrinter(port->printer);
  CloseHandle(port->data);
  CloseHandle(port->chunks);
  return TRUE;
}

BOOL WINAPI TestClosePort(HANDLE hPort) {
  auto* port = static_cast<Port*>(hPort);
  port->portMonitor.pfnClosePort(port->portMonitorPort);
  char name[64];
  char line[80];
  Narrow(port->portName, name, sizeof name);
  std::snprintf(line, sizeof line, "close %s", name);
  Log(line);
  std::free(port);
  return TRUE;
}

BOOL WINAPI TestSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved) {
  auto* port = static_cast<Port*>(hPort);
  return port->portMonitor.pfnSetPortTimeOuts(port->portMonitorPort, lpCTO, reserved);
}

VOID WINAPI TestShutdown(HANDLE) { Log("shutdown"); }

MONITOR2 table = [] {
  MONITOR2 entries{};
  entries.cbSize = sizeof(MONITOR2);
  entries.pfnOpenPortEx = TestOpenPortEx;
  entries.pfnStartDocPort = TestStartDocPort;
  entries.pfnWritePort = TestWritePort;
  entries.pfnEndDocPort = TestEndDocPort;
  entries.pfnClosePort = TestClosePort;
  entries.pfnSetPortTimeOuts = TestSetPortTimeOuts;
  entries.pfnShutdown = TestShutdown;
  return entries;
}();

}  // namespace

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&logLock);
  if (reason == DLL_PROCESS_DETACH) DeleteCriticalSection(&logLock);
  return TRUE;
}

extern "C" __attribute__((visibility("default"))) LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  CreateDirectoryA("C:\\testmon", nullptr);
  WCHAR image[MAX_PATH];
  char imageText[MAX_PATH];
  char line[MAX_PATH + 64];
  GetModuleFileNameW(nullptr, image, MAX_PATH);
  Narrow(image, imageText, sizeof imageText);
  std::snprintf(line, sizeof line, "image %s", imageText);
  Log(line);

  // A value written under the monitor's own key through the spooler's functions reads back.
  const DWORD written = 0x5AD0;
  DWORD read = 0;
  DWORD size = sizeof read;
  DWORD type = 0;
  const BOOL registryWorks =
      pMonitorInit->pMonitorReg->fpSetValue(pMonitorInit->hckRegistryRoot, W("TestValue"), REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&written), sizeof written,
                                            pMonitorInit->hSpooler) == ERROR_SUCCESS &&
      pMonitorInit->pMonitorReg->fpQueryValue(pMonitorInit->hckRegistryRoot, W("TestValue"), &type, reinterpret_cast<BYTE*>(&read), &size,
                                              pMonitorInit->hSpooler) == ERROR_SUCCESS &&
      type == REG_DWORD && read == written;
  std::snprintf(line, sizeof line, "init %u %d reg %s", static_cast<unsigned>(pMonitorInit->cbSize), pMonitorInit->bLocal,
                registryWorks ? "OK" : "FAIL");
  Log(line);
  *phMonitor = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(kMonitorHandle));
  return &table;
}
