// Each machine root has a loopback of its own: sockets that bind or connect to 127.0.0.1
// use the host address of their machine, so machines on one host never meet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kelo_platform.h"
#include "kelo_test_support.h"
#include "win32_sockets.h"

namespace {

// The address in host byte order.
ULONG LoopbackOfMachine() { return ntohl(KeloPlatformGetLoopbackAddress()); }

class MachineLoopback : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0);
  }
  void TearDown() override {
    WSACleanup();
    MachineTest::TearDown();
  }

  // A second machine root inside the test's folder.
  std::string OtherRoot(const std::string& name) {
    const std::string path = root() + "/" + name;
    std::filesystem::create_directory(path);
    return path;
  }

  static SOCKADDR_IN Loopback(u_short port) {
    SOCKADDR_IN address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  // Listens on the machine's 127.0.0.1 at `port` (0: any free one); the port, or 0.
  static u_short Listen(SOCKET s, u_short port) {
    SOCKADDR_IN address = Loopback(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, SOMAXCONN) != 0) return 0;
    int length = sizeof address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK) << "the machine sees its own 127.0.0.1";
    return ntohs(address.sin_port);
  }
  // Connects to the machine's 127.0.0.1 at `port`: 0, or the socket error.
  static int ConnectError(u_short port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SOCKADDR_IN address = Loopback(port);
    const int error = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : WSAGetLastError();
    closesocket(s);
    return error;
  }

  WSADATA data_{};
};

TEST_F(MachineLoopback, EachRootHasALoopbackAddressOfItsOwnWhateverItsSpelling) {
  const ULONG first = LoopbackOfMachine();
  EXPECT_EQ(first >> 16, 0x7F01u);
  EXPECT_GE(first & 0xFF, 1u);
  EXPECT_LE(first & 0xFF, 254u);

  const std::string firstRoot = root();
  const std::string link = OtherRoot("links") + "/same-machine";
  std::filesystem::create_directory_symlink(firstRoot, link);
  KeloPlatformSetRoot(link.c_str());
  EXPECT_EQ(LoopbackOfMachine(), first);
  KeloPlatformSetRoot((firstRoot + "/links/../").c_str());
  EXPECT_EQ(LoopbackOfMachine(), first);

  KeloPlatformSetRoot(OtherRoot("second").c_str());
  const ULONG second = LoopbackOfMachine();
  EXPECT_NE(second, first);
  EXPECT_EQ(second >> 16, 0x7F01u);
}

struct ConfiguredCase {
  const char* text;
  ULONG address;  // 0: the derived one
};

class MachineLoopbackConfigured : public MachineLoopback, public ::testing::WithParamInterface<ConfiguredCase> {};

TEST_P(MachineLoopbackConfigured, AnAddressNamedWithTheMachineIsUsedWhenItIsALoopbackAddress) {
  // Another spelling of the same root: the address is looked up anew, the derivation is the same.
  const std::string link = OtherRoot("links") + "/same-machine";
  std::filesystem::create_directory_symlink(root(), link);
  const ULONG derived = LoopbackOfMachine();
  std::ofstream(root() + "/loopback-address") << GetParam().text;
  KeloPlatformSetRoot(link.c_str());
  EXPECT_EQ(LoopbackOfMachine(), GetParam().address ? GetParam().address : derived);
}

INSTANTIATE_TEST_SUITE_P(Files, MachineLoopbackConfigured,
                         ::testing::Values(ConfiguredCase{"127.9.8.7\n", 0x7F090807}, ConfiguredCase{"127.0.2.1", 0x7F000201},
                                           ConfiguredCase{"127.0.0.1\n", 0}, ConfiguredCase{"10.0.0.1\n", 0},
                                           ConfiguredCase{"127.1.2\n", 0}, ConfiguredCase{"127.1.2.300\n", 0},
                                           ConfiguredCase{"localhost\n", 0}, ConfiguredCase{"", 0}));

TEST_F(MachineLoopback, AServerOnOneMachineIsNotReachedFromAnotherThatMayUseTheSamePort) {
  const std::string firstRoot = root();
  SOCKET first = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const u_short port = Listen(first, 0);
  ASSERT_NE(port, 0);
  EXPECT_EQ(ConnectError(port), 0);

  KeloPlatformSetRoot(OtherRoot("second").c_str());
  EXPECT_EQ(ConnectError(port), WSAECONNREFUSED);
  SOCKET second = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_EQ(Listen(second, port), port);
  EXPECT_EQ(ConnectError(port), 0);
  closesocket(second);
  EXPECT_EQ(ConnectError(port), WSAECONNREFUSED);

  KeloPlatformSetRoot(firstRoot.c_str());
  EXPECT_EQ(ConnectError(port), 0);
  closesocket(first);
}

}  // namespace
