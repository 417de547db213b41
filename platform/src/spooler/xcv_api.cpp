// The transceive call to the Standard TCP/IP port monitor, opened as ",XcvMonitor Standard
// TCP/IP Port". Its "AddPort" request records a port under the monitor's Ports key, with the
// values the monitor keeps there, "HostName" among them.
#include <cstring>
#include <optional>
#include <string>

#include "spooler/print_database.h"
#include "spooler/printer_handle.h"
#include "spooler/spool_result.h"
#include "win32/spool.h"
#include "win32/xcv.h"

using namespace kelo::platform;

namespace {

// A string field of a fixed array: its text up to the NUL, or nothing when the array has none.
template <size_t N>
std::optional<std::u16string> FieldText(const WCHAR (&field)[N]) {
  // Scans the whole array for the first NUL; e.g. {'a','b',0,'x'} gives "ab", and an array with no
  // NUL gives nothing.
  for (size_t i = 0; i < N; ++i) {
    if (field[i] == 0) return std::u16string(field, i);
  }
  return std::nullopt;
}

// Validates a PORT_DATA_1 and records it as a new subkey of the TCP Ports key, returning the
// status the caller reports; a port already present under that name is refused, never overwritten.
DWORD PortAdd(const PORT_DATA_1& port) {
  if (port.cbSize != sizeof(PORT_DATA_1) || port.dwVersion != 1) return ERROR_INVALID_PARAMETER;
  // Only the raw TCP and LPR protocols are accepted.
  if (port.dwProtocol != PROTOCOL_RAWTCP_TYPE && port.dwProtocol != PROTOCOL_LPR_TYPE) return ERROR_INVALID_PARAMETER;
  auto name = FieldText(port.sztPortName);
  auto host = FieldText(port.sztHostAddress);
  auto community = FieldText(port.sztSNMPCommunity);
  auto queue = FieldText(port.sztQueue);
  auto address = FieldText(port.sztIPAddress);
  // Every string field must be terminated within its array.
  if (!name || !host || !community || !queue || !address) return ERROR_INVALID_PARAMETER;
  // A backslash would split the name into key levels, so it is refused; at least one of host name
  // or IP address must be given.
  if (name->empty() || name->find(u'\\') != std::u16string::npos || (host->empty() && address->empty())) return ERROR_INVALID_PARAMETER;
  return PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    RegistryKey* ports = PrintKeyCreate(tree, kTcpPortsKeyPath);
    if (!ports) return ERROR_GEN_FAILURE;
    if (ports->FindSubkey(*name)) return ERROR_ALREADY_EXISTS;
    RegistryKey* key = tree.CreateSubkey(*ports, *name);
    // A key that cannot be made is reported as bad input rather than a general failure.
    if (!key) return ERROR_INVALID_PARAMETER;
    PrintValueSetDword(tree, *key, u"Protocol", port.dwProtocol);
    PrintValueSetDword(tree, *key, u"Version", port.dwVersion);
    PrintValueSetString(tree, *key, u"HostName", *host);
    PrintValueSetString(tree, *key, u"IPAddress", *address);
    // The hardware address is always written empty.
    PrintValueSetString(tree, *key, u"HWAddress", u"");
    PrintValueSetDword(tree, *key, u"PortNumber", port.dwPortNumber);
    PrintValueSetString(tree, *key, u"SNMP Community", *community);
    PrintValueSetDword(tree, *key, u"SNMP Enabled", port.dwSNMPEnabled);
    PrintValueSetDword(tree, *key, u"SNMP Index", port.dwSNMPDevIndex);
    PrintValueSetString(tree, *key, u"Queue", *queue);
    PrintValueSetDword(tree, *key, u"Double Spool", port.dwDoubleSpool);
    return ERROR_SUCCESS;
  });
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE, DWORD, PDWORD pcbOutputNeeded,
                                 PDWORD pdwStatus) {
  auto object = PrinterHandleGet(hXcv);
  if (!object) return FALSE;
  if (object->kind != PrinterHandleKind::kXcvMonitor) return SpoolFail(ERROR_INVALID_HANDLE);
  // Both out-pointers are required before anything is written through them.
  if (!pdwStatus || !pcbOutputNeeded) return SpoolFail(RPC_X_NULL_REF_POINTER);
  *pcbOutputNeeded = 0;
  // Each failure below goes to *pdwStatus while the call itself returns TRUE; only a bad handle or
  // a null out-pointer makes it return FALSE.
  if (!pszDataName || std::u16string_view(pszDataName) != u"AddPort") {
    *pdwStatus = ERROR_INVALID_PARAMETER;
  } else if (!(object->granted & SERVER_ACCESS_ADMINISTER)) {
    *pdwStatus = ERROR_ACCESS_DENIED;
  } else if (!pInputData || cbInputData < sizeof(PORT_DATA_1)) {
    *pdwStatus = ERROR_INVALID_PARAMETER;
  } else {
    // Copied out rather than cast, so the caller's buffer needs no particular alignment; bytes
    // past the structure are ignored.
    PORT_DATA_1 port;
    std::memcpy(&port, pInputData, sizeof port);
    *pdwStatus = PortAdd(port);
  }
  return TRUE;
}

}  // extern "C"
