// The tests' maintenance client; built whole and once without EjectPaper, so that loading the
// extension meets a library that lacks one entry point.
#include <cstdio>

#include "test_maintenance.h"
#include "win32.h"

namespace {

// The answer every exported call gives until a test calls TestMaintenanceAnswerSet; it starts as
// FALSE with an empty reply.
TestMaintenanceAnswer answer = {FALSE, {}};
// The handle of the most recent call, read back through TestMaintenanceLastPrinter.
HANDLE lastPrinter = nullptr;

// Shared body of the exported calls. It logs "keloremon: <function>", adding a space and the
// argument only when the argument is non-empty. It then records the handle, copies the set reply
// out and returns the set result. snprintf cuts a log line after 95 characters.
BOOL Answer(const char* function, HANDLE printer, const char* argument, StatusReply* reply) {
  char text[96];
  std::snprintf(text, sizeof text, "keloremon: %s%s%s", function, argument[0] ? " " : "", argument);
  OutputDebugStringA(text);
  lastPrinter = printer;
  *reply = answer.reply;
  return answer.result;
}

// Writes the value in decimal into the caller's buffer and returns that buffer, so 3 gives "3".
// Sixteen characters hold any INT with its sign and terminator.
const char* Number(INT value, char (&text)[16]) {
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

}  // namespace

extern "C" {

BOOL WINAPI GetPrinterStatus(HANDLE printer, StatusReply* reply) { return Answer("GetPrinterStatus", printer, "", reply); }

BOOL WINAPI PrnHeadClening(HANDLE printer, INT clean, StatusReply* reply) {
  char text[16];
  return Answer("PrnHeadClening", printer, Number(clean, text), reply);
}

BOOL WINAPI ChangeCartridge(HANDLE printer, INT cartridge, StatusReply* reply) {
  char text[16];
  return Answer("ChangeCartridge", printer, Number(cartridge, text), reply);
}

BOOL WINAPI CheckStatus(HANDLE printer, StatusReply* reply) { return Answer("CheckStatus", printer, "", reply); }

#ifndef TEST_MAINTENANCE_WITHOUT_EJECT
BOOL WINAPI EjectPaper(HANDLE printer, StatusReply* reply) { return Answer("EjectPaper", printer, "", reply); }
#endif

BOOL WINAPI FwUpdate(HANDLE printer, StatusReply* reply) { return Answer("FwUpdate", printer, "", reply); }

// Copies the whole answer, so the caller's struct need not outlive the call; `next` must not be
// null.
void TestMaintenanceAnswerSet(const TestMaintenanceAnswer* next) { answer = *next; }

HANDLE TestMaintenanceLastPrinter(void) { return lastPrinter; }
}
