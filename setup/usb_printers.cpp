#include "usb_printers.h"

#include <stdio.h>
#include <string.h>

namespace {

// The names the model's printer node carries, compared at the start of the name, case kept.
const char* const kAcceptedNames[] = {"VeltraneRZ T300", "Veltrane RZ T300"};

// The node's properties that name it, in the order they are tried.
const ULONG kNameProperties[] = {CM_DRP_FRIENDLYNAME, CM_DRP_DEVICEDESC};

constexpr DWORD kDeviceIndexes = 16;
constexpr ULONG kNameBytes = 256;
constexpr DWORD kPortBytes = 128;

bool NameIsAccepted(const char* name) {
  for (const char* accepted : kAcceptedNames) {
    if (strncmp(name, accepted, strlen(accepted)) == 0) return true;
  }
  return false;
}

// Copies `text` into `target` of `size` bytes, cut to fit.
void TextCopy(char* target, size_t size, const char* text) {
  const size_t length = strnlen(text, size - 1);
  memcpy(target, text, length);
  target[length] = '\0';
}

// The node's friendly name, or else its device description, always ended within `name`.
bool NodeNameRead(DEVINST node, char (&name)[kNameBytes]) {
  for (ULONG property : kNameProperties) {
    ULONG length = kNameBytes;
    if (CM_Get_DevNode_Registry_PropertyA(node, property, NULL, name, &length, 0) == CR_SUCCESS) {
      name[kNameBytes - 1] = '\0';
      return true;
    }
  }
  return false;
}

// The "PortName" of an open hardware key, ended within `port`; the registry's error if it
// cannot be read as a string.
LSTATUS PortNameRead(HKEY key, char (&port)[kPortBytes + 1]) {
  DWORD type = 0;
  DWORD size = kPortBytes;
  const LSTATUS status = RegQueryValueExA(key, "PortName", NULL, &type, reinterpret_cast<BYTE*>(port), &size);
  if (status != ERROR_SUCCESS) {
    port[0] = '\0';
    return status;
  }
  if (type != REG_SZ) {
    port[0] = '\0';
    return ERROR_INVALID_DATA;
  }
  port[size < kPortBytes ? size : kPortBytes] = '\0';
  return ERROR_SUCCESS;
}

// Whether a local printer on `port` works offline, logging each printer on it.
bool PortIsUsedOffline(ModuleLog* log, const PRINTER_INFO_2A* printers, DWORD count, const char* port) {
  for (DWORD index = 0; index < count; ++index) {
    const PRINTER_INFO_2A& printer = printers[index];
    if (!printer.pPortName || strcmp(printer.pPortName, port) != 0) continue;
    ModuleLogPrint(log, "%s Attributes:%08x\n", printer.pPrinterName ? printer.pPrinterName : "", printer.Attributes);
    if (printer.Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) return true;
  }
  return false;
}

}  // namespace

int FindUsbPrinters(ModuleLog* log, const PRINTER_INFO_2A* localPrinters, DWORD localPrinterCount, const GUID* interfaceClass,
                    UsbPrinterEntry* entries) {
  HDEVINFO devices = SetupDiGetClassDevsA(interfaceClass, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (devices == INVALID_HANDLE_VALUE) {
    fputs("No HDEVINFO available for this GUID\n", stdout);
    return 0;
  }
  ModuleLogPrint(log, "Enter Find Printer\n");

  int found = 0;
  SP_DEVINFO_DATA device;
  device.cbSize = sizeof device;
  for (DWORD index = 0; index < kDeviceIndexes && SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    DEVINST printer = 0;
    const CONFIGRET child = CM_Get_Child(&printer, device.DevInst, 0);
    if (child != CR_SUCCESS) {
      ModuleLogPrint(log, "Link Broken Device ret = %d\n", static_cast<int>(child));
      continue;
    }
    char name[kNameBytes];
    if (!NodeNameRead(printer, name)) {
      ModuleLogPrint(log, "Friendly Name&Device Desc Read Error\n");
      continue;
    }
    ModuleLogPrint(log, "Find:%s\n", name);
    if (!NameIsAccepted(name)) {
      ModuleLogPrint(log, "Friendly Name Missmatch '%s'\n", name);
      continue;
    }
    HKEY key = NULL;
    if (CM_Open_DevNode_Key(printer, KEY_QUERY_VALUE | KEY_SET_VALUE, 0, RegDisposition_OpenExisting, &key, CM_REGISTRY_HARDWARE) !=
        CR_SUCCESS) {
      ModuleLogPrint(log, "Reg Can't Open\n");
      continue;
    }
    char port[kPortBytes + 1];
    const LSTATUS read = PortNameRead(key, port);
    if (read != ERROR_SUCCESS) {
      RegCloseKey(key);
      ModuleLogPrint(log, "Reg Can't Read:%d %s\n", static_cast<int>(read), port);
      continue;
    }
    ModuleLogPrint(log, "Port:%s\n", port);
    const bool usedOffline = PortIsUsedOffline(log, localPrinters, localPrinterCount, port);
    RegCloseKey(key);
    if (usedOffline) {
      ModuleLogPrint(log, "%s Used Port\n", port);
      continue;
    }
    ModuleLogPrint(log, "%s not Used Port\n", port);
    TextCopy(entries[found].portName, sizeof entries[found].portName, port);
    TextCopy(entries[found].deviceName, sizeof entries[found].deviceName, name);
    ++found;
  }
  SetupDiDestroyDeviceInfoList(devices);
  ModuleLogPrint(log, "Leave Find Printer\n");
  return found;
}
