// The service control manager's calls. The machine has one service, "Spooler" (names
// compare ignoring case); see spooler_service_control.h for how its state is known.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "services/service_handles.h"
#include "services/spooler_service_control.h"
#include "text/code_page.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/services.h"

namespace kelo::platform {
namespace {

// Nullopt for a null pointer keeps an absent argument apart from an empty string.
std::optional<std::u16string> WideFromAnsi(LPCSTR text) {
  if (!text) return std::nullopt;
  return CodePageToUtf16(CodePageAnsi(), text);
}

std::optional<std::u16string> WideFrom(LPCWSTR text) {
  if (!text) return std::nullopt;
  return std::u16string(text, Utf16Length(text));
}

// A null or empty machine name means this machine; a null database means the active one, and any
// named database other than that is refused.
SC_HANDLE ManagerOpen(const std::optional<std::u16string>& machine, const std::optional<std::u16string>& database, DWORD desiredAccess) {
  // Only this machine is reachable: it has no network neighbours that run a service manager.
  if (machine && !machine->empty()) {
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return nullptr;
  }
  if (database && !Utf16EqualsIgnoringCase(*database, SERVICES_ACTIVE_DATABASEW)) {
    SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
    return nullptr;
  }
  // The handle keeps the mapped rights, which for a manager always include SC_MANAGER_CONNECT.
  return ServiceHandleOpen(ServiceHandleKind::kManager, ServiceAccessGrant(ServiceHandleKind::kManager, desiredAccess));
}

SC_HANDLE ServiceOpen(SC_HANDLE manager, const std::optional<std::u16string>& name, DWORD desiredAccess) {
  // The manager handle is checked first, so a bad manager is reported before a null or unknown
  // name; no particular right of the manager is required.
  if (!ServiceHandleGet(manager, ServiceHandleKind::kManager)) return nullptr;
  if (!name) {
    SetLastError(RPC_X_NULL_REF_POINTER);
    return nullptr;
  }
  // Only "Spooler" exists, matched ignoring case, so "spooler" opens it too.
  if (!Utf16EqualsIgnoringCase(*name, kSpoolerServiceName)) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  return ServiceHandleOpen(ServiceHandleKind::kService, ServiceAccessGrant(ServiceHandleKind::kService, desiredAccess));
}

// The service handle when it carries `right`; null with the last error otherwise.
std::shared_ptr<ServiceHandleObject> ServiceWithRight(SC_HANDLE service, ACCESS_MASK right) {
  auto object = ServiceHandleGet(service, ServiceHandleKind::kService);
  // Every bit of right must be granted; a handle lacking any one of them is refused.
  if (object && (object->granted & right) != right) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return object;
}

// The service takes no start arguments, as the system's spooler does not use any.
BOOL ServiceStart(SC_HANDLE service) {
  if (!ServiceWithRight(service, SERVICE_START)) return FALSE;
  const DWORD error = SpoolerServiceStart();
  // The last error is set on success too, to ERROR_SUCCESS.
  SetLastError(error);
  return error == ERROR_SUCCESS ? TRUE : FALSE;
}

// SERVICE_STATUS holds the first seven fields of SERVICE_STATUS_PROCESS, so the process id and
// flags are dropped.
void StatusCopy(const SERVICE_STATUS_PROCESS& from, LPSERVICE_STATUS to) {
  *to = {from.dwServiceType, from.dwCurrentState, from.dwControlsAccepted, from.dwWin32ExitCode, from.dwServiceSpecificExitCode,
         from.dwCheckPoint,  from.dwWaitHint};
}

// The right each control needs. Codes 128 to 255 are the service's own; other codes are
// not controls an application may send.
struct ControlRight {
  DWORD control;
  ACCESS_MASK right;
};

// Parameter and binding changes need the same right as pause and continue.
constexpr ControlRight kControlRights[] = {
    {SERVICE_CONTROL_STOP, SERVICE_STOP},
    {SERVICE_CONTROL_PAUSE, SERVICE_PAUSE_CONTINUE},
    {SERVICE_CONTROL_CONTINUE, SERVICE_PAUSE_CONTINUE},
    {SERVICE_CONTROL_INTERROGATE, SERVICE_INTERROGATE},
    {SERVICE_CONTROL_PARAMCHANGE, SERVICE_PAUSE_CONTINUE},
    {SERVICE_CONTROL_NETBINDADD, SERVICE_PAUSE_CONTINUE},
    {SERVICE_CONTROL_NETBINDREMOVE, SERVICE_PAUSE_CONTINUE},
    {SERVICE_CONTROL_NETBINDENABLE, SERVICE_PAUSE_CONTINUE},
    {SERVICE_CONTROL_NETBINDDISABLE, SERVICE_PAUSE_CONTINUE},
};

constexpr DWORD kUserControlFirst = 128;
constexpr DWORD kUserControlLast = 255;

std::optional<ACCESS_MASK> ControlNeeds(DWORD control) {
  // The user-defined range is tested before the table, so a code such as 200 needs
  // SERVICE_USER_DEFINED_CONTROL; a code in neither the range nor the table gives nothing, and
  // Control then fails with ERROR_INVALID_PARAMETER.
  if (control >= kUserControlFirst && control <= kUserControlLast) return SERVICE_USER_DEFINED_CONTROL;
  for (const ControlRight& known : kControlRights) {
    if (known.control == control) return known.right;
  }
  return std::nullopt;
}

// What the service answers a control other than stop: its state to an interrogation while it
// runs; it accepts no other control.
DWORD ControlOtherThanStop(DWORD control, SERVICE_STATUS_PROCESS* status) {
  *status = SpoolerServiceStatus();
  // A stopped service answers not active, a running one accepts only interrogation, and a
  // start-pending or stop-pending one accepts nothing.
  switch (status->dwCurrentState) {
    case SERVICE_STOPPED: return ERROR_SERVICE_NOT_ACTIVE;
    case SERVICE_RUNNING: return control == SERVICE_CONTROL_INTERROGATE ? ERROR_SUCCESS : ERROR_INVALID_SERVICE_CONTROL;
    default: return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  }
}

BOOL Control(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
  // The handle is checked before the control code, so an invalid handle is reported before an
  // unknown control or a null status.
  if (!ServiceHandleGet(service, ServiceHandleKind::kService)) return FALSE;
  const std::optional<ACCESS_MASK> right = ControlNeeds(control);
  if (!right || !status) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only now is the control's own right checked, so a handle holding SERVICE_STOP alone can stop
  // the service but cannot interrogate it.
  if (!ServiceWithRight(service, *right)) return FALSE;
  SERVICE_STATUS_PROCESS now{};
  const DWORD error = control == SERVICE_CONTROL_STOP ? SpoolerServiceStop(&now) : ControlOtherThanStop(control, &now);
  // The status is filled even when the control fails, giving the state the service was found in.
  StatusCopy(now, status);
  SetLastError(error);
  return error == ERROR_SUCCESS ? TRUE : FALSE;
}

}  // namespace
}  // namespace kelo::platform

using kelo::platform::ServiceHandleKind;

extern "C" {

// The 8-bit names are converted from the ANSI code page before the shared checks.
KELO_IMPORT SC_HANDLE WINAPI OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess) {
  return kelo::platform::ManagerOpen(kelo::platform::WideFromAnsi(lpMachineName), kelo::platform::WideFromAnsi(lpDatabaseName),
                                     dwDesiredAccess);
}

KELO_IMPORT SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess) {
  return kelo::platform::ManagerOpen(kelo::platform::WideFrom(lpMachineName), kelo::platform::WideFrom(lpDatabaseName), dwDesiredAccess);
}

KELO_IMPORT SC_HANDLE WINAPI OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess) {
  return kelo::platform::ServiceOpen(hSCManager, kelo::platform::WideFromAnsi(lpServiceName), dwDesiredAccess);
}

KELO_IMPORT SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
  return kelo::platform::ServiceOpen(hSCManager, kelo::platform::WideFrom(lpServiceName), dwDesiredAccess);
}

// The argument count and the arguments are ignored.
KELO_IMPORT BOOL WINAPI StartServiceA(SC_HANDLE hService, DWORD, LPCSTR*) { return kelo::platform::ServiceStart(hService); }

KELO_IMPORT BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD, LPCWSTR*) { return kelo::platform::ServiceStart(hService); }

KELO_IMPORT BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
  return kelo::platform::Control(hService, dwControl, lpServiceStatus);
}

// Unlike QueryServiceStatusEx, this copy drops the process id.
KELO_IMPORT BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
  // The handle and its right are checked before the status pointer.
  if (!kelo::platform::ServiceWithRight(hService, SERVICE_QUERY_STATUS)) return FALSE;
  if (!lpServiceStatus) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  kelo::platform::StatusCopy(kelo::platform::SpoolerServiceStatus(), lpServiceStatus);
  return TRUE;
}

KELO_IMPORT BOOL WINAPI QueryServiceStatusEx(SC_HANDLE hService, SC_STATUS_TYPE InfoLevel, LPBYTE lpBuffer, DWORD cbBufSize,
                                             LPDWORD pcbBytesNeeded) {
  if (!kelo::platform::ServiceWithRight(hService, SERVICE_QUERY_STATUS)) return FALSE;
  // The level is checked before the size pointer, so an unknown level fails with
  // ERROR_INVALID_LEVEL even when that pointer is null.
  if (InfoLevel != SC_STATUS_PROCESS_INFO) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!pcbBytesNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbBytesNeeded = sizeof(SERVICE_STATUS_PROCESS);
  if (!lpBuffer || cbBufSize < sizeof(SERVICE_STATUS_PROCESS)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const SERVICE_STATUS_PROCESS status = kelo::platform::SpoolerServiceStatus();
  std::memcpy(lpBuffer, &status, sizeof status);
  return TRUE;
}

// Handles of either kind close here.
KELO_IMPORT BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject) { return kelo::platform::ServiceHandleClose(hSCObject) ? TRUE : FALSE; }

}  // extern "C"
