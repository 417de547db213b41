// Controls of the platform stand-in itself, for tools and tests on Linux. The system never
// includes this header: on Windows these are facts of the machine, not settings.
#pragma once

#include "win32.h"

// The folder that holds the drives ("c:\" is ROOT/c), the registry and system folders.
// Defaults to $KELO_ROOT, else $XDG_STATE_HOME/kelo, else ~/.local/state/kelo. Setting it
// also exports KELO_ROOT so that child processes share the same machine.
KELO_IMPORT void KeloPlatformSetRoot(const char* hostPath);
KELO_IMPORT const char* KeloPlatformGetRoot(void);

// The host address (network byte order) that stands for this machine's 127.0.0.1: sockets
// of the machine that bind or connect to 127.0.0.1 use it, and report it as 127.0.0.1, so
// two machine roots on one host never reach each other's loopback servers. It is the
// dotted 127.x.y.z in ROOT/loopback-address when that file names one, else 127.1.y.z
// derived from the root's canonical path.
KELO_IMPORT DWORD KeloPlatformGetLoopbackAddress(void);

// Receives every debugger output text of the process (besides stderr when KELO_DEBUG is set).
typedef void (*KeloDebugSink)(const char* text, void* context);
KELO_IMPORT void KeloPlatformSetDebugSink(KeloDebugSink sink, void* context);

// The Windows path this process reports as its executable, e.g. the spooler service's
// "C:\Windows\System32\spoolsv.exe". NULL returns to the real executable's path.
KELO_IMPORT void KeloPlatformSetProcessImage(const char* windowsPath);

// Takes one of the system's own libraries ("compstui.dll", "comctl32", ...) away from this
// process (present FALSE) or gives it back: while it is away, LoadLibrary and GetModuleHandle
// of it fail with ERROR_MOD_NOT_FOUND, as on a machine without it. FALSE with
// ERROR_INVALID_PARAMETER for a name that is not a system library.
KELO_IMPORT BOOL KeloPlatformSetSystemLibraryPresent(const char* name, BOOL present);

// The language GetSystemDefaultLangID reports; 0 returns to the default, which is
// $KELO_LANGID ("0x0407" or "1031") when set, else 0x0409.
KELO_IMPORT void KeloPlatformSetSystemLangID(LANGID langId);

// The system's ANSI code page (GetACP, CP_ACP, the "A" calls that convert such as LoadStringA):
// 65001 (UTF-8, the default, also chosen by 0), 1252, 932, 936 or 949. FALSE for another page.
KELO_IMPORT BOOL KeloPlatformSetAnsiCodePage(UINT codePage);

// Whether the socket library starts: FALSE makes WSAStartup fail with WSASYSNOTREADY, as on
// a machine whose network is not ready. Starts already made stay. Default TRUE.
KELO_IMPORT void KeloPlatformSetSocketsReady(BOOL ready);

// Keeps the files directly inside the drive folder `windowsFolder` (e.g. "c:\temp") in this
// process's memory instead of on the disk, for programs such as fuzz targets that rewrite
// small files at a high rate. CreateFile, ReadFile, WriteFile, the file pointer, size and
// flush calls, CloseHandle, DeleteFile and GetFileAttributes work on them as on disk files
// (without attributes, sharing modes or overlapped I/O); the folder counts as present; other
// calls on their handles fail with ERROR_INVALID_HANDLE; other processes and the other calls
// on names (listing, copying, moving) see the disk. The folder is taken in the
// machine root of the moment. Each call drops the files kept so far; NULL ends it. FALSE with
// ERROR_INVALID_PARAMETER for a path that names no folder of the machine.
KELO_IMPORT BOOL KeloPlatformSetMemoryFolder(const char* windowsFolder);

// Maps a drive path to its host path; returns the host path's length, 0 if it cannot be mapped.
KELO_IMPORT size_t KeloPlatformMapPath(const char* windowsPath, char* hostPath, size_t hostPathSize);

// USB printers of the machine. Registering one gives it the registry entries a Windows
// machine keeps for a USB printing-class device (the USB device node "USB\VID_v&PID_p\SERIAL",
// its printer child node "USBPRINT\...", the device interface of the USB printer class with
// its "#\Device Parameters"), and makes its interface path "\\?\usb#vid_v&pid_p#serial#{...}"
// open the host endpoint. The device is present, and enumerated by SetupDiGetClassDevs with
// DIGCF_PRESENT, while the endpoint exists: a Unix stream socket (a virtual printer, one
// connection per open) or a character device node (a Linux USB printer, /dev/usb/lpN).
// The Windows entries are read live, so a test may change them: a printer node whose Enum
// key is deleted is no longer the USB node's child, as when the printer function failed.
// The registration itself is kept in the machine's registry under
// HKLM\SOFTWARE\KeloPlatform\UsbPrinters\SERIAL (a key of the stand-in, not of Windows), so
// every process on the same root sees the same devices.
typedef struct KeloUsbPrinter {
  DWORD portNumber;               // 1 to 999: the spooler port "USB%03u" and the interface's "Port Number"
  const char* portDescription;    // the interface's "Port Description", e.g. "Veltrane RZ T300"
  const char* deviceDescription;  // the printer node's device description
  const char* friendlyName;       // the printer node's friendly name; NULL or "" for none
  const char* serial;             // 1 to 126 of A-Z a-z 0-9 _ - . &; names the device (case ignored)
  WORD vendorId;
  WORD productId;
  const char* hostEndpoint;  // absolute host path of the socket or device node
  // The printer node's hardware id, e.g. "USBPRINT\VeltraneRZ_T3007C41": 1 to 200 printable
  // ASCII characters without blank or comma; NULL or "" for "USBPRINT\" and the port
  // description's letters and digits.
  const char* hardwareId;
} KeloUsbPrinter;

// Adds the printer, or replaces the one with the same serial. Texts are UTF-8 of at most
// 1023 UTF-16 units. FALSE with ERROR_INVALID_PARAMETER for a field out of range, or the
// registry's error.
KELO_IMPORT BOOL KeloPlatformRegisterUsbPrinter(const KeloUsbPrinter* printer);
// Removes the printer with this serial and every registry entry it had. FALSE with
// ERROR_FILE_NOT_FOUND when there is none.
KELO_IMPORT BOOL KeloPlatformUnregisterUsbPrinter(const char* serial);

// Calls `visitor` for each registered printer in device instance order, with whether it is
// present now; the texts live for the call. Returns the number visited, or (DWORD)-1 with
// the registry's error as the last error.
typedef void (*KeloUsbPrinterVisitor)(const KeloUsbPrinter* printer, BOOL present, void* context);
KELO_IMPORT DWORD KeloPlatformListUsbPrinters(KeloUsbPrinterVisitor visitor, void* context);

// The spooler service in this process, as `kelo spooler` runs it: it hosts the language
// monitors and sends every ready job of the machine to its printer's port. Start fails with
// ERROR_SERVICE_ALREADY_RUNNING when a service already runs on this machine root. Stop
// ends it: jobs being sent are queued again, ports closed, monitors shut down and unloaded.
KELO_IMPORT BOOL KeloSpoolerServiceStart(void);
KELO_IMPORT void KeloSpoolerServiceStop(void);

// Whether a spooler service runs on this machine root, in this process or another. FALSE
// only when there certainly is none.
KELO_IMPORT BOOL KeloSpoolerServiceRunning(void);

// Runs the spooler service as the work of this whole process, as `kelo spooler` and the
// service manager's program `spoolsv` do: blocks SIGINT and SIGTERM (call it before any
// thread starts), starts the service, records this process under the machine root as the one
// running the "Spooler" service (so that the service manager reports it and stops it with
// SIGTERM), waits for either signal, stops the service and removes the record. Says what it
// does on stderr, each line starting with `programName`. FALSE with the last error when the
// service cannot start (ERROR_SERVICE_ALREADY_RUNNING when one runs on the machine), TRUE
// once it has stopped.
KELO_IMPORT BOOL KeloSpoolerServiceRun(const char* programName);

// How a service started afterwards retries a job the language monitor stopped on a printer
// fault: after `delaySeconds` (default 10), at most `retries` times (default 3), then the job
// is held with its reason.
KELO_IMPORT void KeloSpoolerServiceSetRetries(DWORD delaySeconds, DWORD retries);

// Printer driver packages: what a package's INF file says of itself, and the packages the
// machine's driver store holds (UpdateDriverForPlugAndPlayDevices stages them there as
// C:\Windows\INF\oemN.inf, SetupUninstallOEMInf removes them). The texts live for the call.
typedef struct KeloDriverPackage {
  const char* publishedName;  // "oem3.inf"; "" for a package not in the store
  const char* originalName;   // the INF's own file name, "keloprn.inf"
  const char* provider;       // [Version] Provider
  const char* className;      // [Version] Class, "Printer"
  const char* driverDate;     // "04/17/2018"
  const char* driverVersion;  // "6.4.3790.2"
  // The models for this machine (x64), in INF order: each one's name and first hardware id.
  const char* const* modelNames;
  const char* const* modelHardwareIds;
  DWORD modelCount;
} KeloDriverPackage;
typedef void (*KeloDriverPackageVisitor)(const KeloDriverPackage* package, void* context);

// Reads the printer driver INF at `windowsPath` (a drive path; "Z:\..." for a host file) and
// calls `visitor` once. FALSE with the INF's error as the last error (a SetupAPI code such as
// ERROR_GENERAL_SYNTAX, or ERROR_FILE_NOT_FOUND), told on the debugger output too.
KELO_IMPORT BOOL KeloPlatformReadDriverPackage(const char* windowsPath, KeloDriverPackageVisitor visitor, void* context);

// Calls `visitor` for each package of the driver store, in published-name order. Returns the
// number visited.
KELO_IMPORT DWORD KeloPlatformListDriverPackages(KeloDriverPackageVisitor visitor, void* context);
