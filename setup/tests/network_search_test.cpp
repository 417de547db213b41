// The network search finds the printers of the maker that answer on the discovery network,
// fetching each description once, and leaves out what is not one of them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelo_platform.h"
#include "kelo_test_support.h"
#include "kelosim/network_peer.h"
#include "network_printer_table.h"
#include "network_search.h"
#include "win32.h"

namespace {

// One printer row copied out of the shared table, so the checks run after its lock is released.
struct Found {
  std::string host, port, location, friendlyName;
};

// Each test gets a machine from MachineTest, a small window that receives the search's WM_COMMAND
// notices, and an open log. Peers started by AddPeer live until TearDown.
class NetworkSearch : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Created without WS_VISIBLE; it serves only as the page the search posts its notices to.
    page_ = CreateWindowExW(0, u"Static", u"page", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(page_, nullptr);
    ASSERT_TRUE(ModuleLogOpen(&log_, "instlog", FALSE));
  }
  void TearDown() override {
    // The search is stopped first, before the peers it may still be querying and the window it
    // posts to are destroyed.
    NetworkSearchStop();
    peers_.clear();
    DestroyWindow(page_);
    ModuleLogClose(&log_);
    MachineTest::TearDown();
  }

  // The peer's address: the machine's own 127.1.y.z moved to 127.(200 + index).y.z, so that
  // tests running at once never share one.
  static std::string PeerAddress(int index) {
    const DWORD network = KeloPlatformGetLoopbackAddress();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&network);
    return "127." + std::to_string(200 + index) + "." + std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
  }

  // Starts a peer on the next address, which joins the discovery network.
  kelo::sim::NetworkPeer& AddPeer(kelo::sim::NetworkPeerOptions options) {
    // The address comes from how many peers exist already, so case i's peer is always at
    // PeerAddress(i), which the tests use to match rows by host.
    options.address = PeerAddress(static_cast<int>(peers_.size()));
    // Port 0 lets the peer take a free HTTP port; tests read it back with httpPort().
    options.httpPort = 0;
    options.log = [](std::string_view) {};
    std::string error;
    auto peer = kelo::sim::NetworkPeer::Start(options, &error);
    EXPECT_TRUE(peer) << error;
    // The whole list is rewritten on each call, one address per line, so the discovery-network
    // file names every peer started so far.
    network_ += options.address + "\n";
    std::ofstream(root() + "/discovery-network") << network_;
    peers_.push_back(std::move(peer));
    return *peers_.back();
  }

  // Runs a search to its end (the finished notice) and returns the counted printers.
  std::vector<Found> Search(const PRINTER_INFO_2A* printers = nullptr, DWORD count = 0) {
    // The search reports through messages. The loop pumps this thread's queue until the page gets
    // WM_COMMAND with kNetworkSearchFinishedCommand; GetMessageW returning 0 or -1 also ends it.
    NetworkSearchStart(&log_, page_, printers, count);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (message.hwnd == page_ && message.message == WM_COMMAND && LOWORD(message.wParam) == kNetworkSearchFinishedCommand) break;
    }
    NetworkSearchStop();
    NetworkPrinterTable& table = NetworkPrinters();
    // The table is shared with the search, so rows are copied only while its lock is held.
    EnterCriticalSection(&table.lock);
    std::vector<Found> found;
    for (int i = 0; i < table.count; ++i) {
      const NetworkPrinterEntry& entry = table.entries[i];
      found.push_back({entry.host, entry.port, entry.location, entry.friendlyName});
    }
    LeaveCriticalSection(&table.lock);
    return found;
  }

  HWND page_ = nullptr;
  ModuleLog log_{};
  std::string network_;
  std::vector<std::unique_ptr<kelo::sim::NetworkPeer>> peers_;
};

// The descriptions the peer was asked for, answered or not.
unsigned Fetches(const kelo::sim::NetworkPeer& peer) {
  const auto& counters = peer.counters();
  return counters.descriptionsServed + counters.requestsRefused + counters.connectionsDropped;
}

// Six peers answer one search. Only the default printer, answering three times, is listed, and its
// description is fetched once. Bad locations are never fetched. Another maker or a closing peer
// may be fetched repeatedly, up to kMany.
TEST_F(NetworkSearch, ListsOnlyTheMakersPrintersAtPrinterLocationsFetchingEachOnce) {
  struct Case {
    const char* name;
    kelo::sim::NetworkPeerOptions options;
    bool listed;
    unsigned fetchesAtLeast;
    unsigned fetchesAtMost;
  };
  // Builds options from the defaults with one change applied, so each case states only its
  // difference.
  auto with = [](auto change) {
    kelo::sim::NetworkPeerOptions options;
    change(options);
    return options;
  };
  constexpr unsigned kMany = 1000;
  std::vector<Case> cases = {
      {"a printer answering three times", with([](auto& o) { o.repeat = 3; }), true, 1, 1},
      {"a location path without Printer", with([](auto& o) { o.locationPath = "/Device.xml"; }), false, 0, 0},
      {"the header written Location", with([](auto& o) { o.locationHeader = "Location"; }), false, 0, 0},
      {"a location longer than its field", with([](auto& o) { o.locationPath = "/Printer" + std::string(52, 'x'); }), false, 0, 0},
      {"another maker", with([](auto& o) { o.maker = "Othermaker"; }), false, 1, kMany},
      {"a peer closing the description connection, answering twice", with([](auto& o) {
         // Two answers with the description connection closed each time must give at least two
         // fetches, and the printer is still not listed.
         o.closeDescription = true;
         o.repeat = 2;
       }),
       false, 2, kMany},
  };
  std::vector<kelo::sim::NetworkPeer*> started;
  // Peers start in case order; the pointers stay valid because each peer is owned by a unique_ptr
  // in peers_.
  for (const Case& c : cases) started.push_back(&AddPeer(c.options));

  const std::vector<Found> found = Search();

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const kelo::sim::NetworkPeer& peer = *started[i];
    const std::string address = PeerAddress(static_cast<int>(i));
    int listed = 0;
    for (const Found& printer : found) {
      // Rows are matched to a case by host alone, so any row from a peer that should be left out
      // makes listed non-zero.
      if (printer.host != address) continue;
      ++listed;
      EXPECT_EQ(printer.port, std::to_string(peer.httpPort()));
      EXPECT_EQ(printer.location, address + ":" + std::to_string(peer.httpPort()) + "/Printer.xml");
      EXPECT_EQ(printer.friendlyName, "Veltrane RZ T300");
    }
    EXPECT_EQ(listed, cases[i].listed ? 1 : 0);
    // Every peer must have answered the search, so a missing row means its reply was left out, not
    // unheard.
    EXPECT_GE(peer.counters().searchesAnswered, 1u);
    EXPECT_GE(Fetches(peer), cases[i].fetchesAtLeast);
    EXPECT_LE(Fetches(peer), cases[i].fetchesAtMost);
  }
  // Exactly one row across all peers, so there are no duplicate or stray rows.
  EXPECT_EQ(found.size(), 1u);
}

// The registry port's HostName is the peer's address, and the local printer names that port. The
// search must skip the address: it logs "Exist IP:" with the host and never fetches the
// description, although the peer still answers.
TEST_F(NetworkSearch, LeavesOutAPrinterWhoseAddressHasAStandardPortAlready) {
  kelo::sim::NetworkPeer& peer = AddPeer({});
  const std::string key = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_peer";
  HKEY port = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &port, nullptr), ERROR_SUCCESS);
  const std::string host = PeerAddress(0);
  RegSetValueExA(port, "HostName", 0, REG_SZ, reinterpret_cast<const BYTE*>(host.c_str()), static_cast<DWORD>(host.size() + 1));
  RegCloseKey(port);
  char printerName[] = "Office";
  char portName[] = "IP_peer";
  PRINTER_INFO_2A printer{};
  printer.pPrinterName = printerName;
  printer.pPortName = portName;

  // Captures debug output from here on, so the log line can be searched after the search ends.
  kelo::testing::DebugCapture capture;
  EXPECT_TRUE(Search(&printer, 1).empty());
  bool logged = false;
  // Matched with ends_with because each line begins with a prefix closed by ']'.
  for (const std::string& line : capture.Texts()) logged = logged || line.ends_with("]Exist IP:" + host + "\n");
  EXPECT_TRUE(logged);
  EXPECT_GE(peer.counters().searchesAnswered, 1u);
  EXPECT_EQ(Fetches(peer), 0u);
}

// Takes the whole search time (5 seconds): the stand-in's clock cannot be moved on.
TEST_F(NetworkSearch, ASilentDescriptionDoesNotHoldTheSearchPastItsEnd) {
  kelo::sim::NetworkPeerOptions silent;
  // Both delays reach far past the search time, so the peer neither serves the description nor
  // gives up first. The search must end on its own wait, which logs the WSAWaitForMultipleEvents
  // error.
  silent.descriptionDelayMs = 600000;
  silent.ioTimeoutMs = 600000;
  kelo::sim::NetworkPeer& peer = AddPeer(silent);
  kelo::testing::DebugCapture capture;

  EXPECT_TRUE(Search().empty());
  EXPECT_GE(peer.counters().searchesAnswered, 1u);
  EXPECT_EQ(peer.counters().descriptionsServed, 0u);
  bool waitEnded = false;
  for (const std::string& line : capture.Texts())
    waitEnded = waitEnded || line.find("]WSAWaitForMultipleEvents Error:") != std::string::npos;
  EXPECT_TRUE(waitEnded);
}

TEST_F(NetworkSearch, StopDuringASlowDescriptionEndsTheSearchWithoutNotice) {
  kelo::sim::NetworkPeerOptions slow;
  slow.descriptionDelayMs = 60000;
  slow.ioTimeoutMs = 60000;
  kelo::sim::NetworkPeer& peer = AddPeer(slow);
  // Started directly, without the Search helper. The following loop polls every 10 ms until the
  // peer has answered the discovery search, so the stop lands while the slow description is still
  // pending.
  NetworkSearchStart(&log_, page_, nullptr, 0);
  while (peer.counters().searchesAnswered == 0) Sleep(10);
  NetworkSearchStop();

  MSG message;
  // Only WM_COMMAND is removed, so any notice posted to the page, finished or not, fails the test.
  EXPECT_FALSE(PeekMessageW(&message, page_, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  NetworkPrinterTable& table = NetworkPrinters();
  EnterCriticalSection(&table.lock);
  // An empty table shows the stopped search added no row.
  EXPECT_EQ(table.count, 0);
  LeaveCriticalSection(&table.lock);
}

}  // namespace
