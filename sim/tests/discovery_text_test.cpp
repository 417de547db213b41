// The network printer's reading of search datagrams and description requests, and the texts
// it answers with, against messages written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelosim/device_description.h"
#include "kelosim/http_head.h"
#include "kelosim/network_peer.h"
#include "kelosim/ssdp_search.h"

namespace kelo::sim {
namespace {

// The search a discovery client sends, line by line.
const std::string kSearch = "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 5\r\nST: ssdp:all\r\n\r\n";

// One input to SsdpIsDiscoverySearch: a label printed on failure, the datagram bytes, and whether
// an answer is expected.
struct DatagramCase {
  const char* what;
  std::string datagram;
  bool answered;
};

// Lower-case header names with blanks around the values are still accepted, while a changed
// target, an unquoted MAN, another start line or a missing final empty line are refused.
TEST(SsdpSearch, OnlyTheDiscoverySearchForAllDevicesIsAnswered) {
  const std::vector<DatagramCase> cases = {
      {"the client's search", kSearch, true},
      {"header names in lower case, blanks around values",
       "M-SEARCH * HTTP/1.1\r\nhost: 239.255.255.250:1900\r\nman:   \"ssdp:discover\"  \r\nmx: 5\r\nst:ssdp:all\r\n\r\n", true},
      {"another search target",
       "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 5\r\nST: upnp:rootdevice\r\n\r\n", false},
      {"MAN without its quotes", "M-SEARCH * HTTP/1.1\r\nMAN: ssdp:discover\r\nST: ssdp:all\r\n\r\n", false},
      {"no MAN", "M-SEARCH * HTTP/1.1\r\nST: ssdp:all\r\n\r\n", false},
      {"a notification", "NOTIFY * HTTP/1.1\r\nMAN: \"ssdp:discover\"\r\nST: ssdp:all\r\n\r\n", false},
      {"an answer", "HTTP/1.1 200 OK\r\nMAN: \"ssdp:discover\"\r\nST: ssdp:all\r\n\r\n", false},
      {"no empty line at the end", "M-SEARCH * HTTP/1.1\r\nMAN: \"ssdp:discover\"\r\nST: ssdp:all\r\n", false},
      {"a header line without a colon", "M-SEARCH * HTTP/1.1\r\nMAN \"ssdp:discover\"\r\nST: ssdp:all\r\n\r\n", false},
      {"a NUL inside a header", std::string("M-SEARCH * HTTP/1.1\r\nMAN: \"ssdp:discover\"\r\nST: ssdp:all\0x\r\n\r\n", 61), false},
      {"empty", "", false},
      {"over-long", kSearch + std::string(4096, 'x'), false},
      {"binary", std::string("\xA5\xA5\xA5\xA5\x00\x01\n\n", 8), false},
  };
  // `what` is streamed into the failure message so a failing case can be told apart.
  for (const DatagramCase& c : cases) EXPECT_EQ(SsdpIsDiscoverySearch(c.datagram), c.answered) << c.what;
}

TEST(SsdpSearch, AnswerIsA200WithTheLocationHeaderAsWritten) {
  // The fields are, in order, the location header's name, its value and the device UUID.
  const std::string answer = SsdpAnswer({"Location", "http://127.0.0.5:8080/Printer.xml", "uuid:1"});
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
  EXPECT_NE(answer.find("\r\nLocation: http://127.0.0.5:8080/Printer.xml\r\n"), std::string::npos) << answer;
  // No upper-case LOCATION may appear, which shows the header name is written exactly as passed.
  EXPECT_EQ(answer.find("LOCATION"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\r\nUSN: uuid:1::upnp:rootdevice\r\n"), std::string::npos) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\n")) << answer;
}

struct RequestCase {
  const char* what;
  std::string head;
  const char* statusLine;
};

TEST(DescriptionAnswer, StatusFollowsTheRequest) {
  const std::vector<RequestCase> cases = {
      {"the client's request",
       "GET /Printer.xml HTTP/1.1\r\nHOST: 127.0.0.5:8080\r\nDATE: Thu, 01 Jan 1970 07:19:02 GMT\r\nCONNECTION: close\r\n"
       "USER-AGENT: Linux/3.14.79+, UPnP/1.0, Portable SDK for UPnP devices/1.8.4\r\n\r\n",
       "HTTP/1.1 200 OK"},
      {"HTTP/1.0 without headers", "GET /Printer.xml HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK"},
      {"another path", "GET /index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"a query", "GET /Printer.xml?x=1 HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
      {"another method", "POST /Printer.xml HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"no path", "GET HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"only a method", "GET\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"double blank", "GET  /Printer.xml HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"another protocol", "GET /Printer.xml SPDY/3\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"a header without a colon", "GET /Printer.xml HTTP/1.1\r\nHOST\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"garbage", std::string("\x16\x03\x01\x02\x00\x01\r\n\r\n", 10), "HTTP/1.1 400 Bad Request"},
  };
  for (const RequestCase& c : cases) {
    // Empty fields are enough here, because only the status line is compared.
    const std::string answer = DescriptionAnswer(c.head, {});
    // The status line is the text up to the first CRLF.
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.statusLine) << c.what;
  }
}

TEST(DescriptionAnswer, HeaderFloodIsRefused) {
  std::string head = "GET /Printer.xml HTTP/1.1\r\n";
  // The loop runs from 0 to kHttpHeadMaxFields inclusive, so it adds one field more than the
  // limit.
  for (std::size_t i = 0; i <= kHttpHeadMaxFields; ++i) head += "X-" + std::to_string(i) + ": y\r\n";
  head += "\r\n";
  const std::string answer = DescriptionAnswer(head, {});
  EXPECT_EQ(answer.substr(0, answer.find("\r\n")), "HTTP/1.1 400 Bad Request");
}

TEST(DescriptionAnswer, BodyIsTheDescriptionWithItsLength) {
  const std::string answer = DescriptionAnswer("GET /Printer.xml HTTP/1.1\r\n\r\n", {"Veltrane", "RZ T300", "uuid:2"});
  // The body starts after the first empty line. CONTENT-LENGTH must equal its byte count.
  const std::size_t bodyStart = answer.find("\r\n\r\n") + 4;
  const std::string body = answer.substr(bodyStart);
  EXPECT_NE(answer.find("\r\nCONTENT-LENGTH: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << answer;
  // The friendly name joins the first two fields with a blank.
  EXPECT_NE(body.find("<friendlyName>Veltrane RZ T300</friendlyName>"), std::string::npos) << body;
  EXPECT_NE(body.find("<UDN>uuid:2</UDN>"), std::string::npos) << body;
}

TEST(DeviceDescription, MarkupInTheMakersNameIsEscaped) {
  const std::string xml = DeviceDescriptionXml({"A<b>&c", "M", "uuid:3"});
  // Each of <, > and & in a name must appear escaped in the XML.
  EXPECT_NE(xml.find("<friendlyName>A&lt;b&gt;&amp;c M</friendlyName>"), std::string::npos) << xml;
}

TEST(HttpHead, EndIsFoundOnlyAfterTheEmptyLine) {
  EXPECT_EQ(HttpHeadEnd("GET / HTTP/1.1\r\nA: b\r\n"), std::string_view::npos);
  // The result is the offset just past the empty line: 16 bytes for "GET / HTTP/1.1\r\n", 6 for
  // "A: b\r\n" and 2 for the final CRLF give 24.
  EXPECT_EQ(HttpHeadEnd("GET / HTTP/1.1\r\nA: b\r\n\r\nbody"), 24u);
  // Bare LF line ends count too: 14 + 1 + 1 = 16.
  EXPECT_EQ(HttpHeadEnd("GET / HTTP/1.1\n\n"), 16u);
}

struct AddressCase {
  const char* text;
  std::optional<std::uint32_t> address;
};

TEST(LoopbackAddress, OnlyDottedLoopbackHostsAreTaken) {
  const std::vector<AddressCase> cases = {
      {"127.0.0.5", 0x7F000005},      {"127.0.0.1", 0x7F000001},         {"127.1.2.254", 0x7F0102FE},   {"127.255.255.254", 0x7FFFFFFE},
      {"127.0.0.0", std::nullopt},    {"127.255.255.255", std::nullopt}, {"10.0.0.5", std::nullopt},    {"255.255.255.255", std::nullopt},
      {"0.0.0.0", std::nullopt},      {"127.0.0", std::nullopt},         {"127.0.0.5.1", std::nullopt}, {"127.0.0.256", std::nullopt},
      {"127.0.0.0005", std::nullopt}, {"127.0.0.5 ", std::nullopt},      {"localhost", std::nullopt},   {"", std::nullopt},
      {"127..0.5", std::nullopt},     {"-127.0.0.5", std::nullopt},
  };
  for (const AddressCase& c : cases) EXPECT_EQ(LoopbackAddressParse(c.text), c.address) << c.text;
}

}  // namespace
}  // namespace kelo::sim
