// Arbitrary bytes as a status-server connection's requests: each input is split into requests
// by a leading length byte pair and answered in turn as one connection would, every relayed
// request going the real way: the device lookup in the machine's registry, then the exchange
// with a virtual printer on USB002 in this process. The printer's clock stands still, so what
// one input leaves behind (a cleaning, a check) never changes by itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "device_lock.h"
#include "kelo_platform.h"
#include "kelosim/clock.h"
#include "kelosim/virtual_printer.h"
#include "peer_request.h"

namespace {

struct FuzzMachine {
  std::filesystem::path root;
  kelo::sim::ManualClock clock;
  std::unique_ptr<kelo::sim::VirtualPrinter> printer;
};

FuzzMachine* machine;

void MachineStop() {
  machine->printer.reset();
  DeviceLockClose();
  KeloPlatformSetRoot(nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(machine->root, ignored);
  delete machine;
}

// A machine root of its own with the printer plugged in on USB002, and the device lock.
void MachineStart() {
  machine = new FuzzMachine;
  machine->root = std::filesystem::temp_directory_path() / ("kelo-peer-fuzz-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(machine->root);
  KeloPlatformSetRoot(machine->root.c_str());

  kelo::sim::VirtualPrinterOptions options;
  options.socketPath = (machine->root / "SIM002.sock").string();
  options.outputDir = (machine->root / "SIM002.out").string();
  options.clock = &machine->clock;
  options.log = [](std::string_view) {};
  std::string error;
  machine->printer = kelo::sim::VirtualPrinter::Start(options, &error);
  if (!machine->printer) __builtin_trap();
  KeloUsbPrinter entry{};
  entry.portNumber = 2;
  entry.portDescription = "Veltrane RZ T300";
  entry.deviceDescription = entry.portDescription;
  entry.friendlyName = entry.portDescription;
  entry.serial = "SIM002";
  entry.vendorId = 0x4B45;
  entry.productId = 0x0300;
  entry.hostEndpoint = options.socketPath.c_str();
  if (!KeloPlatformRegisterUsbPrinter(&entry) || !DeviceLockCreate()) __builtin_trap();
  std::atexit(MachineStop);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MachineStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BYTE buffer[PEER_PACKET_MAX];
  BOOL pastHandshake = FALSE;
  while (size >= 2) {
    size_t length = (static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8) % (PEER_PACKET_MAX + 1);
    data += 2;
    size -= 2;
    if (length > size) length = size;
    // What a receive leaves behind a shorter request stays in the buffer, as it would.
    std::memcpy(buffer, data, length);
    data += length;
    size -= length;
    const DWORD reply = PeerRequestAnswer(buffer, static_cast<DWORD>(length), &pastHandshake, PeerRelayToPrinter);
    if (reply > PEER_PACKET_MAX) __builtin_trap();
    if (reply == 0) break;
  }
  return 0;
}
