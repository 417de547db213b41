// Configuration-manager calls on device nodes: the device tree, node properties and keys.
#pragma once

#include "win32/base.h"
#include "win32/registry.h"

// A device instance is a 32-bit number naming a node in the device tree, not a pointer;
// CM_Get_Child and CM_Get_Parent return other nodes through PDEVINST.
typedef DWORD DEVINST;
typedef DEVINST* PDEVINST;
typedef DWORD DEVNODE;
typedef DWORD CONFIGRET;
typedef ULONG REGDISPOSITION;
typedef ULONG* PULONG;

// CR_SUCCESS is zero and every failure is a distinct nonzero CONFIGRET, so callers test against
// CR_SUCCESS rather than treating the value as a boolean.
#define CR_SUCCESS 0x00000000
#define CR_OUT_OF_MEMORY 0x00000002
#define CR_INVALID_POINTER 0x00000003
#define CR_INVALID_FLAG 0x00000004
#define CR_INVALID_DEVNODE 0x00000005
// The DEVINST and DEVNODE names alias the same values, so a switch over CONFIGRET may list only
// one of each pair.
#define CR_INVALID_DEVINST CR_INVALID_DEVNODE
#define CR_NO_SUCH_DEVNODE 0x0000000D
#define CR_NO_SUCH_DEVINST CR_NO_SUCH_DEVNODE
#define CR_FAILURE 0x00000013
// Returned when the caller's buffer is too short for a device ID or property; the property calls
// report the needed byte count through pulLength.
#define CR_BUFFER_SMALL 0x0000001A
#define CR_REGISTRY_ERROR 0x0000001D
#define CR_INVALID_DATA 0x0000001F
#define CR_NO_SUCH_VALUE 0x00000025
#define CR_NO_SUCH_REGISTRY_KEY 0x0000002E
#define CR_ACCESS_DENIED 0x00000033
#define CR_INVALID_PROPERTY 0x00000035

// Device node registry properties.
#define CM_DRP_DEVICEDESC 0x00000001
#define CM_DRP_HARDWAREID 0x00000002
#define CM_DRP_COMPATIBLEIDS 0x00000003
#define CM_DRP_SERVICE 0x00000005
#define CM_DRP_CLASS 0x00000008
#define CM_DRP_CLASSGUID 0x00000009
#define CM_DRP_DRIVER 0x0000000A
#define CM_DRP_MFG 0x0000000C
#define CM_DRP_FRIENDLYNAME 0x0000000D
#define CM_DRP_LOCATION_INFORMATION 0x0000000E
// Valid CM_DRP_* properties run from 1 to 0x25 inclusive; the ones named above all fall inside
// that range.
#define CM_DRP_MIN 0x00000001
#define CM_DRP_MAX 0x00000025

// CM_Open_DevNode_Key: which key, and whether it is created.
#define CM_REGISTRY_HARDWARE 0x00000000
#define CM_REGISTRY_SOFTWARE 0x00000001
// OpenAlways creates the device node key if it is absent; OpenExisting fails when it does not
// exist.
#define RegDisposition_OpenAlways 0x00000000
#define RegDisposition_OpenExisting 0x00000001

KELO_IMPORT CONFIGRET WINAPI CM_Get_Child(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags);
KELO_IMPORT CONFIGRET WINAPI CM_Get_Parent(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags);
// BufferLen counts characters of the buffer's own width: bytes for the A form and UTF-16 units for
// the W form.
KELO_IMPORT CONFIGRET WINAPI CM_Get_Device_IDA(DEVINST dnDevInst, LPSTR Buffer, ULONG BufferLen, ULONG ulFlags);
KELO_IMPORT CONFIGRET WINAPI CM_Get_Device_IDW(DEVINST dnDevInst, LPWSTR Buffer, ULONG BufferLen, ULONG ulFlags);
// pulLength is in and out and counts bytes in both forms; pulRegDataType receives the registry
// type of the value, such as a string or multi-string.
KELO_IMPORT CONFIGRET WINAPI CM_Get_DevNode_Registry_PropertyA(DEVINST dnDevInst, ULONG ulProperty, PULONG pulRegDataType, PVOID Buffer,
                                                               PULONG pulLength, ULONG ulFlags);
KELO_IMPORT CONFIGRET WINAPI CM_Get_DevNode_Registry_PropertyW(DEVINST dnDevInst, ULONG ulProperty, PULONG pulRegDataType, PVOID Buffer,
                                                               PULONG pulLength, ULONG ulFlags);
KELO_IMPORT CONFIGRET WINAPI CM_Open_DevNode_Key(DEVINST dnDevNode, REGSAM samDesired, ULONG ulHardwareProfile, REGDISPOSITION Disposition,
                                                 PHKEY phkDevice, ULONG ulFlags);

#ifdef UNICODE
// The undecorated names follow UNICODE, so code written without A or W gets the wide forms only
// when UNICODE is defined.
#  define CM_Get_Device_ID CM_Get_Device_IDW
#  define CM_Get_DevNode_Registry_Property CM_Get_DevNode_Registry_PropertyW
#else
#  define CM_Get_Device_ID CM_Get_Device_IDA
#  define CM_Get_DevNode_Registry_Property CM_Get_DevNode_Registry_PropertyA
#endif
