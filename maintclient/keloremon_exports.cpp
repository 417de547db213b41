// The library entry and the six maintenance calls. Every call is one round through the
// language monitor; the library keeps nothing between calls.
#include "keloremon.h"
#include "log/module_log.h"
#include "remote_call.h"

namespace {

// The printer's status argument that marks a query from a maintenance client.
constexpr DWORD kStatusQueryArgument = 256;

// The call's detail record is discarded; only RemoteCall's BOOL reaches the caller.
BOOL CommandCall(HANDLE printer, DWORD command, const void* payload, DWORD payloadLength, StatusReply* reply) {
  RemoteCallResult result;
  return RemoteCall(printer, command, payload, payloadLength, reply, &result);
}

BOOL ArgumentCall(HANDLE printer, DWORD command, INT argument, StatusReply* reply) {
  // The INT is sent as a 4-byte DWORD, so a negative argument keeps its bit pattern.
  const DWORD payload = static_cast<DWORD>(argument);
  return CommandCall(printer, command, &payload, sizeof payload, reply);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // Thread attach and detach notifications are switched off; the library keeps no per-thread
  // state.
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}

extern "C" BOOL WINAPI GetPrinterStatus(HANDLE hPrinter, StatusReply* pStatus) {
  // Unlike the other calls, the status query sends a fixed argument rather than one from the
  // caller.
  const DWORD argument = kStatusQueryArgument;
  RemoteCallResult result;
  if (RemoteCall(hPrinter, CMD_GET_PRN_STATUS, &argument, sizeof argument, pStatus, &result)) return TRUE;
  // Only failures are logged, using RemoteCallResult's detail and, when a record was given, its
  // ComStatus.
  DebugLogStamped("Failed to Read Ret = %d rLen = %d", result.replied, static_cast<int>(result.received));
  if (pStatus) DebugLogStamped("cStatus.ComStatus = %d", static_cast<int>(pStatus->ComStatus));
  return FALSE;
}

extern "C" BOOL WINAPI PrnHeadClening(HANDLE hPrinter, INT nClean, StatusReply* pStatus) {
  return ArgumentCall(hPrinter, CMD_PRN_HEAD_CLENING, nClean, pStatus);
}

extern "C" BOOL WINAPI ChangeCartridge(HANDLE hPrinter, INT nCartridge, StatusReply* pStatus) {
  return ArgumentCall(hPrinter, CMD_CHANGE_CARTRIDGE, nCartridge, pStatus);
}

extern "C" BOOL WINAPI CheckStatus(HANDLE hPrinter, StatusReply* pStatus) {
  // Commands with no argument send an empty payload, NULL and 0.
  return CommandCall(hPrinter, CMD_CHECK_STATUS, NULL, 0, pStatus);
}

extern "C" BOOL WINAPI EjectPaper(HANDLE hPrinter, StatusReply* pStatus) {
  return CommandCall(hPrinter, CMD_EJECT_PAPER, NULL, 0, pStatus);
}

extern "C" BOOL WINAPI FwUpdate(HANDLE hPrinter, StatusReply* pStatus) { return CommandCall(hPrinter, CMD_FW_UPDATE, NULL, 0, pStatus); }
