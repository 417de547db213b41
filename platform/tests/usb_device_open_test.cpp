// Opening a USB printer by its device interface path: the device lookup of the language
// monitor end to end, overlapped packets to and from the printer, and the open's failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "usb_printer_fixture.h"

namespace {

using kelo::testing::FakeUsbPrinter;
using kelo::testing::kPacket;
using kelo::testing::PrinterEntry;

// Bound for each overlapped wait and for each poll of the terminal.
constexpr DWORD kSoon = 10000;
// How the monitor opens the device: read and write, shared for reading, open-always, overlapped.
constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kFlags = FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL;

// The two port entries share name and ids and differ in their first field and serial;
// kOtherMakerPortTwo shares its first field with kPortTwo but has its own name and ids.
constexpr PrinterEntry kPortOne{1, "Veltrane RZ T300", "VRZ0001", 0x1A2B, 0x00C3, nullptr};
constexpr PrinterEntry kPortTwo{2, "Veltrane RZ T300", "VRZ0002", 0x1A2B, 0x00C3, nullptr};
constexpr PrinterEntry kOtherMakerPortTwo{2, "Brixton LP-40", "BX9", 0x0F0E, 0x4001, nullptr};
// The interface path expected for kPortOne: its ids and serial in lower case, ending with the same
// class GUID as the registry key DevicePathOfPort reads.
constexpr char kPortOnePath[] = "\\\\?\\usb#vid_1a2b&pid_00c3#vrz0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

HANDLE OpenDevice(const std::string& path) {
  // On failure this returns INVALID_HANDLE_VALUE, and the tests read the reason from GetLastError.
  return CreateFileA(path.c_str(), kAccess, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, kFlags, nullptr);
}

std::vector<char> Packet(char seed) {
  std::vector<char> packet(kPacket);
  // Byte i is seed + 7·i, wrapping in char, so packets with different seeds differ in every byte.
  for (size_t i = 0; i < kPacket; ++i) packet[i] = static_cast<char>(seed + 7 * i);
  return packet;
}

// One overlapped transfer carried to its end: the count, or 0 with a test failure.
DWORD Transfer(HANDLE device, bool write, void* buffer, DWORD size) {
  OVERLAPPED request{};
  // A manual-reset event stays set after completion until GetOverlappedResult reads the result.
  request.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // No count pointer is passed; the count comes from GetOverlappedResult.
  const BOOL done = write ? WriteFile(device, buffer, size, nullptr, &request) : ReadFile(device, buffer, size, nullptr, &request);
  DWORD count = 0;
  // Counts as a failure only when the call neither finished nor went pending.
  if (!done && GetLastError() != ERROR_IO_PENDING) {
    ADD_FAILURE() << "transfer refused: " << GetLastError();
  } else if (WaitForSingleObject(request.hEvent, kSoon) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "transfer did not complete";
    // The request is cancelled before the OVERLAPPED and buffer it refers to go away.
    CancelIo(device);
  } else {
    // The event is already set, so the waiting form returns at once; on the failure paths count
    // stays 0.
    EXPECT_TRUE(GetOverlappedResult(device, &request, &count, TRUE)) << GetLastError();
  }
  CloseHandle(request.hEvent);
  return count;
}

// One command exchange: a packet out, the printer's packet back.
std::vector<char> Exchange(HANDLE device, std::vector<char> packet) {
  // The packet is taken by value because the write needs a non-const data pointer.
  EXPECT_EQ(Transfer(device, true, packet.data(), kPacket), kPacket);
  std::vector<char> answer(kPacket);
  EXPECT_EQ(Transfer(device, false, answer.data(), kPacket), kPacket);
  return answer;
}

std::string ReadRegistryString(HKEY key, const char* name) {
  char buffer[512] = {};
  DWORD size = sizeof buffer;
  // Any failure, a missing key or value included, gives an empty string; the zeroed buffer
  // supplies the terminator for shorter values.
  return RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS ? buffer : "";
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // The unsigned char cast keeps negative chars out of std::tolower, where they would be
           // undefined.
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// The monitor's lookup of a port's device: the maker's first interface on that port number,
// then the device path it is a prefix of. Empty when there is none.
std::string DevicePathOfPort(const std::string& portName, const std::vector<std::string>& devicePaths) {
  // The digits after the three-letter prefix give the port: "USB002" becomes 2. std::stoul throws
  // if no digits follow.
  const DWORD wanted = static_cast<DWORD>(std::stoul(portName.substr(3)));
  HKEY classKey;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", 0,
                    KEY_READ, &classKey) != ERROR_SUCCESS) {
    return "";
  }
  std::string prefix;
  char name[256];
  DWORD length = sizeof name;
  // Stops at the first matching interface. length is reset each round because RegEnumKeyExA
  // overwrites it with the name's length.
  for (DWORD index = 0;
       prefix.empty() && RegEnumKeyExA(classKey, index, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++index, length = sizeof name) {
    HKEY interfaceKey, parameters;
    RegOpenKeyExA(classKey, name, 0, KEY_READ, &interfaceKey);
    RegOpenKeyExA(interfaceKey, "#\\Device Parameters", 0, KEY_READ, &parameters);
    DWORD port = 0, size = sizeof port;
    RegQueryValueExA(parameters, "Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&port), &size);
    // The maker test is a case-sensitive prefix of the port description, so an entry on the same
    // port from another maker is passed over.
    if (ReadRegistryString(parameters, "Port Description").rfind("Veltrane", 0) == 0 && port == wanted) {
      prefix = "\\\\?\\" + ReadRegistryString(interfaceKey, "DeviceInstance");
      // Backslashes after the four-character "\\?\" prefix become '#', so an instance a\b\c gives
      // \\?\a#b#c.
      std::replace(prefix.begin() + 4, prefix.end(), '\\', '#');
    }
    RegCloseKey(parameters);
    RegCloseKey(interfaceKey);
  }
  RegCloseKey(classKey);
  if (prefix.empty()) return "";
  // Interface paths carry more after the instance part and may differ in case, so the match is a
  // case-insensitive prefix.
  for (const auto& path : devicePaths) {
    if (StartsWithIgnoringCase(path, prefix)) return path;
  }
  return "";
}

class UsbDeviceOpenTest : public kelo::testing::UsbPrinterTest {};

TEST_F(UsbDeviceOpenTest, PacketsRoundTripThroughTheDevicePath) {
  FakeUsbPrinter printer(Endpoint("one"), 0x5A);
  Register(kPortOne, Endpoint("one"));
  const auto paths = InterfacePaths();
  // One registration yields exactly one interface path, the expected one.
  ASSERT_EQ(paths, std::vector<std::string>{kPortOnePath});

  HANDLE device = OpenDevice(paths[0]);
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  // A successful open leaves the last error at ERROR_SUCCESS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The second seed starts the packet at 0x80, so bytes with the top bit set are carried too.
  for (char seed : {'\x01', '\x80'}) {
    const auto packet = Packet(seed);
    EXPECT_EQ(Exchange(device, packet), FakeUsbPrinter::Answer(packet, 0x5A));
  }
  EXPECT_TRUE(CloseHandle(device));

  // Closing ends the connection; the next open is a new one.
  device = OpenDevice(paths[0]);
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(Exchange(device, Packet('\x33')), FakeUsbPrinter::Answer(Packet('\x33'), 0x5A));
  CloseHandle(device);
  // Each of the two opens made its own connection to the printer.
  EXPECT_EQ(printer.connections(), 2);
}

TEST_F(UsbDeviceOpenTest, EachPortOpensItsOwnPrinterAndNeverAnotherMakers) {
  FakeUsbPrinter one(Endpoint("one"), 0x01);
  FakeUsbPrinter two(Endpoint("two"), 0x02);
  FakeUsbPrinter other(Endpoint("other"), 0x0F);
  Register(kPortOne, Endpoint("one"));
  Register(kOtherMakerPortTwo, Endpoint("other"));
  Register(kPortTwo, Endpoint("two"));
  const auto paths = InterfacePaths();
  ASSERT_EQ(paths.size(), 3u);

  // Each port must reach the printer marked for it, checked through the mark in its answer.
  for (const auto& [port, mark] : {std::pair{"USB001", 0x01}, std::pair{"USB002", 0x02}}) {
    const std::string path = DevicePathOfPort(port, paths);
    ASSERT_FALSE(path.empty()) << port;
    HANDLE device = OpenDevice(path);
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << port << ": " << GetLastError();
    const auto packet = Packet('\x44');
    EXPECT_EQ(Exchange(device, packet), FakeUsbPrinter::Answer(packet, static_cast<unsigned char>(mark))) << port;
    CloseHandle(device);
  }
  // There is no entry for port 3, so the lookup is empty.
  EXPECT_TRUE(DevicePathOfPort("USB003", paths).empty());
  // The other maker's printer was never opened.
  EXPECT_EQ(other.connections(), 0);
}

TEST_F(UsbDeviceOpenTest, PathFormsAndTheirOutcomes) {
  FakeUsbPrinter printer(Endpoint("one"), 0x5A);
  Register(kPortOne, Endpoint("one"));
  struct Case {
    const char* path;
    DWORD error;
  } cases[] = {
      {"\\\\?\\USB#VID_1A2B&PID_00C3#VRZ0001#{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}", ERROR_SUCCESS},
      {"\\\\.\\usb#vid_1a2b&pid_00c3#vrz0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", ERROR_SUCCESS},
      {"\\\\?\\usb#vid_1a2b&pid_00c3#vrz0001", ERROR_FILE_NOT_FOUND},
      {"\\\\?\\usb#vid_1a2b&pid_00c3#vrz0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}x", ERROR_FILE_NOT_FOUND},
      {"\\\\?\\usb#vid_1a2b&pid_00c3#vrz0009#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", ERROR_FILE_NOT_FOUND},
  };
  // Case does not matter, and both "\\?\" and "\\.\" work. A path missing the class suffix, with a
  // character after it, or naming an unregistered serial is not found.
  for (const auto& c : cases) {
    HANDLE device = OpenDevice(c.path);
    // Success and failure are checked together with the last error, which must be ERROR_SUCCESS on
    // a good open.
    EXPECT_EQ(device != INVALID_HANDLE_VALUE, c.error == ERROR_SUCCESS) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
  }
}

TEST_F(UsbDeviceOpenTest, AbsentOrSilentPrinterIsNotOpened) {
  Register(kPortOne, Endpoint("one"));
  // The port is registered but no printer endpoint exists, so the open reports file not found.
  EXPECT_EQ(OpenDevice(kPortOnePath), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "unplugged";

  // A socket left behind by a printer that has gone: nothing answers.
  { FakeUsbPrinter gone(Endpoint("one"), 0x5A); }
  const int stale = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, Endpoint("one").c_str());
  // Bind succeeds only if the printer left no file at the endpoint; the bound socket leaves one
  // that nothing listens on.
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);
  EXPECT_EQ(OpenDevice(kPortOnePath), INVALID_HANDLE_VALUE);
  // A socket file with no listener gives ERROR_NOT_READY, unlike the missing endpoint.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY)) << "not listening";
  // Removed so the plain file below can be created at the same path.
  unlink(Endpoint("one").c_str());

  // A plain file where the socket should be is never opened as the device.
  const std::string plain = Endpoint("one");
  ASSERT_EQ(close(open(plain.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);
  EXPECT_EQ(OpenDevice(kPortOnePath), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A terminal in raw mode stands in for a Linux USB printer node: a character device whose
// other side the test holds.
TEST_F(UsbDeviceOpenTest, CharacterDeviceNodeIsOpenedForReadingAndWriting) {
  const int controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Skips where pseudo-terminals cannot be opened.
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) GTEST_SKIP() << "no terminals here";
  const std::string node = ptsname(controller);
  termios mode;
  ASSERT_EQ(tcgetattr(controller, &mode), 0);
  // Raw mode lets packet bytes pass unchanged, with no echo or line processing.
  cfmakeraw(&mode);
  ASSERT_EQ(tcsetattr(controller, TCSANOW, &mode), 0);
  // The terminal node is registered in place of a printer endpoint.
  Register(kPortOne, node);
  ASSERT_EQ(InterfacePaths(), std::vector<std::string>{kPortOnePath});

  HANDLE device = OpenDevice(kPortOnePath);
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  auto packet = Packet('\x10');
  EXPECT_EQ(Transfer(device, true, packet.data(), kPacket), kPacket);
  std::vector<char> received(kPacket);
  size_t got = 0;
  // The terminal may deliver the packet in pieces, so reading goes on until all of it has arrived,
  // a poll times out or read fails.
  while (got < kPacket) {
    pollfd ready{controller, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(kSoon)) != 1) break;
    const ssize_t n = read(controller, received.data() + got, kPacket - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  EXPECT_EQ(received, packet);

  const auto answer = FakeUsbPrinter::Answer(packet, 0x77);
  // Bytes written on the controller side become readable on the device handle.
  ASSERT_EQ(write(controller, answer.data(), kPacket), static_cast<ssize_t>(kPacket));
  std::vector<char> back(kPacket);
  EXPECT_EQ(Transfer(device, false, back.data(), kPacket), kPacket);
  EXPECT_EQ(back, answer);
  CloseHandle(device);
  close(controller);
}

}  // namespace
