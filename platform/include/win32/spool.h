// The print spooler's calls (winspool): printers, drivers, monitors, forms, printer data,
// jobs and the document calls, with their structures at their x64 sizes.
//
// Buffer protocol of the Get/Enum calls: with a buffer too small (or none) they fail with
// ERROR_INSUFFICIENT_BUFFER and report the size needed; strings and records the structures
// point to lie inside the caller's buffer. GetPrinterData answers with its status instead
// and asks for more room with ERROR_MORE_DATA.
#pragma once

#include <cstddef>

#include "win32/base.h"
#include "win32/devmode.h"
#include "win32/geometry.h"
#include "win32/security.h"
#include "win32/time.h"

// Access rights of printer and server handles.
#define SERVER_ACCESS_ADMINISTER 0x00000001
// Each specific right is a single bit, so rights combine with | and are tested with &. The server
// rights (0x1, 0x2), printer rights (0x4, 0x8, 0x40) and job rights (0x10, 0x20) never share a
// bit.
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define JOB_ACCESS_ADMINISTER 0x00000010
#define JOB_ACCESS_READ 0x00000020
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040
// Each composite mask ORs a standard rights group from the base header with the specific bits
// beside it, e.g. PRINTER_READ is STANDARD_RIGHTS_READ | 0x8. PRINTER_WRITE and PRINTER_EXECUTE
// carry the same specific bit, PRINTER_ACCESS_USE, and differ only in their standard group.
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_READ (STANDARD_RIGHTS_READ | SERVER_ACCESS_ENUMERATE)
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)

// These are bits for EnumPrinters' Flags argument and may be combined, e.g. PRINTER_ENUM_LOCAL |
// PRINTER_ENUM_CONNECTIONS is 0x6.
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
// PRINTER_ENUM_FAVORITE has the same value as PRINTER_ENUM_CONNECTIONS, so code given 0x4 cannot
// tell which name was meant. A switch with a case for each would not compile, because the two case
// labels are duplicates.
#define PRINTER_ENUM_FAVORITE 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040

// Commands for SetPrinter's Command argument are ordinals 1 to 4, not bits. Pass exactly one per
// call and never OR them: PAUSE | RESUME gives 3, which is PURGE.
#define PRINTER_CONTROL_PAUSE 1
#define PRINTER_CONTROL_RESUME 2
#define PRINTER_CONTROL_PURGE 3
#define PRINTER_CONTROL_SET_STATUS 4

// Bits of the Attributes word in the level 2 and level 4 printer records. Several may be set at
// once, so test each with & rather than comparing the whole word.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000

// Bits of the level 2 record's Status word, and of the word SetPrinter takes with
// PRINTER_CONTROL_SET_STATUS. There is one bit each from 0x1 to 0x01000000, so a status of
// 0x00000018 means paper jam and paper out together, and 0 means none of these conditions.
#define PRINTER_STATUS_PAUSED 0x00000001
#define PRINTER_STATUS_ERROR 0x00000002
#define PRINTER_STATUS_PENDING_DELETION 0x00000004
#define PRINTER_STATUS_PAPER_JAM 0x00000008
#define PRINTER_STATUS_PAPER_OUT 0x00000010
#define PRINTER_STATUS_MANUAL_FEED 0x00000020
#define PRINTER_STATUS_PAPER_PROBLEM 0x00000040
#define PRINTER_STATUS_OFFLINE 0x00000080
#define PRINTER_STATUS_IO_ACTIVE 0x00000100
#define PRINTER_STATUS_BUSY 0x00000200
#define PRINTER_STATUS_PRINTING 0x00000400
#define PRINTER_STATUS_OUTPUT_BIN_FULL 0x00000800
#define PRINTER_STATUS_NOT_AVAILABLE 0x00001000
#define PRINTER_STATUS_WAITING 0x00002000
#define PRINTER_STATUS_PROCESSING 0x00004000
#define PRINTER_STATUS_INITIALIZING 0x00008000
#define PRINTER_STATUS_WARMING_UP 0x00010000
#define PRINTER_STATUS_TONER_LOW 0x00020000
#define PRINTER_STATUS_NO_TONER 0x00040000
#define PRINTER_STATUS_PAGE_PUNT 0x00080000
#define PRINTER_STATUS_USER_INTERVENTION 0x00100000
#define PRINTER_STATUS_OUT_OF_MEMORY 0x00200000
#define PRINTER_STATUS_DOOR_OPEN 0x00400000
#define PRINTER_STATUS_SERVER_UNKNOWN 0x00800000
#define PRINTER_STATUS_POWER_SAVE 0x01000000

// Commands for SetJob's Command argument are ordinals 1 to 9, like the printer commands. Pass one
// per call and never OR them: PAUSE | RESUME gives 3, which is CANCEL.
#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5
#define JOB_CONTROL_SENT_TO_PRINTER 6
#define JOB_CONTROL_LAST_PAGE_EJECTED 7
#define JOB_CONTROL_RETAIN 8
#define JOB_CONTROL_RELEASE 9

// Bits of the Status word in the job records; a job can report several at once, such as 0x18 for
// spooling and printing together.
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000
#define JOB_STATUS_RETAINED 0x00002000
#define JOB_STATUS_RENDERING_LOCALLY 0x00004000

// A Position of 0 in a job record leaves the job's place in the queue unchanged.
#define JOB_POSITION_UNSPECIFIED 0
// Job priorities run from MIN_PRIORITY 1 to MAX_PRIORITY 99, and NO_PRIORITY (0) lies outside that
// range. DEF_PRIORITY equals MIN_PRIORITY, so a job left at its default has the lowest value.
#define NO_PRIORITY 0
#define MIN_PRIORITY 1
#define MAX_PRIORITY 99
#define DEF_PRIORITY 1

// A form record's Flags holds one of these values, not independent bits. FORM_USER is 0, so Flags
// & FORM_USER is always 0; compare with Flags == FORM_USER instead.
#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

// Passed to OpenPrinter. DesiredAccess takes the access masks above, e.g. PRINTER_ACCESS_USE to
// print or PRINTER_ALL_ACCESS to change settings. Two pointers and a 4-byte mask padded to pointer
// alignment give 8 + 8 + 4 + 4 = 24 bytes, the size checked below.
typedef struct _PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

typedef struct _PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  LPDEVMODEA pDevMode;
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSA, *PPRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

// The level 2 printer record. Its thirteen 8-byte pointers fill bytes 0 to 103, and the eight
// DWORDs that follow run from 104 to 135. So Attributes sits at 104 and the record is 136 bytes
// with no padding, and each pointer leads into the same returned buffer as the record.
typedef struct _PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  // The printer's default settings record can be longer than sizeof(DEVMODEW), since driver data
  // may follow it. Copy it by its own size fields, not by sizeof.
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  // Status and cJobs are a snapshot taken when the call filled the buffer; they do not follow
  // later changes to the printer.
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

// The 8-bit record has the same layout as the wide one, because char and wide-char pointers are
// both 8 bytes. Only the text the pointers lead to differs, as the checks below confirm for
// pDevMode at 56 and cJobs at 128.
typedef struct _PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  LPDEVMODEA pDevMode;
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2A, *PPRINTER_INFO_2A, *LPPRINTER_INFO_2A;

// Levels 8 and 9: the printer's global and the current user's default settings record.
typedef struct _PRINTER_INFO_8W {
  LPDEVMODEW pDevMode;
} PRINTER_INFO_8W, *PPRINTER_INFO_8W, *LPPRINTER_INFO_8W;
typedef struct _PRINTER_INFO_9W {
  LPDEVMODEW pDevMode;
} PRINTER_INFO_9W, *PPRINTER_INFO_9W, *LPPRINTER_INFO_9W;
typedef struct _PRINTER_INFO_8A {
  LPDEVMODEA pDevMode;
} PRINTER_INFO_8A, *PPRINTER_INFO_8A, *LPPRINTER_INFO_8A;
typedef struct _PRINTER_INFO_9A {
  LPDEVMODEA pDevMode;
} PRINTER_INFO_9A, *PPRINTER_INFO_9A, *LPPRINTER_INFO_9A;

// Level 4 record: two pointers at 0 and 8, Attributes at 16, then 4 bytes of padding. The padding
// keeps the 24-byte size a multiple of 8, so arrays of these records stay aligned.
typedef struct _PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W, *LPPRINTER_INFO_4W;

typedef struct _PRINTER_INFO_4A {
  LPSTR pPrinterName;
  LPSTR pServerName;
  DWORD Attributes;
} PRINTER_INFO_4A, *PPRINTER_INFO_4A, *LPPRINTER_INFO_4A;

// cVersion is a 4-byte DWORD, but pName needs 8-byte alignment, so 4 bytes of padding follow it.
// Five pointers from byte 8 to 47 make 48 bytes.
typedef struct _DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
} DRIVER_INFO_2W, *PDRIVER_INFO_2W, *LPDRIVER_INFO_2W;

typedef struct _DRIVER_INFO_2A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
} DRIVER_INFO_2A, *PDRIVER_INFO_2A, *LPDRIVER_INFO_2A;

// pDependentFiles is a list: names each ended by a NUL, the list by one more.
typedef struct _DRIVER_INFO_3W {
  // The first six fields match level 2 in order and offset. Four more pointers bring pMonitorName
  // to 64 and the size to 80.
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  // To walk the list, step past each name's NUL and stop at the first empty name; a second NUL
  // straight after the first means the list has no files.
  LPWSTR pDependentFiles;
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
} DRIVER_INFO_3W, *PDRIVER_INFO_3W, *LPDRIVER_INFO_3W;

typedef struct _DRIVER_INFO_3A {
  DWORD cVersion;
  LPSTR pName;
  LPSTR pEnvironment;
  LPSTR pDriverPath;
  LPSTR pDataFile;
  LPSTR pConfigFile;
  LPSTR pHelpFile;
  LPSTR pDependentFiles;
  LPSTR pMonitorName;
  LPSTR pDefaultDataType;
} DRIVER_INFO_3A, *PDRIVER_INFO_3A, *LPDRIVER_INFO_3A;

// Only a wide form is declared; three pointers make 24 bytes.
typedef struct _MONITOR_INFO_2W {
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDLLName;
} MONITOR_INFO_2W, *PMONITOR_INFO_2W, *LPMONITOR_INFO_2W;

// Sizes and imageable areas in micrometres.
typedef struct _FORM_INFO_1W {
  // Flags holds a FORM_* value, and 4 bytes of padding put pName at 8. Size (two 4-byte LONGs)
  // sits at 16 and ImageableArea (four LONGs) at 24, 40 bytes in all. In micrometres an A4 form is
  // 210000 by 297000.
  DWORD Flags;
  LPWSTR pName;
  SIZEL Size;
  // A rectangle in the same units, lying within Size; a form printable edge to edge has
  // ImageableArea {0, 0, Size.cx, Size.cy}.
  RECTL ImageableArea;
} FORM_INFO_1W, *PFORM_INFO_1W, *LPFORM_INFO_1W;

// The 8-bit form record matches the wide one byte for byte, offsets and size included.
typedef struct _FORM_INFO_1A {
  DWORD Flags;
  LPSTR pName;
  SIZEL Size;
  RECTL ImageableArea;
} FORM_INFO_1A, *PFORM_INFO_1A, *LPFORM_INFO_1A;

// Level 1 job record: JobId and padding fill bytes 0 to 7, six pointers 8 to 55, and five DWORDs
// 56 to 75. The 16-byte SYSTEMTIME follows from 76 to 91, since it needs only 2-byte alignment,
// and 4 bytes of tail padding round the size to 96.
typedef struct _JOB_INFO_1W {
  // JobId is the number StartDocPrinter returns and the one GetJob and SetJob take.
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  // TotalPages and PagesPrinted sit side by side at 68 and 72 here, but not in level 2, where
  // Size, Submitted and Time come between them. Code that reads page counts needs the offsets of
  // the level it asked for.
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

// Level 2 job record: after JobId and padding, twelve pointers run from 8 to 103, with pDevMode at
// 80 and pStatus at 88. Seven DWORDs follow from 104 to 131 and Submitted from 132 to 147, then
// Time and PagesPrinted end at 156, padded to 160.
typedef struct _JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  // The job's own settings record, which may differ from the printer's default in the level 2
  // printer record.
  LPDEVMODEW pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
} JOB_INFO_2W, *PJOB_INFO_2W, *LPJOB_INFO_2W;

// Level 1 document record for StartDocPrinter. pDocName is the name the job shows in the queue,
// and pDatatype names the format of the bytes WritePrinter will send; three pointers make 24
// bytes.
typedef struct _DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

typedef struct _DOC_INFO_1A {
  LPSTR pDocName;
  LPSTR pOutputFile;
  LPSTR pDatatype;
} DOC_INFO_1A, *PDOC_INFO_1A, *LPDOC_INFO_1A;

// These checks tie each record to the x64 sizes and offsets the spooler fills in. A field added,
// dropped or moved stops the build instead of shifting every later field read from a returned
// buffer.
static_assert(sizeof(PRINTER_DEFAULTSW) == 24 && sizeof(PRINTER_DEFAULTSA) == 24);
static_assert(sizeof(PRINTER_INFO_2W) == 136 && sizeof(PRINTER_INFO_2A) == 136);
static_assert(offsetof(PRINTER_INFO_2W, pPortName) == 24 && offsetof(PRINTER_INFO_2W, pDevMode) == 56);
static_assert(offsetof(PRINTER_INFO_2W, Attributes) == 104 && offsetof(PRINTER_INFO_2W, Status) == 124);
static_assert(offsetof(PRINTER_INFO_2W, cJobs) == 128);
static_assert(offsetof(PRINTER_INFO_2A, pDevMode) == 56 && offsetof(PRINTER_INFO_2A, cJobs) == 128);
static_assert(sizeof(PRINTER_INFO_4W) == 24 && offsetof(PRINTER_INFO_4W, Attributes) == 16);
static_assert(sizeof(PRINTER_INFO_4A) == 24 && offsetof(PRINTER_INFO_4A, Attributes) == 16);
static_assert(sizeof(DRIVER_INFO_2W) == 48 && offsetof(DRIVER_INFO_2W, pName) == 8);
static_assert(offsetof(DRIVER_INFO_2W, pConfigFile) == 40 && sizeof(DRIVER_INFO_2A) == 48);
static_assert(sizeof(DRIVER_INFO_3W) == 80 && offsetof(DRIVER_INFO_3W, pMonitorName) == 64);
static_assert(sizeof(DRIVER_INFO_3A) == 80 && offsetof(DRIVER_INFO_3A, pMonitorName) == 64);
static_assert(sizeof(MONITOR_INFO_2W) == 24);
static_assert(sizeof(FORM_INFO_1W) == 40 && sizeof(FORM_INFO_1A) == 40);
static_assert(offsetof(FORM_INFO_1W, pName) == 8 && offsetof(FORM_INFO_1W, Size) == 16);
static_assert(offsetof(FORM_INFO_1W, ImageableArea) == 24 && offsetof(FORM_INFO_1A, ImageableArea) == 24);
static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, pStatus) == 48);
static_assert(offsetof(JOB_INFO_1W, Status) == 56 && offsetof(JOB_INFO_1W, TotalPages) == 68);
static_assert(offsetof(JOB_INFO_1W, PagesPrinted) == 72 && offsetof(JOB_INFO_1W, Submitted) == 76);
static_assert(sizeof(PRINTER_INFO_8W) == 8 && sizeof(PRINTER_INFO_9W) == 8 && sizeof(PRINTER_INFO_8A) == 8);
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, pDevMode) == 80 && offsetof(JOB_INFO_2W, pStatus) == 88);
static_assert(offsetof(JOB_INFO_2W, Status) == 104 && offsetof(JOB_INFO_2W, Submitted) == 132);
static_assert(offsetof(JOB_INFO_2W, PagesPrinted) == 152);
static_assert(sizeof(DOC_INFO_1W) == 24 && sizeof(DOC_INFO_1A) == 24);

// Opens the printer or server by name and writes a handle to *phPrinter; each handle it yields is
// released with ClosePrinter. The DesiredAccess in pDefault decides which later calls the handle
// may make.
KELO_IMPORT BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
KELO_IMPORT BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault);
KELO_IMPORT BOOL WINAPI ClosePrinter(HANDLE hPrinter);
// Level picks the record (2, 4, 8 or 9 above) written at the start of pPrinter, with its strings
// after it. A first call with cbBuf 0 reports the size in *pcbNeeded; for level 2 that is at least
// 136 plus the strings and settings record.
KELO_IMPORT BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
KELO_IMPORT BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// Level 0 with PRINTER_CONTROL_SET_STATUS: pPrinter carries the new status word as its value,
// (LPBYTE)(ULONG_PTR)status, not a pointer to it.
KELO_IMPORT BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
KELO_IMPORT BOOL WINAPI SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// Fills pPrinterEnum with *pcReturned records of the chosen level, one after another, followed by
// the text they point to; with level 4 the third record starts at byte 48. Name narrows the search
// for flags such as PRINTER_ENUM_NAME.
KELO_IMPORT BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                                      LPDWORD pcReturned);
KELO_IMPORT BOOL WINAPI EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                                      LPDWORD pcReturned);
// Returns a handle rather than a BOOL. pPrinter holds a level record such as PRINTER_INFO_2, and
// the handle returned is closed with ClosePrinter like one from OpenPrinter.
KELO_IMPORT HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
// Names the printer by an open handle, so OpenPrinter with administer rights comes first and
// ClosePrinter still follows.
KELO_IMPORT BOOL WINAPI DeletePrinter(HANDLE hPrinter);

// Same buffer protocol as GetPrinter, with DRIVER_INFO_2 or DRIVER_INFO_3 records; pEnvironment
// selects which platform's driver is described.
KELO_IMPORT BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                          LPDWORD pcbNeeded);
KELO_IMPORT BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                          LPDWORD pcbNeeded);
// Level 1 writes a path string into pDriverDirectory. cbBuf and *pcbNeeded count bytes, so a wide
// path of 40 characters with its terminator needs 82.
KELO_IMPORT BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                                   LPDWORD pcbNeeded);
KELO_IMPORT BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory, DWORD cbBuf,
                                                   LPDWORD pcbNeeded);
// Installs the driver described by a level 2 or level 3 record at pDriverInfo.
KELO_IMPORT BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
KELO_IMPORT BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                            LPDWORD pcbNeeded, LPDWORD pcReturned);
KELO_IMPORT BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName);
KELO_IMPORT BOOL WINAPI DeletePrinterDriverA(LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName);
// AddMonitor and EnumMonitors exist only in wide form, while DeleteMonitor has both forms.
KELO_IMPORT BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors);
KELO_IMPORT BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
KELO_IMPORT BOOL WINAPI DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName);
KELO_IMPORT BOOL WINAPI DeleteMonitorA(LPSTR pName, LPSTR pEnvironment, LPSTR pMonitorName);

// Returns an error code, not a BOOL: 0 (ERROR_SUCCESS) means success and any other value is
// failure, so if (GetPrinterDataW(...)) tests for an error. *pType receives the value's registry
// type, and nSize is a byte count.
KELO_IMPORT DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
KELO_IMPORT DWORD WINAPI GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
// Also returns an error code rather than a BOOL. cbData counts bytes, so a 3-character wide string
// with its terminator is 8.
KELO_IMPORT DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
KELO_IMPORT DWORD WINAPI SetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);

// Fills pForm with *pcReturned level 1 form records followed by their names. Each record is 40
// bytes, so the second begins at byte 40.
KELO_IMPORT BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
KELO_IMPORT BOOL WINAPI EnumFormsA(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
// Adds the form described by a level 1 record at pForm; DeleteForm removes a form by name.
KELO_IMPORT BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
KELO_IMPORT BOOL WINAPI AddFormA(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
KELO_IMPORT BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);
KELO_IMPORT BOOL WINAPI DeleteFormA(HANDLE hPrinter, LPSTR pFormName);

// GetJobW and EnumJobsW give levels 1 and 2; level 2 adds the job's settings record and driver.
KELO_IMPORT BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
// With Level 1 the record's status text, settable status bits, priority and page counts are
// applied first; then Command, when not 0, is carried out.
KELO_IMPORT BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
// FirstJob and NoJobs pick a run of the queue by position, counting from 0, not by JobId. For
// example, FirstJob 0 with NoJobs 10 asks for at most the first ten jobs.
KELO_IMPORT BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned);

// The printer interface driver's answers, reached through the printer's installed driver
// (its configuration file). DocumentProperties: fMode 0 asks for the record's size; with
// DM_OUT_BUFFER the driver's merge of pDevModeInput (DM_IN_BUFFER) or of the printer's
// default record goes to pDevModeOutput; DM_IN_PROMPT shows the driver's document pages;
// DM_UPDATE keeps the result as the user's default record (level 9). IDOK, IDCANCEL (pages
// cancelled) or a negative number on failure.
KELO_IMPORT LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                            PDEVMODEW pDevModeInput, DWORD fMode);
// The 8-bit form follows the same fMode rules. The size reported for fMode 0 may exceed
// sizeof(DEVMODEA), so pDevModeOutput must point to a buffer of that size.
KELO_IMPORT LONG WINAPI DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName, PDEVMODEA pDevModeOutput,
                                            PDEVMODEA pDevModeInput, DWORD fMode);
// The document pages on pDevModeInput, the result in pDevModeOutput: 1 confirmed, 0 cancelled.
KELO_IMPORT LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                                    PDEVMODEW pDevModeInput);
// What the printer pDevice can do (DC_*); -1 when its driver cannot say.
KELO_IMPORT int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode);
KELO_IMPORT int WINAPI DeviceCapabilitiesA(LPCSTR pDevice, LPCSTR pPort, WORD fwCapability, LPSTR pOutput, const DEVMODEA* pDevMode);
// The printer's properties pages, through its driver; TRUE when the user confirmed them.
KELO_IMPORT BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter);

// Begins a job on the handle and returns its job number, or 0 on failure; Level 1 takes a
// DOC_INFO_1. Then call StartPagePrinter, WritePrinter and EndPagePrinter for each page, and
// EndDocPrinter to finish, or AbortPrinter to drop the job.
KELO_IMPORT DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
KELO_IMPORT DWORD WINAPI StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
KELO_IMPORT BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
// Returns once the bytes are in the job's spool file.
KELO_IMPORT BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// Closes the page StartPagePrinter opened; each StartPagePrinter needs its EndPagePrinter before
// the next page or EndDocPrinter.
KELO_IMPORT BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
KELO_IMPORT BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
// Ends the handle's current job by deleting it and its spooled data, rather than finishing it.
KELO_IMPORT BOOL WINAPI AbortPrinter(HANDLE hPrinter);

#ifdef UNICODE
// Each generic name maps to the W form under UNICODE and to the A form otherwise. Both branches
// must list the same names, or one build loses a name.
typedef PRINTER_DEFAULTSW PRINTER_DEFAULTS;
typedef PRINTER_INFO_2W PRINTER_INFO_2;
typedef PRINTER_INFO_4W PRINTER_INFO_4;
typedef PRINTER_INFO_8W PRINTER_INFO_8;
typedef PRINTER_INFO_9W PRINTER_INFO_9;
typedef DRIVER_INFO_2W DRIVER_INFO_2;
typedef DRIVER_INFO_3W DRIVER_INFO_3;
typedef FORM_INFO_1W FORM_INFO_1;
typedef DOC_INFO_1W DOC_INFO_1;
// Function names become macros, so any identifier spelled OpenPrinter, GetPrinter and so on in
// code that includes this header is renamed too.
#  define OpenPrinter OpenPrinterW
#  define GetPrinter GetPrinterW
#  define SetPrinter SetPrinterW
#  define EnumPrinters EnumPrintersW
#  define GetPrinterDriver GetPrinterDriverW
#  define GetPrinterDriverDirectory GetPrinterDriverDirectoryW
#  define DeletePrinterDriver DeletePrinterDriverW
#  define DeleteMonitor DeleteMonitorW
#  define GetPrinterData GetPrinterDataW
#  define SetPrinterData SetPrinterDataW
#  define EnumForms EnumFormsW
#  define AddForm AddFormW
#  define DeleteForm DeleteFormW
#  define StartDocPrinter StartDocPrinterW
#  define DocumentProperties DocumentPropertiesW
#  define DeviceCapabilities DeviceCapabilitiesW
#else
typedef PRINTER_DEFAULTSA PRINTER_DEFAULTS;
typedef PRINTER_INFO_2A PRINTER_INFO_2;
typedef PRINTER_INFO_4A PRINTER_INFO_4;
typedef PRINTER_INFO_8A PRINTER_INFO_8;
typedef PRINTER_INFO_9A PRINTER_INFO_9;
typedef DRIVER_INFO_2A DRIVER_INFO_2;
typedef DRIVER_INFO_3A DRIVER_INFO_3;
typedef FORM_INFO_1A FORM_INFO_1;
typedef DOC_INFO_1A DOC_INFO_1;
#  define OpenPrinter OpenPrinterA
#  define GetPrinter GetPrinterA
#  define SetPrinter SetPrinterA
#  define EnumPrinters EnumPrintersA
#  define GetPrinterDriver GetPrinterDriverA
#  define GetPrinterDriverDirectory GetPrinterDriverDirectoryA
#  define DeletePrinterDriver DeletePrinterDriverA
#  define DeleteMonitor DeleteMonitorA
#  define GetPrinterData GetPrinterDataA
#  define SetPrinterData SetPrinterDataA
#  define EnumForms EnumFormsA
#  define AddForm AddFormA
#  define DeleteForm DeleteFormA
#  define StartDocPrinter StartDocPrinterA
#  define DocumentProperties DocumentPropertiesA
#  define DeviceCapabilities DeviceCapabilitiesA
#endif
// The stand-in has only the wide form of these; an 8-bit build must name the W call.
#ifdef UNICODE
#  define AddPrinter AddPrinterW
#  define AddPrinterDriver AddPrinterDriverW
#  define AddMonitor AddMonitorW
#  define GetJob GetJobW
#  define SetJob SetJobW
#  define EnumJobs EnumJobsW
typedef JOB_INFO_1W JOB_INFO_1;
typedef JOB_INFO_2W JOB_INFO_2;
#  define AdvancedDocumentProperties AdvancedDocumentPropertiesW
typedef MONITOR_INFO_2W MONITOR_INFO_2;
#endif
