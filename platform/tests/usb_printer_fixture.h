// What the USB device tests share: a fake printer behind a Unix socket, and a machine
// fixture that registers printers and walks the device-setup calls as the system does.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kelo_platform.h"
#include "kelo_test_support.h"
#include "win32.h"

namespace kelo::testing {

// The USB printer device interface class {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}.
inline const GUID kUsbPrintClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

inline constexpr size_t kPacket = 128;

// A printer that answers every 128-byte packet with one of its own: the packet with each
// byte XORed with the printer's mark, so a test knows which printer answered. One
// connection at a time, as a device is opened by one handle at a time.
class FakeUsbPrinter {
 public:
  FakeUsbPrinter(std::string path, unsigned char mark) : path_(std::move(path)), mark_(mark) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path_.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path_;
    EXPECT_EQ(listen(listener_, 4), 0);
    EXPECT_EQ(pipe2(stop_, O_CLOEXEC), 0);
    thread_ = std::thread([this] { Serve(); });
  }

  ~FakeUsbPrinter() {
    EXPECT_EQ(write(stop_[1], "x", 1), 1);
    thread_.join();
    close(listener_);
    close(stop_[0]);
    close(stop_[1]);
    unlink(path_.c_str());
  }

  FakeUsbPrinter(const FakeUsbPrinter&) = delete;
  FakeUsbPrinter& operator=(const FakeUsbPrinter&) = delete;

  static std::vector<char> Answer(const std::vector<char>& packet, unsigned char mark) {
    std::vector<char> answer(packet);
    for (auto& byte : answer) byte = static_cast<char>(static_cast<unsigned char>(byte) ^ mark);
    return answer;
  }

  int connections() const { return connections_.load(); }

 private:
  // Waits until `fd` is readable; false once the printer is told to stop.
  bool WaitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
    }
    return !(fds[1].revents & POLLIN);
  }

  void Serve() {
    while (WaitReadable(listener_)) {
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      ++connections_;
      std::vector<char> packet(kPacket);
      size_t filled = 0;
      while (WaitReadable(connection)) {
        const ssize_t got = read(connection, packet.data() + filled, kPacket - filled);
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
        if (filled < kPacket) continue;
        const auto answer = Answer(packet, mark_);
        if (write(connection, answer.data(), kPacket) != static_cast<ssize_t>(kPacket)) break;
        filled = 0;
      }
      close(connection);
    }
  }

  std::string path_;
  unsigned char mark_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

struct PrinterEntry {
  DWORD port;
  const char* description;  // port description and device description
  const char* serial;
  WORD vendorId;
  WORD productId;
  const char* friendlyName;
  const char* hardwareId = nullptr;  // the printer node's; null for one made of the description
};

class UsbPrinterTest : public MachineTest {
 protected:
  // Host path of a printer's socket inside this test's machine root.
  std::string Endpoint(const std::string& name) const { return root() + "/" + name + ".sock"; }

  void Register(const PrinterEntry& entry, const std::string& endpoint) {
    KeloUsbPrinter printer{};
    printer.portNumber = entry.port;
    printer.portDescription = entry.description;
    printer.deviceDescription = entry.description;
    printer.friendlyName = entry.friendlyName;
    printer.serial = entry.serial;
    printer.vendorId = entry.vendorId;
    printer.productId = entry.productId;
    printer.hostEndpoint = endpoint.c_str();
    printer.hardwareId = entry.hardwareId;
    ASSERT_TRUE(KeloPlatformRegisterUsbPrinter(&printer)) << GetLastError();
  }

  // The device paths of the interfaces of the class, read as the system reads them: the
  // detail size first, then the record.
  static std::vector<std::string> InterfacePaths(DWORD flags = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE) {
    std::vector<std::string> paths;
    HDEVINFO set = SetupDiGetClassDevsA(&kUsbPrintClass, nullptr, nullptr, flags);
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    if (set == INVALID_HANDLE_VALUE) return paths;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbPrintClass, index, &data); ++index) {
      DWORD size = 0;
      EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &size, nullptr));
      std::vector<DWORD> storage(size / sizeof(DWORD) + 1);
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(storage.data());
      detail->cbSize = sizeof *detail;
      EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &data, detail, size, nullptr, nullptr)) << GetLastError();
      paths.emplace_back(detail->DevicePath);
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return paths;
  }
};

}  // namespace kelo::testing
