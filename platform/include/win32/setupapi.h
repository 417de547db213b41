// Device-setup calls: device information sets, their devices and device interfaces, with
// the x64 layouts of the records they fill.
#pragma once

#include <cstddef>

#include "win32/base.h"
#include "win32/guid.h"
#include "win32/registry.h"

// The window handle type; a window parent is accepted and not used.
struct HWND__;
typedef HWND__* HWND;

// A device information set is an untyped pointer, created by SetupDiGetClassDevs and released by
// SetupDiDestroyDeviceInfoList.
typedef PVOID HDEVINFO;

// A one-element array marks the start of variable-length data that runs past the structure's end.
#define ANYSIZE_ARRAY 1

// SetupDiGetClassDevs flags.
#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
// With this flag, ClassGuid names a device interface class rather than a setup class.
// DIGCF_ALLCLASSES makes the call ignore ClassGuid.
#define DIGCF_DEVICEINTERFACE 0x00000010

// SP_DEVICE_INTERFACE_DATA.Flags.
#define SPINT_ACTIVE 0x00000001
// These Flags bits can be set together on one interface.
#define SPINT_DEFAULT 0x00000002
#define SPINT_REMOVED 0x00000004

// SetupDiOpenDevRegKey scope and key type.
#define DICS_FLAG_GLOBAL 0x00000001
#define DICS_FLAG_CONFIGSPECIFIC 0x00000002
// These values pick which key SetupDiOpenDevRegKey opens: the device's hardware key or its driver
// key.
#define DIREG_DEV 0x00000001
#define DIREG_DRV 0x00000002

// Device registry properties (each one below its configuration-manager twin CM_DRP_*).
#define SPDRP_DEVICEDESC 0x00000000
// These are Property codes for SetupDiGetDeviceRegistryProperty, numbered from zero.
// SPDRP_MAXIMUM_PROPERTY is one past the highest code.
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_COMPATIBLEIDS 0x00000002
#define SPDRP_SERVICE 0x00000004
#define SPDRP_CLASS 0x00000007
#define SPDRP_CLASSGUID 0x00000008
#define SPDRP_DRIVER 0x00000009
#define SPDRP_MFG 0x0000000B
#define SPDRP_FRIENDLYNAME 0x0000000C
#define SPDRP_LOCATION_INFORMATION 0x0000000D
#define SPDRP_MAXIMUM_PROPERTY 0x00000025

// Device-setup errors.
#define ERROR_KEY_DOES_NOT_EXIST 0xE0000204
#define ERROR_INVALID_CLASS 0xE0000206
#define ERROR_INVALID_REG_PROPERTY 0xE0000209
#define ERROR_NO_SUCH_DEVINST 0xE000020B
// INF reading errors.
#define ERROR_EXPECTED_SECTION_NAME 0xE0000000
#define ERROR_BAD_SECTION_NAME_LINE 0xE0000001
#define ERROR_SECTION_NAME_TOO_LONG 0xE0000002
#define ERROR_GENERAL_SYNTAX 0xE0000003
#define ERROR_WRONG_INF_STYLE 0xE0000100
#define ERROR_SECTION_NOT_FOUND 0xE0000101
#define ERROR_LINE_NOT_FOUND 0xE0000102
#define ERROR_NO_ASSOCIATED_CLASS 0xE0000200
#define ERROR_CLASS_MISMATCH 0xE0000201
// Driver installation errors.
#define ERROR_NO_COMPAT_DRIVERS 0xE0000228
#define ERROR_INF_IN_USE_BY_DEVICES 0xE000023D

// SetupUninstallOEMInf flags.
#define SUOI_FORCEDELETE 0x00000001

// The caller sets cbSize to sizeof(SP_DEVINFO_DATA) before passing the structure in.
typedef struct _SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  // The GUID's 4-byte alignment places it at 4, and DevInst at 4 + 16 = 20. The 8-byte Reserved
  // field then has to start at 24, which makes the structure 32 bytes.
  ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;

typedef struct _SP_DEVICE_INTERFACE_DATA {
  DWORD cbSize;
  GUID InterfaceClassGuid;
  DWORD Flags;
  ULONG_PTR Reserved;
} SP_DEVICE_INTERFACE_DATA, *PSP_DEVICE_INTERFACE_DATA;

// The caller allocates the size that SetupDiGetDeviceInterfaceDetail reports but sets cbSize to
// sizeof this structure. That is 8 on x64, since a DWORD plus one CHAR pads to 8.
typedef struct _SP_DEVICE_INTERFACE_DETAIL_DATA_A {
  DWORD cbSize;
  CHAR DevicePath[ANYSIZE_ARRAY];
} SP_DEVICE_INTERFACE_DETAIL_DATA_A, *PSP_DEVICE_INTERFACE_DETAIL_DATA_A;

// A DWORD plus one 2-byte WCHAR also pads to 8, so cbSize holds the same value in the wide form.
typedef struct _SP_DEVICE_INTERFACE_DETAIL_DATA_W {
  DWORD cbSize;
  WCHAR DevicePath[ANYSIZE_ARRAY];
} SP_DEVICE_INTERFACE_DETAIL_DATA_W, *PSP_DEVICE_INTERFACE_DETAIL_DATA_W;

static_assert(sizeof(SP_DEVINFO_DATA) == 32);
static_assert(offsetof(SP_DEVINFO_DATA, ClassGuid) == 4 && offsetof(SP_DEVINFO_DATA, DevInst) == 20 &&
              offsetof(SP_DEVINFO_DATA, Reserved) == 24);
static_assert(sizeof(SP_DEVICE_INTERFACE_DATA) == 32);
static_assert(offsetof(SP_DEVICE_INTERFACE_DATA, InterfaceClassGuid) == 4 && offsetof(SP_DEVICE_INTERFACE_DATA, Flags) == 20 &&
              offsetof(SP_DEVICE_INTERFACE_DATA, Reserved) == 24);
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) == 8 && offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) == 4);
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 8 && offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) == 4);

// On failure this returns INVALID_HANDLE_VALUE rather than null.
KELO_IMPORT HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID* ClassGuid, LPCSTR Enumerator, HWND hwndParent, DWORD Flags);
KELO_IMPORT HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, LPCWSTR Enumerator, HWND hwndParent, DWORD Flags);
KELO_IMPORT BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);
// MemberIndex counts up from 0 until the call fails with ERROR_NO_MORE_ITEMS.
KELO_IMPORT BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA DeviceInfoData);
KELO_IMPORT BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, const GUID* InterfaceClassGuid,
                                                    DWORD MemberIndex, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);
// This is called twice. The first call passes a null buffer and size 0 to learn RequiredSize. The
// second passes a buffer of that size with cbSize set as above. DeviceInfoData, if not null, also
// receives the owning device.
KELO_IMPORT BOOL WINAPI SetupDiGetDeviceInterfaceDetailA(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                                         PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
                                                         DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                                         PSP_DEVINFO_DATA DeviceInfoData);
KELO_IMPORT BOOL WINAPI SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
                                                         PSP_DEVICE_INTERFACE_DETAIL_DATA_W DeviceInterfaceDetailData,
                                                         DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,
                                                         PSP_DEVINFO_DATA DeviceInfoData);
// This uses the same two-call size pattern. PropertyRegDataType receives a REG_* type, for example
// REG_MULTI_SZ for SPDRP_HARDWAREID.
KELO_IMPORT BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                                          PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                                          PDWORD RequiredSize);
KELO_IMPORT BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                                          PDWORD PropertyRegDataType, PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                                          PDWORD RequiredSize);
// The returned key is closed with RegCloseKey. A failure gives INVALID_HANDLE_VALUE, not null.
KELO_IMPORT HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope, DWORD HwProfile,
                                             DWORD KeyType, REGSAM samDesired);
// Without SUOI_FORCEDELETE, an INF still used by devices is kept, and the call reports
// ERROR_INF_IN_USE_BY_DEVICES.
KELO_IMPORT BOOL WINAPI SetupUninstallOEMInfA(LPCSTR InfFileName, DWORD Flags, PVOID Reserved);
KELO_IMPORT BOOL WINAPI SetupUninstallOEMInfW(LPCWSTR InfFileName, DWORD Flags, PVOID Reserved);

#ifdef UNICODE
// The calls that take no strings have no A or W form and need no mapping here.
#  define SetupUninstallOEMInf SetupUninstallOEMInfW
#  define SetupDiGetClassDevs SetupDiGetClassDevsW
#  define SetupDiGetDeviceInterfaceDetail SetupDiGetDeviceInterfaceDetailW
#  define SetupDiGetDeviceRegistryProperty SetupDiGetDeviceRegistryPropertyW
#  define SP_DEVICE_INTERFACE_DETAIL_DATA SP_DEVICE_INTERFACE_DETAIL_DATA_W
#  define PSP_DEVICE_INTERFACE_DETAIL_DATA PSP_DEVICE_INTERFACE_DETAIL_DATA_W
#else
#  define SetupUninstallOEMInf SetupUninstallOEMInfA
#  define SetupDiGetClassDevs SetupDiGetClassDevsA
#  define SetupDiGetDeviceInterfaceDetail SetupDiGetDeviceInterfaceDetailA
#  define SetupDiGetDeviceRegistryProperty SetupDiGetDeviceRegistryPropertyA
#  define SP_DEVICE_INTERFACE_DETAIL_DATA SP_DEVICE_INTERFACE_DETAIL_DATA_A
#  define PSP_DEVICE_INTERFACE_DETAIL_DATA PSP_DEVICE_INTERFACE_DETAIL_DATA_A
#endif
