// The network printer peer over real loopback sockets: a search answered with the location of
// its description, the description fetched as a discovery client asks for it, each way the
// peer can be told to misbehave, and bad datagrams and requests that leave it serving.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "discovery_client.h"
#include "host_client.h"
#include "kelo_test_support.h"
#include "kelosim/network_peer.h"

namespace kelo::sim::testing {
namespace {

using kelo::testing::WaitForCondition;

// Starts one NetworkPeer per test on the machine's printer address and keeps a SearchSocket to
// talk to it. The HTTP port is given as 0 and read back through httpPort() wherever a URL or
// request is built.
class NetworkPeerTest : public kelo::testing::MachineTest {
 protected:
  void StartPeer(NetworkPeerOptions options) {
    address_ = PrinterAddressOfMachine();
    options.address = address_;
    options.httpPort = 0;
    // Peer log lines are dropped.
    options.log = [](std::string_view) {};
    std::string error;
    peer_ = NetworkPeer::Start(options, &error);
    ASSERT_TRUE(peer_) << error;
    ASSERT_TRUE(search_.ok());
  }

  // Sends the client's search; the first answer that arrives.
  std::optional<std::string> Search() {
    // Gives nothing when the send fails; otherwise whatever the first Receive within kSoonMs
    // gives.
    if (!search_.Send(address_, kSearchPort, kDiscoverySearch)) return std::nullopt;
    return search_.Receive(kSoonMs);
  }

  std::optional<std::string> Fetch(std::string_view request) { return HttpExchange(address_, peer_->httpPort(), request, kSoonMs); }
  // The request carries the peer's address and port the way a discovery client writes them.
  std::optional<std::string> FetchDescription() { return Fetch(DescriptionRequest(address_, std::to_string(peer_->httpPort()))); }

  std::string Location(std::string_view path) const {
    return "http://" + address_ + ":" + std::to_string(peer_->httpPort()) + std::string(path);
  }

  std::string address_;
  std::unique_ptr<NetworkPeer> peer_;
  SearchSocket search_;
};

// Text before the first CRLF. A message without one is returned whole, because find gives npos and
// substr then takes everything.
std::string StatusLine(const std::string& message) { return message.substr(0, message.find("\r\n")); }

// The text of the friendlyName element as a discovery client cuts it out.
std::string FriendlyName(const std::string& description) {
  // Finds the first mention of friendlyName, skips to the next '>' and cuts up to the following
  // '<'. With no '<', the npos arithmetic takes the rest of the text; a missing name or '>' gives
  // an empty string.
  const std::size_t name = description.find("friendlyName");
  if (name == std::string::npos) return "";
  const std::size_t start = description.find('>', name);
  if (start == std::string::npos) return "";
  return description.substr(start + 1, description.find('<', start) - start - 1);
}

TEST_F(NetworkPeerTest, SearchIsAnsweredWithTheLocationOfADescriptionNamingTheMaker) {
  StartPeer({});
  const std::optional<std::string> answer = Search();
  ASSERT_TRUE(answer);
  EXPECT_EQ(StatusLine(*answer), "HTTP/1.1 200 OK");
  // The header value must match exactly, and it must equal the peer's own location(), whose path
  // is /Printer.xml by default.
  EXPECT_EQ(HeaderValueExact(*answer, "LOCATION"), Location("/Printer.xml")) << *answer;
  EXPECT_EQ(peer_->location(), Location("/Printer.xml"));

  const std::optional<std::string> description = FetchDescription();
  ASSERT_TRUE(description);
  EXPECT_EQ(StatusLine(*description), "HTTP/1.1 200 OK");
  // The friendly name is the maker followed by the model, here with the default maker.
  EXPECT_EQ(FriendlyName(*description), "Veltrane RZ T300") << *description;
}

TEST_F(NetworkPeerTest, EverySearchIsAnsweredAgain) {
  StartPeer({});
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> answer = Search();
    ASSERT_TRUE(answer) << "search " << i;
    EXPECT_EQ(HeaderValueExact(*answer, "LOCATION"), Location("/Printer.xml"));
  }
  // The counter is polled because the peer may update it after the answer has left; three searches
  // must count three times.
  EXPECT_TRUE(WaitForCondition([&] { return peer_->counters().searchesAnswered == 3; }));
}

TEST_F(NetworkPeerTest, LocationHeaderCanBeWrittenInMixedCase) {
  NetworkPeerOptions options;
  options.locationHeader = "Location";
  StartPeer(options);
  const std::optional<std::string> answer = Search();
  ASSERT_TRUE(answer);
  // HeaderValueExact matches the header name as written, so the configured case is what is sent,
  // and the upper-case form is absent.
  EXPECT_EQ(HeaderValueExact(*answer, "Location"), Location("/Printer.xml")) << *answer;
  EXPECT_EQ(HeaderValueExact(*answer, "LOCATION"), std::nullopt) << *answer;
}

TEST_F(NetworkPeerTest, LocationPathCanLeaveOutThePrinter) {
  NetworkPeerOptions options;
  options.locationPath = "/description/device.xml";
  StartPeer(options);
  const std::optional<std::string> answer = Search();
  ASSERT_TRUE(answer);
  EXPECT_EQ(HeaderValueExact(*answer, "LOCATION"), Location("/description/device.xml")) << *answer;
}

TEST_F(NetworkPeerTest, AnotherMakerNamesTheDescription) {
  NetworkPeerOptions options;
  options.maker = "Ostrava Labels";
  StartPeer(options);
  const std::optional<std::string> description = FetchDescription();
  ASSERT_TRUE(description);
  EXPECT_EQ(FriendlyName(*description), "Ostrava Labels RZ T300") << *description;
}

TEST_F(NetworkPeerTest, SlowDescriptionStillComes) {
  NetworkPeerOptions options;
  options.descriptionDelayMs = 300;
  StartPeer(options);
  const std::optional<std::string> description = FetchDescription();
  ASSERT_TRUE(description);
  // A 300 ms delay still falls inside the kSoonMs bound of the fetch.
  EXPECT_EQ(FriendlyName(*description), "Veltrane RZ T300") << *description;
}

TEST_F(NetworkPeerTest, ClosedDescriptionGivesNothing) {
  NetworkPeerOptions options;
  options.closeDescription = true;
  StartPeer(options);
  const std::optional<std::string> description = FetchDescription();
  // The connection closes without a byte: HttpExchange yields an empty string rather than nothing.
  // The peer counts a dropped connection but no served description.
  ASSERT_TRUE(description);
  EXPECT_EQ(*description, "");
  EXPECT_EQ(peer_->counters().connectionsDropped, 1u);
  EXPECT_EQ(peer_->counters().descriptionsServed, 0u);
}

TEST_F(NetworkPeerTest, RepeatSendsEveryAnswerThatManyTimes) {
  NetworkPeerOptions options;
  options.repeat = 3;
  StartPeer(options);
  ASSERT_TRUE(search_.Send(address_, kSearchPort, kDiscoverySearch));
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> answer = search_.Receive(kSoonMs);
    ASSERT_TRUE(answer) << "answer " << i;
    EXPECT_EQ(HeaderValueExact(*answer, "LOCATION"), Location("/Printer.xml"));
  }
  // A second search gets the next three: none of the first search's were left over.
  ASSERT_TRUE(search_.Send(address_, kSearchPort, kDiscoverySearch));
  // Repeated answers are counted once per search, so two searches make searchesAnswered 2 although
  // six answers arrived.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(search_.Receive(kSoonMs)) << "second search, answer " << i;
  EXPECT_TRUE(WaitForCondition([&] { return peer_->counters().searchesAnswered == 2; }));
}

TEST_F(NetworkPeerTest, BadDatagramsAreIgnoredAndSearchesStillAnswered) {
  StartPeer({});
  // An oversized datagram, a search padded with 4096 spaces, a search for another target, four
  // zero bytes, and a search whose head never ends with a blank line.
  const std::vector<std::string> datagrams = {
      std::string(9000, 'M'),
      kDiscoverySearch + std::string(4096, ' '),
      "M-SEARCH * HTTP/1.1\r\nMAN: \"ssdp:discover\"\r\nST: upnp:rootdevice\r\n\r\n",
      std::string("\0\0\0\0", 4),
      "M-SEARCH * HTTP/1.1\r\nMAN: \"ssdp:discover\"\r\nST: ssdp:all",
  };
  std::uint32_t ignored = 0;
  for (const std::string& datagram : datagrams) {
    ASSERT_TRUE(search_.Send(address_, kSearchPort, datagram));
    ++ignored;
    // Each datagram must raise datagramsIgnored by exactly one before the next is sent, so a
    // datagram that was answered or went uncounted stops the test here.
    ASSERT_TRUE(WaitForCondition([&] { return peer_->counters().datagramsIgnored == ignored; })) << "datagram " << ignored;
  }
  // Answers come back in order on loopback: the first one is the search's, so none came before.
  const std::optional<std::string> answer = Search();
  ASSERT_TRUE(answer);
  EXPECT_EQ(HeaderValueExact(*answer, "LOCATION"), Location("/Printer.xml")) << *answer;
  EXPECT_TRUE(WaitForCondition([&] { return peer_->counters().searchesAnswered == 1; }));
}

struct BadRequest {
  const char* what;
  std::string request;
  const char* statusLine;
};

TEST_F(NetworkPeerTest, BadRequestsAreRefusedAndTheDescriptionStillServed) {
  StartPeer({});
  // The head grows by 14-byte header lines until it is at least three times
  // kDescriptionHeadCapacity.
  std::string flood = "GET /Printer.xml HTTP/1.1\r\n";
  while (flood.size() < 3 * kDescriptionHeadCapacity) flood += "X-Flood: yes\r\n";
  // Malformed heads, including the oversized one, get 400 and an unknown path gets 404; each
  // counts as one refused request.
  const std::vector<BadRequest> requests = {
      {"no path", "GET HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"garbage", std::string("\x16\x03\x01\x00\xFF\r\n\r\n", 9), "HTTP/1.1 400 Bad Request"},
      {"header flood", flood, "HTTP/1.1 400 Bad Request"},
      {"another path", "GET /other.xml HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
  };
  for (const BadRequest& bad : requests) {
    const std::optional<std::string> reply = Fetch(bad.request);
    ASSERT_TRUE(reply) << bad.what;
    EXPECT_EQ(StatusLine(*reply), bad.statusLine) << bad.what;
  }
  EXPECT_EQ(peer_->counters().requestsRefused, requests.size());
  const std::optional<std::string> description = FetchDescription();
  ASSERT_TRUE(description);
  EXPECT_EQ(FriendlyName(*description), "Veltrane RZ T300");
}

TEST_F(NetworkPeerTest, StalledRequestIsDroppedAndTheDescriptionStillServed) {
  NetworkPeerOptions options;
  options.ioTimeoutMs = 100;
  StartPeer(options);
  // The head never ends: the peer gives up on it and closes without an answer.
  const std::optional<std::string> reply = Fetch("GET /Printer.xml HTTP/1.1\r\nHOST: x");
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "");
  EXPECT_EQ(peer_->counters().connectionsDropped, 1u);
  const std::optional<std::string> description = FetchDescription();
  ASSERT_TRUE(description);
  EXPECT_EQ(FriendlyName(*description), "Veltrane RZ T300");
}

struct BadOptions {
  const char* what;
  NetworkPeerOptions options;
};

TEST(NetworkPeerOptionsCheck, BadOptionsAreRefused) {
  auto with = [](auto change) {
    NetworkPeerOptions options;
    options.address = "127.0.0.9";
    change(options);
    return options;
  };
  // The address must be loopback and not broadcast, the header exactly LOCATION in some case, the
  // path must start with a slash and have no blanks, and the maker must be non-empty without line
  // ends.
  const std::vector<BadOptions> cases = {
      {"non-loopback address", with([](NetworkPeerOptions& o) { o.address = "192.168.1.5"; })},
      {"broadcast address", with([](NetworkPeerOptions& o) { o.address = "255.255.255.255"; })},
      {"header not LOCATION", with([](NetworkPeerOptions& o) { o.locationHeader = "Place"; })},
      {"path without slash", with([](NetworkPeerOptions& o) { o.locationPath = "Printer.xml"; })},
      {"path with a blank", with([](NetworkPeerOptions& o) { o.locationPath = "/a b"; })},
      {"empty maker", with([](NetworkPeerOptions& o) { o.maker = ""; })},
      {"maker with a line end", with([](NetworkPeerOptions& o) { o.maker = "A\r\nB"; })},
      {"no answers", with([](NetworkPeerOptions& o) { o.repeat = 0; })},
      {"too many answers", with([](NetworkPeerOptions& o) { o.repeat = kMaxAnswerRepeat + 1; })},
      {"negative delay", with([](NetworkPeerOptions& o) { o.descriptionDelayMs = -1; })},
  };
  for (const BadOptions& c : cases) {
    std::string error;
    EXPECT_EQ(NetworkPeer::Start(c.options, &error), nullptr) << c.what;
    EXPECT_NE(error, "") << c.what;
  }
}

}  // namespace
}  // namespace kelo::sim::testing
