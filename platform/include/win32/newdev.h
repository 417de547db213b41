// Device installation: installing a driver package's driver on the present devices of a
// hardware id, as the system's device-installation library (newdev.dll) does.
#pragma once

#include "win32/base.h"

struct HWND__;
typedef HWND__* HWND;

// UpdateDriverForPlugAndPlayDevices flags.
#define INSTALLFLAG_FORCE 0x00000001
#define INSTALLFLAG_READONLY 0x00000002
#define INSTALLFLAG_NONINTERACTIVE 0x00000004
#define INSTALLFLAG_BITS 0x00000007

KELO_IMPORT BOOL WINAPI UpdateDriverForPlugAndPlayDevicesA(HWND hwndParent, LPCSTR HardwareId, LPCSTR FullInfPath, DWORD InstallFlags,
                                                           PBOOL bRebootRequired);
KELO_IMPORT BOOL WINAPI UpdateDriverForPlugAndPlayDevicesW(HWND hwndParent, LPCWSTR HardwareId, LPCWSTR FullInfPath, DWORD InstallFlags,
                                                           PBOOL bRebootRequired);

#ifdef UNICODE
#  define UpdateDriverForPlugAndPlayDevices UpdateDriverForPlugAndPlayDevicesW
#else
#  define UpdateDriverForPlugAndPlayDevices UpdateDriverForPlugAndPlayDevicesA
#endif
