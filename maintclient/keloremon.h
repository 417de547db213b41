// The maintenance client's exports as local programs bind them by name from "keloremon.dll":
// each sends one command to the printer through the language monitor and fills a StatusReply.
// A nonzero result says that the monitor answered; ComStatus says whether the printer did.
#pragma once

#include "protocol/peer_packet.h"

extern "C" {
BOOL WINAPI GetPrinterStatus(HANDLE hPrinter, StatusReply* pStatus);
BOOL WINAPI PrnHeadClening(HANDLE hPrinter, INT nClean, StatusReply* pStatus);
BOOL WINAPI ChangeCartridge(HANDLE hPrinter, INT nCartridge, StatusReply* pStatus);
BOOL WINAPI CheckStatus(HANDLE hPrinter, StatusReply* pStatus);
BOOL WINAPI EjectPaper(HANDLE hPrinter, StatusReply* pStatus);
BOOL WINAPI FwUpdate(HANDLE hPrinter, StatusReply* pStatus);
}

typedef BOOL(WINAPI* PFN_GetPrinterStatus)(HANDLE hPrinter, StatusReply* pStatus);
typedef BOOL(WINAPI* PFN_PrnHeadClening)(HANDLE hPrinter, INT nClean, StatusReply* pStatus);
typedef BOOL(WINAPI* PFN_ChangeCartridge)(HANDLE hPrinter, INT nCartridge, StatusReply* pStatus);
typedef BOOL(WINAPI* PFN_CheckStatus)(HANDLE hPrinter, StatusReply* pStatus);
typedef BOOL(WINAPI* PFN_EjectPaper)(HANDLE hPrinter, StatusReply* pStatus);
typedef BOOL(WINAPI* PFN_FwUpdate)(HANDLE hPrinter, StatusReply* pStatus);

// Arguments the status page passes.
#define CLEAN_ARGUMENT_DEFAULT 0
#define CARTRIDGE_ON 0
#define CARTRIDGE_OFF 1
