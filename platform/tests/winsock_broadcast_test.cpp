// A datagram sent to 255.255.255.255 reaches the machine's discovery network and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kelo_platform.h"
#include "kelo_test_support.h"
#include "win32_sockets.h"

namespace {

// Two addresses in the loopback range, written to the discovery-network file, so that both peers
// live on this machine.
constexpr char kNetworkA[] = "127.9.8.7";
constexpr char kNetworkB[] = "127.9.8.8";

// Starts the socket library on top of the machine fixture. TearDown works in reverse: it closes
// every socket the test made, then ends the library, then tears down the machine.
class WinsockBroadcast : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0);
  }
  void TearDown() override {
    for (SOCKET s : sockets_) closesocket(s);
    WSACleanup();
    MachineTest::TearDown();
  }

  // Writes the discovery-network file under the machine's root, one address per line. A test that
  // never calls this checks the behaviour with no file.
  void ConfigureNetwork(const std::string& lines) { std::ofstream(root() + "/discovery-network") << lines; }

  // networkAddress must already be in network byte order (from inet_addr or htonl). It is stored
  // unchanged, and only the port is converted.
  static SOCKADDR_IN Address(ULONG networkAddress, u_short port) {
    SOCKADDR_IN address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = networkAddress;
    return address;
  }
  // A datagram socket bound to `address` at `port` (0: any free one); its port through *bound.
  SOCKET Listen(ULONG networkAddress, u_short port, u_short* bound = nullptr) {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    EXPECT_NE(s, INVALID_SOCKET);
    sockets_.push_back(s);
    SOCKADDR_IN address = Address(networkAddress, port);
    // With port 0 the stack picks a port. getsockname then reads the real port back, so a second
    // socket can bind that same port on the other address.
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << WSAGetLastError();
    int length = sizeof address;
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&address), &length), 0);
    if (bound) *bound = ntohs(address.sin_port);
    return s;
  }
  int SendTo(ULONG networkAddress, u_short port, const std::string& text) {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockets_.push_back(s);
    const BOOL on = TRUE;
    // SO_BROADCAST is set because every test sends to INADDR_NONE, the all-ones broadcast address.
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    SOCKADDR_IN address = Address(networkAddress, port);
    return sendto(s, text.data(), static_cast<int>(text.size()), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // The next datagram on `s` (waits for it).
  static std::string Receive(SOCKET s) {
    char buffer[256];
    WSABUF piece{sizeof buffer, buffer};
    DWORD received = 0;
    DWORD flags = 0;
    // No overlapped record is passed, so the call blocks until a datagram arrives. A failure comes
    // back as an "error" string, which no expected text matches.
    if (WSARecv(s, &piece, 1, &received, &flags, nullptr, nullptr) != 0) return "error " + std::to_string(WSAGetLastError());
    return std::string(buffer, received);
  }

  WSADATA data_{};
  std::vector<SOCKET> sockets_;
};

TEST_F(WinsockBroadcast, ReachesEveryAddressOfTheConfiguredNetwork) {
  // The file mixes LF and CRLF line ends and ends with a line that is not an address. Both
  // listeners must still receive, so neither the CR nor the bad line may stop the parse.
  ConfigureNetwork(std::string(kNetworkA) + "\n" + kNetworkB + "\r\nnot an address\n");
  u_short port = 0;
  SOCKET first = Listen(inet_addr(kNetworkA), 0, &port);
  // The second socket binds the same port number the first one was given.
  SOCKET second = Listen(inet_addr(kNetworkB), port);
  // 6 is the length of "search", the bytes sendto reports as sent.
  EXPECT_EQ(SendTo(INADDR_NONE, port, "search"), 6);
  EXPECT_EQ(Receive(first), "search");
  EXPECT_EQ(Receive(second), "search");
}

TEST_F(WinsockBroadcast, ReachesTheMachinesOwnLoopbackWhenNoNetworkIsConfigured) {
  u_short port = 0;
  // With no discovery-network file, the broadcast is expected to arrive at 127.0.0.1.
  SOCKET own = Listen(htonl(INADDR_LOOPBACK), 0, &port);
  EXPECT_EQ(SendTo(INADDR_NONE, port, "search"), 6);
  EXPECT_EQ(Receive(own), "search");
}

TEST_F(WinsockBroadcast, GoesNowhereElseWhenNoPeerListensOnTheNetwork) {
  // The configured network has an address, but nothing listens on it.
  ConfigureNetwork(kNetworkA);
  u_short port = 0;
  SOCKET own = Listen(htonl(INADDR_LOOPBACK), 0, &port);
  EXPECT_EQ(SendTo(INADDR_NONE, port, "search"), 6);
  // Loopback delivery keeps order: had the broadcast come here, it would come first.
  EXPECT_EQ(SendTo(htonl(INADDR_LOOPBACK), port, "marker"), 6);
  // Receiving "marker" first proves the broadcast was not delivered to the machine's own loopback.
  EXPECT_EQ(Receive(own), "marker");
}

}  // namespace
