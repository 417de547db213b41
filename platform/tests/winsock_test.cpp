// Starting and ending the socket library.
#include <gtest/gtest.h>

#include <cstring>

#include "kelo_platform.h"
#include "win32_sockets.h"

namespace {

// WSAStartup calls nest: two starts need two cleanups. A third cleanup fails, because the count is
// back at zero.
TEST(SocketLibrary, StartsAreCountedAndEachCleanupEndsOne) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

// requested is the word passed to WSAStartup, result its expected return, and granted the expected
// wVersion. granted is checked only when result is 0.
struct VersionCase {
  WORD requested;
  int result;
  WORD granted;
};

class SocketLibraryVersions : public ::testing::TestWithParam<VersionCase> {};

// Example: 0x0302 asks for major 2, minor 3, which is above 2.2, so 0x0202 is granted. 0x0002 asks
// for 2.0, which is granted as it is. 0x0500 asks for major 0 and is refused.
TEST_P(SocketLibraryVersions, TheVersionGrantedIsTheLowerOfTheRequestAndTwoPointTwo) {
  WSADATA data;
  // Filling the structure with 0xCC first means the string checks below pass only if the call
  // wrote terminators within the arrays.
  std::memset(&data, 0xCC, sizeof data);
  const VersionCase& c = GetParam();
  ASSERT_EQ(WSAStartup(c.requested, &data), c.result);
  // A refused start leaves nothing to clean up, so the test ends here.
  if (c.result != 0) return;
  EXPECT_EQ(data.wVersion, c.granted);
  // wHighVersion is always 2.2, whatever was requested.
  EXPECT_EQ(data.wHighVersion, 0x0202);
  EXPECT_LT(std::strlen(data.szDescription), sizeof data.szDescription);
  EXPECT_LT(std::strlen(data.szSystemStatus), sizeof data.szSystemStatus);
  // Each successful start is ended here, so later tests see the library stopped.
  EXPECT_EQ(WSACleanup(), 0);
}

// MAKEWORD(low = major, high = minor).
INSTANTIATE_TEST_SUITE_P(Requests, SocketLibraryVersions,
                         ::testing::Values(VersionCase{0x0202, 0, 0x0202}, VersionCase{0x0101, 0, 0x0101}, VersionCase{0x0002, 0, 0x0002},
                                           VersionCase{0x0302, 0, 0x0202}, VersionCase{0x0003, 0, 0x0202},
                                           VersionCase{0x0500, WSAVERNOTSUPPORTED, 0}, VersionCase{0x0000, WSAVERNOTSUPPORTED, 0}));

// Clearing readiness makes the next start fail with WSASYSNOTREADY. Readiness is restored before
// any expectation runs, so a failing check cannot leave later tests without a network.
TEST(SocketLibrary, AMachineWithoutANetworkDoesNotStartIt) {
  WSADATA data;
  KeloPlatformSetSocketsReady(FALSE);
  const int result = WSAStartup(MAKEWORD(2, 2), &data);
  KeloPlatformSetSocketsReady(TRUE);
  EXPECT_EQ(result, WSASYSNOTREADY);
  // The failed start was not counted, so there is nothing to clean up.
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  // With sockets ready again, a null WSADATA is still refused, with WSAEFAULT.
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
}

}  // namespace

namespace {

// A started socket library for each test, and the loopback address.
class Sockets : public ::testing::Test {
 protected:
  // Each test holds exactly one start. TearDown ends it after the test body has closed its own
  // sockets.
  void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0); }
  void TearDown() override { WSACleanup(); }

  // Port 0 asks the stack to choose a free port when the socket is bound.
  static SOCKADDR_IN Loopback(u_short port) {
    SOCKADDR_IN address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  // Returns 0 when getsockname fails, so callers cannot tell that case from a socket that was
  // never bound.
  static u_short PortOf(SOCKET s) {
    SOCKADDR_IN address{};
    int length = sizeof address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
  }
  // A TCP socket listening on an unused loopback port.
  static SOCKET Listener(u_short* port) {
    // Created with WSA_FLAG_OVERLAPPED, so AcceptEx and the overlapped transfers can run on it.
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
    SOCKADDR_IN address = Loopback(0);
    // Short-circuit order: bind is tried only on a valid socket, and listen only after bind
    // succeeds. Any failure returns INVALID_SOCKET.
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, SOMAXCONN) != 0) {
      return INVALID_SOCKET;
    }
    *port = PortOf(s);
    return s;
  }
  // AcceptEx is reached through WSAIoctl and its GUID rather than linked directly. nullptr means
  // the lookup failed.
  static LPFN_ACCEPTEX AcceptExOf(SOCKET s) {
    GUID id = WSAID_ACCEPTEX;
    LPFN_ACCEPTEX function = nullptr;
    DWORD returned = 0;
    if (WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function, sizeof function, &returned, nullptr, nullptr) != 0) {
      return nullptr;
    }
    return function;
  }
  // A blocking connect. On failure the socket is closed and INVALID_SOCKET is returned, so callers
  // only check the handle.
  static SOCKET Connected(u_short port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SOCKADDR_IN address = Loopback(port);
    if (s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      closesocket(s);
      return INVALID_SOCKET;
    }
    return s;
  }
  // One overlapped transfer, waited for on its event; the count, or -1 with the error in *error.
  static int TransferAndWait(SOCKET s, char* buffer, ULONG size, bool receive, int* error) {
    WSAOVERLAPPED overlapped{};
    // Each call makes its own event for the overlapped record and closes it before returning.
    overlapped.hEvent = WSACreateEvent();
    WSABUF piece{size, buffer};
    DWORD count = 0, flags = 0;
    int result =
        receive ? WSARecv(s, &piece, 1, &count, &flags, &overlapped, nullptr) : WSASend(s, &piece, 1, &count, 0, &overlapped, nullptr);
    *error = 0;
    // An immediate success and WSA_IO_PENDING both go on to the wait, because the event is
    // signalled in either case. Any other error skips the wait.
    if (result == SOCKET_ERROR && WSAGetLastError() != WSA_IO_PENDING) {
      *error = WSAGetLastError();
    } else {
      // Waits up to 10 seconds. The result is then read without waiting, which fills count.
      EXPECT_EQ(WSAWaitForMultipleEvents(1, &overlapped.hEvent, FALSE, 10000, FALSE), WSA_WAIT_EVENT_0);
      if (!WSAGetOverlappedResult(s, &overlapped, &count, FALSE, &flags)) *error = WSAGetLastError();
    }
    WSACloseEvent(overlapped.hEvent);
    // A count of 0 with no error means the peer closed, which the close check at the end of the
    // transfer test relies on.
    return *error ? -1 : static_cast<int>(count);
  }

  WSADATA data_{};
};

TEST_F(Sockets, AnOverlappedAcceptAndTransfersCarryBytesBothWaysAndSeeThePeerLeave) {
  u_short port = 0;
  SOCKET listener = Listener(&port);
  ASSERT_NE(listener, INVALID_SOCKET);
  LPFN_ACCEPTEX acceptEx = AcceptExOf(listener);
  ASSERT_TRUE(acceptEx);
  SOCKET server = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
  ASSERT_NE(server, INVALID_SOCKET);
  // Each address area must be at least 16 bytes larger than the address structure. 144 each leaves
  // room for the local and the remote address.
  char addresses[2 * 144];
  WSAOVERLAPPED accepting{};
  accepting.hEvent = WSACreateEvent();
  // received starts at 99, so the later check for 0 proves the completion wrote it.
  DWORD received = 99;
  // A receive length of 0 lets the accept complete on the connection alone. It must still report
  // pending, because no client has connected yet.
  ASSERT_FALSE(acceptEx(listener, server, addresses, 0, 144, 144, &received, &accepting));
  ASSERT_EQ(WSAGetLastError(), WSA_IO_PENDING);

  SOCKET client = Connected(port);
  ASSERT_NE(client, INVALID_SOCKET);
  ASSERT_EQ(WSAWaitForMultipleEvents(1, &accepting.hEvent, FALSE, 10000, FALSE), WSA_WAIT_EVENT_0);
  DWORD flags = 0;
  // The result is fetched from the listener, the socket the accept was issued on.
  ASSERT_TRUE(WSAGetOverlappedResult(listener, &accepting, &received, FALSE, &flags));
  EXPECT_EQ(received, 0u);
  WSACloseEvent(accepting.hEvent);

  // The remote address of the accepted connection is the client's end.
  GUID id = WSAID_GETACCEPTEXSOCKADDRS;
  LPFN_GETACCEPTEXSOCKADDRS addressesOf = nullptr;
  DWORD returned = 0;
  ASSERT_EQ(
      WSAIoctl(listener, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &addressesOf, sizeof addressesOf, &returned, nullptr, nullptr),
      0);
  sockaddr *local = nullptr, *remote = nullptr;
  int localLength = 0, remoteLength = 0;
  // GetAcceptExSockaddrs must be given the same lengths (0, 144, 144) that AcceptEx used, so it
  // can find both addresses in the buffer.
  addressesOf(addresses, 0, 144, 144, &local, &localLength, &remote, &remoteLength);
  SOCKADDR_IN remoteAddress, localAddress;
  // memcpy copies out of the char buffer without assuming the returned pointers are aligned for
  // SOCKADDR_IN.
  std::memcpy(&remoteAddress, remote, sizeof remoteAddress);
  std::memcpy(&localAddress, local, sizeof localAddress);
  EXPECT_EQ(remoteAddress.sin_family, AF_INET);
  EXPECT_EQ(ntohl(remoteAddress.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_EQ(ntohs(remoteAddress.sin_port), PortOf(client));
  EXPECT_EQ(ntohs(localAddress.sin_port), port);

  int error = 0;
  char request[52];
  // A 52-byte pattern (0, 7, 14, ..., with values past 127 wrapping as char) makes any lost or
  // reordered byte show up in the memcmp.
  for (int i = 0; i < 52; ++i) request[i] = static_cast<char>(i * 7);
  ASSERT_EQ(TransferAndWait(client, request, sizeof request, false, &error), 52) << error;
  char buffer[4096];
  // The receive has room for 4096 bytes, yet the test expects all 52 in this one receive.
  ASSERT_EQ(TransferAndWait(server, buffer, sizeof buffer, true, &error), 52) << error;
  EXPECT_EQ(std::memcmp(buffer, request, 52), 0);
  char reply[] = "answer";
  // sizeof reply is 7, counting the terminating zero, which lets EXPECT_STREQ read buffer as a
  // string.
  ASSERT_EQ(TransferAndWait(server, reply, sizeof reply, false, &error), static_cast<int>(sizeof reply)) << error;
  ASSERT_EQ(TransferAndWait(client, buffer, sizeof buffer, true, &error), static_cast<int>(sizeof reply)) << error;
  EXPECT_STREQ(buffer, "answer");

  // The client leaves: the server's next receive ends with nothing.
  EXPECT_EQ(closesocket(client), 0);
  // After the client closes, the overlapped receive completes with 0 bytes and no error, so
  // TransferAndWait returns 0.
  EXPECT_EQ(TransferAndWait(server, buffer, sizeof buffer, true, &error), 0) << error;
  EXPECT_EQ(closesocket(server), 0);
  EXPECT_EQ(closesocket(listener), 0);
}

TEST_F(Sockets, AnAcceptAskedForFirstDataCompletesWithIt) {
  u_short port = 0;
  SOCKET listener = Listener(&port);
  ASSERT_NE(listener, INVALID_SOCKET);
  SOCKET server = socket(AF_INET, SOCK_STREAM, 0);
  // 8 bytes for the first data, followed by two address areas of 32 bytes each.
  char output[8 + 2 * 32];
  WSAOVERLAPPED accepting{};
  accepting.hEvent = WSACreateEvent();
  DWORD received = 0;
  // A receive length of 8 makes the accept wait for data after the connection. It can complete
  // only once the client sends.
  ASSERT_FALSE(AcceptExOf(listener)(listener, server, output, 8, 32, 32, &received, &accepting));
  SOCKET client = Connected(port);
  ASSERT_NE(client, INVALID_SOCKET);
  int error = 0;
  char hello[] = "first bytes";
  // sizeof hello is 12, including the terminating zero.
  ASSERT_EQ(TransferAndWait(client, hello, sizeof hello, false, &error), static_cast<int>(sizeof hello));
  ASSERT_EQ(WSAWaitForMultipleEvents(1, &accepting.hEvent, FALSE, 10000, FALSE), WSA_WAIT_EVENT_0);
  DWORD flags = 0;
  ASSERT_TRUE(WSAGetOverlappedResult(listener, &accepting, &received, FALSE, &flags));
  // At least one byte, at most the 8 asked for, and they are the first ones sent.
  ASSERT_GE(received, 1u);
  ASSERT_LE(received, 8u);
  // Whatever count arrived must match the start of what was sent.
  EXPECT_EQ(std::memcmp(output, hello, received), 0);
  WSACloseEvent(accepting.hEvent);
  closesocket(client);
  closesocket(server);
  closesocket(listener);
}

TEST_F(Sockets, ClosingTheListenerAbortsItsPendingAccept) {
  u_short port = 0;
  SOCKET listener = Listener(&port);
  ASSERT_NE(listener, INVALID_SOCKET);
  SOCKET server = socket(AF_INET, SOCK_STREAM, 0);
  char addresses[2 * 144];
  WSAOVERLAPPED accepting{};
  accepting.hEvent = WSACreateEvent();
  DWORD received = 0;
  ASSERT_FALSE(AcceptExOf(listener)(listener, server, addresses, 0, 144, 144, &received, &accepting));
  ASSERT_EQ(WSAGetLastError(), WSA_IO_PENDING);
  // A timeout of 0 polls the event: before the close, the accept is still pending.
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &accepting.hEvent, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
  EXPECT_EQ(closesocket(listener), 0);
  // The record is complete when closesocket returns.
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &accepting.hEvent, FALSE, 0, FALSE), WSA_WAIT_EVENT_0);
  DWORD flags = 0;
  // The result is still read through the closed listener's handle, and it reports the abort.
  EXPECT_FALSE(WSAGetOverlappedResult(listener, &accepting, &received, FALSE, &flags));
  EXPECT_EQ(WSAGetLastError(), WSA_OPERATION_ABORTED);
  WSACloseEvent(accepting.hEvent);
  closesocket(server);
}

TEST_F(Sockets, AnAddressInUseIsNotBoundTwiceAndAPortWithoutListenerRefuses) {
  u_short port = 0;
  SOCKET listener = Listener(&port);
  ASSERT_NE(listener, INVALID_SOCKET);
  SOCKET second = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  SOCKADDR_IN address = Loopback(port);
  // Same address and port as the listener, with no reuse option set, so bind fails with
  // WSAEADDRINUSE.
  EXPECT_EQ(bind(second, reinterpret_cast<sockaddr*>(&address), sizeof address), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
  closesocket(second);

  // A bound socket that does not listen refuses connections to its port.
  SOCKET quiet = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  SOCKADDR_IN any = Loopback(0);
  // Port 0 binds a free port. The socket never listens, so connect to it must be refused.
  ASSERT_EQ(bind(quiet, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  SOCKADDR_IN target = Loopback(PortOf(quiet));
  EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&target), sizeof target), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  closesocket(client);
  closesocket(quiet);
  closesocket(listener);
}

TEST_F(Sockets, BadArgumentsAreRefusedWithTheirErrors) {
  // An unsupported family and a datagram socket that asks for TCP each fail before any socket is
  // made, each with its own error.
  EXPECT_EQ(socket(23, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, IPPROTO_TCP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEPROTONOSUPPORT);
  // An event is not a socket.
  WSAEVENT event = WSACreateEvent();
  // The event handle is cast to SOCKET to check that listen rejects a handle of the wrong kind
  // with WSAENOTSOCK.
  EXPECT_EQ(listen(reinterpret_cast<SOCKET>(event), 5), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  WSACloseEvent(event);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN address = Loopback(0);
  // 8 bytes is shorter than the 16-byte sockaddr_in, so bind rejects the length with WSAEFAULT.
  EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), 8), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // A GUID that names no extension function makes the lookup fail with WSAEINVAL.
  GUID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  void* function = nullptr;
  DWORD returned = 0;
  EXPECT_EQ(
      WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &unknown, sizeof unknown, &function, sizeof function, &returned, nullptr, nullptr),
      SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(s);
}

// Runs without the fixture, so this passes only if every earlier start was matched by a cleanup.
// getaddrinfo returns its error code directly rather than through WSAGetLastError.
TEST(SocketLibrary, SocketsNeedTheLibraryStarted) {
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  PADDRINFOA found = nullptr;
  EXPECT_EQ(getaddrinfo("LocalHost", nullptr, nullptr, &found), WSANOTINITIALISED);
}

TEST_F(Sockets, TheLoopbackNameResolvesToTheLoopbackAddress) {
  ADDRINFOA hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  PADDRINFOA found = nullptr;
  // The mixed-case name still resolves, and the numeric service string becomes the port, 63488.
  ASSERT_EQ(getaddrinfo("LocalHost", "63488", &hints, &found), 0);
  ASSERT_TRUE(found);
  SOCKADDR_IN address;
  // The length must be exactly an IPv4 address, because hints asked for AF_INET.
  ASSERT_EQ(found->ai_addrlen, sizeof address);
  std::memcpy(&address, found->ai_addr, sizeof address);
  EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_EQ(ntohs(address.sin_port), 63488);
  freeaddrinfo(found);
  // A service given by name rather than by number is not resolved: the call fails with
  // WSATYPE_NOT_FOUND.
  EXPECT_EQ(getaddrinfo("LocalHost", "http", &hints, &found), WSATYPE_NOT_FOUND);
}

// hostOrder is the expected value in host byte order, or INADDR_NONE for text that must be
// rejected.
struct DottedCase {
  const char* text;
  ULONG hostOrder;
};

class DottedAddresses : public ::testing::TestWithParam<DottedCase> {};

TEST_P(DottedAddresses, OnlyFourDecimalPartsOfAtMost255Convert) {
  const ULONG expected = GetParam().hostOrder == INADDR_NONE ? INADDR_NONE : htonl(GetParam().hostOrder);
  EXPECT_EQ(inet_addr(GetParam().text), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, DottedAddresses,
                         ::testing::Values(DottedCase{"127.0.0.1", 0x7F000001}, DottedCase{"192.168.1.20", 0xC0A80114},
                                           DottedCase{"0.0.0.0", 0}, DottedCase{"256.0.0.1", INADDR_NONE}, DottedCase{"1.2.3", INADDR_NONE},
                                           DottedCase{"1.2.3.4x", INADDR_NONE}, DottedCase{"", INADDR_NONE}));

}  // namespace
