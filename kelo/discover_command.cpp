// `kelo discover`: the printers the installer's printer page would offer, found with the
// installer's own discovery code: the present USB printers of the model (without those whose
// port belongs to a local printer that works offline) and the network printers that answer
// its search within its 5 seconds (without those whose address already has a TCP/IP port).
#include <cstdio>
#include <vector>

#include "command_dispatch.h"
#include "network_printer_table.h"
#include "network_search.h"
#include "options.h"
#include "subcommand.h"
#include "usb_printers.h"

namespace kelo::cli {
namespace {

constexpr KnownOption kDiscoverOptions[] = {{"usb", false}, {"network", false}};
// The USB printer interface class.
constexpr GUID kUsbPrinterClass = {0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};
// Far above the search's own 5 seconds: a search that never reports is a failure, not a wait.
constexpr DWORD kSearchBoundMs = 60000;

// The machine's local printers at level 2, as the printer page reads them.
std::vector<BYTE> LocalPrinters(DWORD* count) {
  DWORD needed = 0;
  *count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, count);
  std::vector<BYTE> printers(needed);
  if (needed == 0 || !EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, printers.data(), needed, &needed, count)) *count = 0;
  return printers;
}

void UsbPrintersShow(const PRINTER_INFO_2A* local, DWORD localCount) {
  ModuleLog quiet{};  // the installer's log is not kept here
  UsbPrinterEntry entries[USB_PRINTER_ENTRY_MAX] = {};
  const int found = FindUsbPrinters(&quiet, local, localCount, &kUsbPrinterClass, entries);
  std::printf("USB printers: %d\n", found);
  for (int i = 0; i < found; ++i) std::printf("  %-8s %s\n", entries[i].portName, entries[i].deviceName);
}

// Runs the search to its end with a hidden window of this thread receiving its notice.
bool NetworkPrintersShow(const PRINTER_INFO_2A* local, DWORD localCount) {
  HWND page = CreateWindowExW(0, W("Static"), W("kelo discover"), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (page == nullptr) {
    std::fprintf(stderr, "kelo discover: cannot make the window that hears the search end\n");
    return false;
  }
  ModuleLog quiet{};
  NetworkSearchStart(&quiet, page, local, localCount);
  const DWORD start = GetTickCount();
  bool finished = false;
  while (!finished && GetTickCount() - start < kSearchBoundMs) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      finished |= message.hwnd == page && message.message == WM_COMMAND && LOWORD(message.wParam) == kNetworkSearchFinishedCommand;
    }
    if (!finished) Sleep(10);
  }
  NetworkSearchStop();
  DestroyWindow(page);
  if (!finished) {
    std::fprintf(stderr, "kelo discover: the network search did not end\n");
    return false;
  }
  NetworkPrinterTable& table = NetworkPrinters();
  EnterCriticalSection(&table.lock);
  std::printf("network printers: %d\n", table.count);
  for (int i = 0; i < table.count; ++i) {
    const NetworkPrinterEntry& entry = table.entries[i];
    std::printf("  %s:%s  %s  (%s)\n", entry.host, entry.port, entry.friendlyName, entry.location);
  }
  LeaveCriticalSection(&table.lock);
  return true;
}

}  // namespace

extern const char kDiscoverUsage[] = R"(usage: kelo discover [--usb | --network]

Lists the printers of the model that the installer would offer on this machine, found with
its own discovery: the present USB printers (not those whose port belongs to a local printer
set to work offline) and the network printers that answer its SSDP search within 5 seconds
(not those whose address already has a Standard TCP/IP port). The search goes to the
machine's discovery network (ROOT/discovery-network; by default the machine's own loopback
address), where `kelo sim --network ADDRESS` printers answer.

  --usb        only the USB printers
  --network    only the network search
)";

int DiscoverMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kDiscoverOptions, false, &options, &error)) return UsageError("discover", error);
  if (!options.words.empty()) return UsageError("discover", "unexpected argument '" + std::string(options.words[0]) + "'");
  if (options.Has("usb") && options.Has("network")) return UsageError("discover", "--usb and --network exclude each other");
  DWORD localCount = 0;
  const std::vector<BYTE> local = LocalPrinters(&localCount);
  const auto* printers = localCount ? reinterpret_cast<const PRINTER_INFO_2A*>(local.data()) : nullptr;
  if (!options.Has("network")) UsbPrintersShow(printers, localCount);
  if (!options.Has("usb") && !NetworkPrintersShow(printers, localCount)) return kExitFailure;
  return kExitOk;
}

}  // namespace kelo::cli
