// The tests' stand-in for the maintenance client keloremon: each call reports
// "keloremon: <function> <argument>" to the debugger output (the argument of PrnHeadClening
// and ChangeCartridge, else nothing) and answers with the reply a test set.
#pragma once

#include "keloremon.h"

typedef struct _TestMaintenanceAnswer {
  BOOL result;
  StatusReply reply;
} TestMaintenanceAnswer;

// Reached through GetProcAddress: sets the answer of every later call, and gives the printer
// handle of the last call.
typedef void (*TestMaintenanceAnswerSetProc)(const TestMaintenanceAnswer* answer);
typedef HANDLE (*TestMaintenanceLastPrinterProc)(void);
