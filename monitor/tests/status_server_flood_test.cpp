// The status server run out of descriptors by a flood of idle loopback connections: the
// listener gets over its failed accepts and serves again, and the monitor keeps printing.
#include <cstdio>
#include <string>
#include <vector>

#include "job/page_record.h"
#include "loopback_client.h"
#include "monitor_exports_fixture.h"
#include "protocol/peer_packet.h"
#include "win32_sockets.h"

namespace {

using namespace kelo::monitor::testing;
using kelo::testing::WaitForCondition;

// A page record of a small picture whose data bytes follow `seed`.
std::vector<BYTE> PageRecord(BYTE seed) {
  PageHeader header;
  EXPECT_TRUE(PageHeaderInit(&header, 32, 16));
  std::vector<BYTE> record(PAGE_HEADER_SIZE + header.DataLength);
  PageHeaderEncode(&header, record.data());
  for (size_t i = PAGE_HEADER_SIZE; i < record.size(); ++i) record[i] = static_cast<BYTE>(i + seed);
  return record;
}

class StatusServerFlood : public MonitorExports {
 protected:
  void SetUp() override {
    MonitorExports::SetUp();
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &socketLibrary_), 0);
  }
  void TearDown() override {
    for (int fd : flood_) kelo::testing::HostDescriptorClose(fd);
    if (table_ && !shutDown_) {
      table_->pfnShutdown(monitorHandle_);
      shutDown_ = true;
    }
    if (port_ && table_) table_->pfnClosePort(port_);
    WSACleanup();
    MonitorExports::TearDown();
  }

  // The port the status server listens on, from its debugger output; 0 when it has not said yet.
  // Read from memory: while the flood lasts no file can be opened.
  u_short ListeningPort() const {
    for (const std::string& text : debug_.Texts()) {
      unsigned port = 0;
      const std::size_t at = text.find("Port No:");
      if (at != std::string::npos && std::sscanf(text.c_str() + at, "Port No:%x", &port) == 1) return static_cast<u_short>(port);
    }
    return 0;
  }
  bool AcceptFailed() const {
    for (const std::string& text : debug_.Texts()) {
      if (text.find("MyAcceptEx Error:") != std::string::npos || text.find("WSASocket Error") != std::string::npos) return true;
    }
    return false;
  }

  // Opens connections until the process has no descriptor left, then keeps trading one of its
  // own for a new connection until the listener has failed to accept one.
  void Flood(u_short port) {
    while (flood_.size() < 4000) {
      const int fd = kelo::testing::HostLoopbackConnect(port);
      if (fd < 0) break;
      flood_.push_back(fd);
    }
    for (int trade = 0; trade < 200 && !AcceptFailed() && !flood_.empty(); ++trade) {
      kelo::testing::HostDescriptorClose(flood_.back());
      flood_.pop_back();
      const int fd = kelo::testing::HostLoopbackConnect(port);
      if (fd >= 0) flood_.push_back(fd);
      Sleep(20);
    }
  }

  kelo::testing::DebugCapture debug_;
  WSADATA socketLibrary_{};
  std::vector<int> flood_;  // host sockets: only the monitor's side runs on the stand-in's
  HANDLE port_ = nullptr;
};

TEST_F(StatusServerFlood, AFailedAcceptNeitherStopsPrintingNorTheServer) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(2, "SIM002");
  ASSERT_TRUE(printer);
  ASSERT_TRUE(Initialize());
  ASSERT_TRUE(WaitForCondition([&] { return ListeningPort() != 0; }));
  const u_short statusPort = ListeningPort();
  {
    kelo::testing::DescriptorLimit limit(256);
    ASSERT_TRUE(limit.inForce());
    Flood(statusPort);
    ASSERT_TRUE(WaitForCondition([&] { return AcceptFailed(); })) << flood_.size() << " connections";
    for (int fd : flood_) kelo::testing::HostDescriptorClose(fd);
    flood_.clear();
  }

  // A job after the flood: every page reaches the printer.
  port_ = PortOpen();
  ASSERT_TRUE(port_);
  ASSERT_TRUE(DocumentStart(port_)) << GetLastError();
  std::vector<BYTE> stream;
  for (BYTE page = 1; page <= 5; ++page) {
    const std::vector<BYTE> record = PageRecord(page);
    stream.insert(stream.end(), record.begin(), record.end());
  }
  DWORD written = 0;
  ASSERT_TRUE(table_->pfnWritePort(port_, stream.data(), static_cast<DWORD>(stream.size()), &written));
  ASSERT_TRUE(table_->pfnEndDocPort(port_));
  EXPECT_EQ(printer->printer().Snapshot().pagesReceived, 5u);

  // And the status server answers again: the handshake comes back.
  SOCKET client = LoopbackConnect(statusPort);
  ASSERT_NE(client, INVALID_SOCKET);
  PeerPacket echo{};
  echo.Magic1 = PEER_REQUEST_MAGIC1;
  echo.Magic2 = PEER_REQUEST_MAGIC2;
  echo.Length = PEER_HEADER_SIZE;
  WSABUF out{PEER_HEADER_SIZE, reinterpret_cast<char*>(&echo)};
  DWORD count = 0, flags = 0;
  ASSERT_EQ(WSASend(client, &out, 1, &count, 0, nullptr, nullptr), 0);
  PeerPacket reply{};
  WSABUF in{PEER_HEADER_SIZE, reinterpret_cast<char*>(&reply)};
  EXPECT_EQ(WSARecv(client, &in, 1, &count, &flags, nullptr, nullptr), 0);
  EXPECT_EQ(count, DWORD{PEER_HEADER_SIZE});
  EXPECT_EQ(reply.Magic1, PEER_REPLY_MAGIC1);
  closesocket(client);
}

}  // namespace
