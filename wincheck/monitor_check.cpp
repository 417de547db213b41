// Loads kelomon.dll as the spooler does and initialises it with a real MONITORINIT, talks to
// its loopback status server as a client would, then asks for a printer's status through
// keloremon.dll against it. Wine has no USB printer: the monitor answers that there is no
// device. Opens sockets: run it in a network namespace of its own.
//   monitor_check FOLDER   (the folder of the built deliverables)
#include <cstdio>
#include <cstring>
#include <string>

#include "check_printer.h"
#include "check_report.h"
#include "keloremon.h"
#include "module_exports.h"
#include "monitor_registry.h"
#include "status_client.h"

namespace {

using kelo::wincheck::Check;

// Signature of the monitor's entry point: it takes the MONITORINIT and an out handle, and returns
// the function table, or NULL on refusal.
typedef LPMONITOR2(WINAPI* InitializePrintMonitor2Function)(PMONITORINIT, PHANDLE);

// StatusServerConnect and the after-shutdown probe both use this loopback port, 63488 as the check
// message prints it.
constexpr USHORT kFirstStatusPort = 0xF800;
// 300 attempts, 100 ms apart, give the server about 30 seconds to start listening after
// initialisation.
constexpr int kConnectAttempts = 300;
// ComStatus value that both the socket check and the GetPrinterStatus check expect for a port with
// no device.
constexpr LONG kNoDevice = -1;
// The same port name goes into the status request's PortName and onto the test queue, so both
// paths ask the monitor about one port.
const wchar_t kPortName[] = L"USB001";

// Each entry's presence or absence is recorded separately through Check, so one run reports every
// table mismatch rather than stopping at the first.
void MonitorTableCheck(const MONITOR2* table) {
  Check(table->cbSize == 176, "the monitor table's cbSize is 176");
  Check(table->pfnEnumPorts == NULL && table->pfnOpenPort == NULL, "no EnumPorts or OpenPort entry");
  Check(table->pfnOpenPortEx && table->pfnStartDocPort && table->pfnWritePort && table->pfnReadPort && table->pfnEndDocPort &&
            table->pfnClosePort,
        "the port entries are present");
  Check(!table->pfnAddPort && !table->pfnAddPortEx && !table->pfnConfigurePort && !table->pfnDeletePort, "no port configuration entries");
  Check(table->pfnGetPrinterDataFromPort && table->pfnSetPortTimeOuts, "the forwarding entries are present");
  Check(!table->pfnXcvOpenPort && !table->pfnXcvDataPort && !table->pfnXcvClosePort, "no Xcv entries");
  Check(table->pfnShutdown != NULL, "the shutdown entry is present");
  Check(!table->pfnSendRecvBidiDataFromPort && !table->pfnNotifyUsedPorts && !table->pfnNotifyUnusedPorts, "no bidi or port-use entries");
}

// A failed exchange returns -1, which fails the first test. The header is copied out with memcpy
// because the byte buffer need not be aligned for PeerPacket. Requiring the received count to
// equal packetLength also fails any reply that arrives over more than one recv.
bool ReplyHeaderIs(const BYTE* reply, int length, DWORD command, DWORD packetLength) {
  if (length < PEER_HEADER_SIZE) return false;
  PeerPacket header;
  std::memcpy(&header, reply, sizeof header);
  return header.Magic1 == PEER_REPLY_MAGIC1 && header.Magic2 == PEER_REPLY_MAGIC2 && header.Cmd == command &&
         header.Length == packetLength && static_cast<DWORD>(length) == packetLength;
}

// The echo handshake, then one status request for a port without a printer.
void StatusServerCheck() {
  // Retries because the monitor's server thread may still be starting when initialisation returns.
  SOCKET peer = kelo::wincheck::StatusServerConnect(kFirstStatusPort, kConnectAttempts);
  Check(peer != INVALID_SOCKET, "the status server listens on 127.0.0.1:63488");
  if (peer == INVALID_SOCKET) return;
  BYTE reply[PEER_PACKET_MAX];
  // The handshake is a header-only packet: no port name, no payload, so Length is just
  // PEER_HEADER_SIZE and InLen is 0.
  const PeerPacket echo = kelo::wincheck::StatusRequestMake(CMD_GET_PRN_STATUS, NULL, 0, 0);
  int length = kelo::wincheck::StatusExchange(peer, &echo, sizeof echo, reply);
  // The echo is expected to carry command 0, not the command sent, and to be exactly one header
  // long.
  Check(ReplyHeaderIs(reply, length, 0, PEER_HEADER_SIZE), "the handshake is echoed as a 52-byte reply header");

  BYTE request[PEER_HEADER_SIZE + sizeof(DWORD)];
  const DWORD argument = 256;
  // Length becomes header plus the 4-byte argument. InLen asks for a whole StatusReply, which is
  // why the expected reply is 52 + 36 bytes.
  const PeerPacket header = kelo::wincheck::StatusRequestMake(CMD_GET_PRN_STATUS, kPortName, sizeof argument, sizeof(StatusReply));
  std::memcpy(request, &header, sizeof header);
  std::memcpy(request + PEER_HEADER_SIZE, &argument, sizeof argument);
  length = kelo::wincheck::StatusExchange(peer, request, sizeof request, reply);
  Check(ReplyHeaderIs(reply, length, CMD_GET_PRN_STATUS, PEER_HEADER_SIZE + sizeof(StatusReply)),
        "a status request gets a reply of 52 + 36 bytes");
  LONG comStatus = 0;
  // comStatus stays 0 unless at least the header plus one LONG arrived, so a short or failed reply
  // cannot pass as -1.
  if (length >= PEER_HEADER_SIZE + static_cast<int>(sizeof comStatus)) std::memcpy(&comStatus, reply + PEER_HEADER_SIZE, sizeof comStatus);
  Check(comStatus == kNoDevice, "the status request says there is no device on the port");
  closesocket(peer);
}

// GetPrinterStatus through the maintenance client, for a queue on a port without a printer.
void MaintenanceClientCheck(const char* folder) {
  HMODULE client = kelo::wincheck::DeliverableLoad(folder, "keloremon.dll");
  if (client == NULL) return;
  // The exact export set is required: a missing or extra name is reported by name.
  kelo::wincheck::ExportsCheck(client, "keloremon.dll",
                               {"GetPrinterStatus", "PrnHeadClening", "ChangeCartridge", "CheckStatus", "EjectPaper", "FwUpdate"});
  auto getPrinterStatus = kelo::wincheck::ExportFind<PFN_GetPrinterStatus>(client, "GetPrinterStatus");
  const std::string driverFile = std::string(folder) + "\\keloremon.dll";
  wchar_t driverFileWide[MAX_PATH] = {};
  // The path is converted through the ANSI code page into a zeroed MAX_PATH buffer, so a longer
  // path is cut off.
  MultiByteToWideChar(CP_ACP, 0, driverFile.c_str(), -1, driverFileWide, MAX_PATH);
  HANDLE printer = kelo::wincheck::CheckPrinterAdd(L"KeloCheck", kPortName, driverFileWide);
  Check(printer != NULL, "a queue on USB001 can be added and opened");
  if (getPrinterStatus != NULL && printer != NULL) {
    StatusReply reply;
    // A 0x55 fill leaves ComStatus far from -1, so the check passes only if GetPrinterStatus
    // actually wrote the field.
    std::memset(&reply, 0x55, sizeof reply);
    Check(getPrinterStatus(printer, &reply) != FALSE, "GetPrinterStatus is answered by the monitor");
    Check(reply.ComStatus == kNoDevice, "GetPrinterStatus reports no device on USB001");
    ClosePrinter(printer);
  }
  Check(FreeLibrary(client) != FALSE, "keloremon.dll unloads");
}

}  // namespace

// The usage error returns 2 and a WSAStartup failure returns 1; otherwise the result comes from
// CheckReportFinish. The socket and client checks run only after a successful initialise and
// before pfnShutdown, whose effect the late connect then tests.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: monitor_check FOLDER\n");
    return 2;
  }
  WSADATA sockets;
  if (WSAStartup(MAKEWORD(2, 2), &sockets) != 0) {
    std::printf("WSAStartup failed\n");
    return 1;
  }
  HMODULE monitor = kelo::wincheck::DeliverableLoad(argv[1], "kelomon.dll");
  if (monitor != NULL) {
    kelo::wincheck::ExportsCheck(monitor, "kelomon.dll", {"InitializePrintMonitor2"});
    auto initialize = kelo::wincheck::ExportFind<InitializePrintMonitor2Function>(monitor, "InitializePrintMonitor2");
    HKEY root = NULL;
    // The monitor's registry root under HKCU is created or opened here; main closes it only after
    // the monitor has shut down.
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\KeloCheck\\Monitor", 0, NULL, 0, KEY_ALL_ACCESS, NULL, &root, NULL);
    Check(root != NULL, "a registry root for the monitor");
    MONITORINIT init = kelo::wincheck::MonitorInitMake(root);
    HANDLE handle = NULL;
    // Clearing the last error first means a stale ERROR_INVALID_PARAMETER cannot satisfy the next
    // check.
    SetLastError(0);
    // The && chain never calls a NULL initialize. A NULL MONITORINIT must give a NULL table and
    // set ERROR_INVALID_PARAMETER.
    Check(initialize != NULL && initialize(NULL, &handle) == NULL && GetLastError() == ERROR_INVALID_PARAMETER,
          "InitializePrintMonitor2 refuses a missing MONITORINIT");
    LPMONITOR2 table = initialize != NULL ? initialize(&init, &handle) : NULL;
    Check(table != NULL, "InitializePrintMonitor2 returns the monitor table");
    Check(handle == reinterpret_cast<HANDLE>(1234), "the monitor handle is 1234");
    if (table != NULL) {
      MonitorTableCheck(table);
      StatusServerCheck();
      MaintenanceClientCheck(argv[1]);
      table->pfnShutdown(handle);
      // A single attempt with no retry: the server must already have stopped listening when
      // pfnShutdown returns.
      SOCKET late = kelo::wincheck::StatusServerConnect(kFirstStatusPort, 1);
      Check(late == INVALID_SOCKET, "the status server is gone after shutdown");
      if (late != INVALID_SOCKET) closesocket(late);
    }
    if (root != NULL) RegCloseKey(root);
    Check(FreeLibrary(monitor) != FALSE, "kelomon.dll unloads");
  }
  // Winsock is cleaned up only after the monitor and client libraries are freed.
  WSACleanup();
  return kelo::wincheck::CheckReportFinish("monitor_check");
}
