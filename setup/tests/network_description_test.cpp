// The description request is the exact text devices expect, and a description is read only
// as far as the buffer goes: what lies beyond it is never searched.
#include <gtest/gtest.h>

#include <string>

#include "kelo_platform.h"
#include "kelo_test_support.h"
#include "network_description.h"
#include "network_description_server.h"
#include "network_printer_table.h"

namespace {

// The description buffer size of NetworkDescriptionFetch.
constexpr size_t kBufferBytes = 4096;
// 43 bytes: 17 for the status line, 24 for the header, 2 for the blank line.
constexpr char kAnswerHead[] = "HTTP/1.1 200 OK\r\nCONTENT-TYPE: text/xml\r\n\r\n";
constexpr char kNameElement[] = "<friendlyName>Veltrane RZ T300</friendlyName>";
// 14 bytes: where the name text starts within the element.
constexpr size_t kNameOffset = sizeof "<friendlyName>" - 1;

class NetworkDescription : public kelo::testing::MachineTest {
 protected:
  // Each test starts with an empty count, fresh events and the search time starting now, so every
  // wait is bounded by 5 seconds.
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0);
    NetworkPrinterLockInit();
    SetCount(0);
    search_.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    search_.receiveEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    search_.startTick = GetTickCount();
    search_.log = &closedLog_;
  }
  void TearDown() override {
    CloseHandle(search_.stopEvent);
    CloseHandle(search_.receiveEvent);
    WSACleanup();
    MachineTest::TearDown();
  }

  static void SetCount(int count) {
    NetworkPrinterTable& table = NetworkPrinters();
    EnterCriticalSection(&table.lock);
    table.count = count;
    LeaveCriticalSection(&table.lock);
  }
  static int Count() {
    NetworkPrinterTable& table = NetworkPrinters();
    EnterCriticalSection(&table.lock);
    const int count = table.count;
    LeaveCriticalSection(&table.lock);
    return count;
  }

  // A device address of this machine's own: 127.210.y.z after its 127.1.y.z.
  static std::string DeviceAddress() {
    const DWORD network = KeloPlatformGetLoopbackAddress();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&network);
    return "127.210." + std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
  }

  WSADATA data_{};
  ModuleLog closedLog_{};  // nothing to check in the log here
  NetworkSearchState search_;
};

// The location's path is /Other/Printer.xml, yet the request must ask for /Printer.xml.
TEST_F(NetworkDescription, AsksForPrinterXmlWithTheExactRequestWhateverThePath) {
  const std::string address = DeviceAddress();
  DescriptionServer server(address, std::string(kAnswerHead) + kNameElement);
  ASSERT_NE(server.port(), 0u);
  const std::string port = std::to_string(server.port());

  NetworkDescriptionFetch(search_, address + ":" + port + "/Other/Printer.xml");

  EXPECT_EQ(server.Request(),
            "GET /Printer.xml HTTP/1.1\r\n"
            "HOST: " +
                address + ":" + port +
                "\r\n"
                "DATE: Thu, 01 Jan 1970 07:19:02 GMT\r\n"
                "CONNECTION: close\r\n"
                "USER-AGENT: Linux/3.14.79+, UPnP/1.0, Portable SDK for UPnP devices/1.8.4\r\n"
                "\r\n");
  ASSERT_EQ(Count(), 1);
  const NetworkPrinterEntry& entry = NetworkPrinters().entries[0];
  EXPECT_STREQ(entry.host, address.c_str());
  EXPECT_STREQ(entry.port, port.c_str());
  EXPECT_STREQ(entry.friendlyName, "Veltrane RZ T300");
}

TEST_F(NetworkDescription, IsSearchedOnlyAsFarAsTheBufferGoes) {
  const size_t head = sizeof kAnswerHead - 1;
  struct Case {
    const char* name;
    size_t nameElementAt;  // offset of the element in the answer
    bool listed;
  };
  // After the 43-byte head, the first element sits 57 spaces in and is read whole. The second
  // starts at 4196, beyond the 4096 bytes read. The third starts at 4070: its name text begins at
  // 4084 and 12 bytes of it fill the buffer to 4096, so no "<" ends it.
  const Case cases[] = {
      {"name early in a long description", 100, true},
      {"name beyond the buffer", kBufferBytes + 100, false},
      {"name cut by the buffer's end after the maker", kBufferBytes - kNameOffset - 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCount(0);
    // The 3000 trailing spaces make each answer longer than the buffer.
    std::string answer = kAnswerHead + std::string(c.nameElementAt - head, ' ') + kNameElement + std::string(3000, ' ');
    const std::string address = DeviceAddress();
    DescriptionServer server(address, answer);
    ASSERT_NE(server.port(), 0u);
    NetworkDescriptionFetch(search_, address + ":" + std::to_string(server.port()) + "/Printer.xml");
    EXPECT_EQ(Count(), c.listed ? 1 : 0);
  }
}

// Round 0 starts at 14: slot 14 is filled and the count reaches 15. Round 1 starts at 15: slot 15
// is filled and the count stays 15.
TEST_F(NetworkDescription, TheCountStopsAtFifteenAndTheSixteenthSlotIsOverwritten) {
  const std::string address = DeviceAddress();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    SetCount(14 + round);
    DescriptionServer server(address, std::string(kAnswerHead) + kNameElement);
    NetworkDescriptionFetch(search_, address + ":" + std::to_string(server.port()) + "/Printer.xml");
    EXPECT_EQ(Count(), 15);
    EXPECT_STREQ(NetworkPrinters().entries[14 + round].host, address.c_str());
  }
}

}  // namespace
