// The printer interface driver's side of the spooler: the headers the property-sheet
// entry points receive, the job query record, the capability numbers, the settings-call mode
// flags and the entry points' prototypes. The Windows SDK headers of the cross-build lack
// most of these, so both builds take them from here.
#pragma once

#include <cstddef>

#ifndef _WIN32
#  include "win32/compstui.h"
#  include "win32/devmode.h"
#  include "win32/window.h"

// DocumentProperties and DrvDocumentPropertySheets modes.
#  define DM_UPDATE 1
#  define DM_COPY 2
#  define DM_PROMPT 4
#  define DM_MODIFY 8
#  define DM_IN_BUFFER DM_MODIFY
#  define DM_IN_PROMPT DM_PROMPT
#  define DM_OUT_BUFFER DM_COPY
#  define DM_OUT_DEFAULT DM_UPDATE

// DeviceCapabilities numbers.
#  define DC_FIELDS 1
#  define DC_PAPERS 2
#  define DC_PAPERSIZE 3
#  define DC_MINEXTENT 4
#  define DC_MAXEXTENT 5
#  define DC_BINS 6
#  define DC_DUPLEX 7
#  define DC_SIZE 8
#  define DC_EXTRA 9
#  define DC_VERSION 10
#  define DC_DRIVER 11
#  define DC_BINNAMES 12
#  define DC_ENUMRESOLUTIONS 13
#  define DC_FILEDEPENDENCIES 14
#  define DC_TRUETYPE 15
#  define DC_PAPERNAMES 16
#  define DC_ORIENTATION 17
#  define DC_COPIES 18
#  define DC_BINADJUST 19
#  define DC_EMF_COMPLIANT 20
#  define DC_DATATYPE_PRODUCED 21
#  define DC_COLLATE 22
#  define DC_MANUFACTURER 23
#  define DC_MODEL 24
#  define DC_PERSONALITY 25
#  define DC_PRINTRATE 26
#  define DC_PRINTRATEUNIT 27
#  define DC_PRINTERMEM 28
#  define DC_MEDIAREADY 29
#  define DC_STAPLE 30
#  define DC_PRINTRATEPPM 31
#  define DC_COLORDEVICE 32
#  define DC_NUP 33
#  define DC_MEDIATYPENAMES 34
#  define DC_MEDIATYPES 35

#  define GDI_ERROR 0xFFFFFFFFL

// DrvPrinterEvent events and flags.
#  define PRINTER_EVENT_ADD_CONNECTION 1
#  define PRINTER_EVENT_DELETE_CONNECTION 2
#  define PRINTER_EVENT_INITIALIZE 3
#  define PRINTER_EVENT_DELETE 4
#  define PRINTER_EVENT_CACHE_REFRESH 5
#  define PRINTER_EVENT_CACHE_DELETE 6
#  define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
#  define PRINTER_EVENT_FLAG_NO_UI 0x00000001
#endif

// Further DocumentProperties modes a printer interface driver receives.
#define DM_ADVANCED 0x10
#define DM_NOPERMISSION 0x20
#define DM_USER_DEFAULT 0x40

// DrvConvertDevMode modes.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// DEVICEPROPERTYHEADER flags: the user may look but not change.
#define DPS_NOPERMISSION 0x0001

// What DrvDocumentPropertySheets receives: as the sheet's lParamInit, or, without sheet
// information, as its parameter.
typedef struct _DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  DWORD fMode;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;

// What DrvDevicePropertySheets receives as the sheet's lParamInit.
typedef struct _DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;

// DevQueryPrintEx's question and answer.
typedef struct _DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
} DEVQUERYPRINT_INFO, *PDEVQUERYPRINT_INFO;

static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 && offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, pszPrinterName) == 16 && offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, pdmOut) == 32 && offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40);
static_assert(offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24 && offsetof(DEVICEPROPERTYHEADER, Flags) == 2);
static_assert(offsetof(DEVICEPROPERTYHEADER, hPrinter) == 8 && offsetof(DEVICEPROPERTYHEADER, pszPrinterName) == 16);
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40 && offsetof(DEVQUERYPRINT_INFO, hPrinter) == 8);
static_assert(offsetof(DEVQUERYPRINT_INFO, pDevMode) == 16 && offsetof(DEVQUERYPRINT_INFO, pszErrorStr) == 24);
static_assert(offsetof(DEVQUERYPRINT_INFO, cchErrorStr) == 32 && offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 36);

// The printer interface driver's entry points, as the spooler and applications call them.
typedef BOOL(WINAPI* PFN_DevQueryPrintEx)(PDEVQUERYPRINT_INFO pDQPInfo);
typedef DWORD(WINAPI* PFN_DrvDeviceCapabilities)(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput, DEVMODEW* pDevMode);
typedef BOOL(WINAPI* PFN_DrvConvertDevMode)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG* pcbNeeded, DWORD fMode);
typedef BOOL(WINAPI* PFN_DrvPrinterEvent)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
typedef LONG(WINAPI* PFN_DrvDocumentPropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
typedef LONG(WINAPI* PFN_DrvDevicePropertySheets)(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
typedef BOOL(WINAPI* PFN_PrinterProperties)(HWND hWnd, HANDLE hPrinter);

extern "C" {
BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput, DEVMODEW* pDevMode);
BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG* pcbNeeded, DWORD fMode);
BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
}
