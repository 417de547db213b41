// `kelo sim --network ADDRESS` as a test of discovery runs it: the network printer answers the
// search and serves its description, told how to misbehave by its options, and refuses an
// address that is not loopback and options that do not go with it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "discovery_client.h"
#include "host_client.h"
#include "kelo_process.h"
#include "kelo_test_support.h"

namespace kelo::sim::testing {
namespace {

using kelo::testing::KeloResult;

// Runs `kelo sim --quiet --network ADDRESS` as a background process, searches for it over UDP
// until it answers, and then fetches its description over HTTP to check what the options changed.
// StartPeer sets address_ and pid_, so it must run before any search. TearDown stops only a
// process StartPeer actually spawned. Refused options are checked as separate synchronous runs
// through Kelo, on their exit code and exact stderr text.
constexpr std::uint16_t kDefaultHttpPort = 8080;
constexpr int kUsageExit = 2;

class SimNetwork : public kelo::testing::MachineTest {
 protected:
  void TearDown() override {
    // pid_ stays -1 when StartPeer was never called, so tests that only run synchronous refusals
    // stop nothing.
    if (pid_ > 0) {
      EXPECT_EQ(kelo::testing::KeloStop(pid_), 0);
    }
    MachineTest::TearDown();
  }

  void StartPeer(std::vector<std::string> options) {
    address_ = PrinterAddressOfMachine();
    // The fixed arguments go first, so a test's own options follow ADDRESS: {"--repeat", "2"} runs
    // `sim --quiet --network ADDRESS --repeat 2`.
    options.insert(options.begin(), {"sim", "--quiet", "--network", address_});
    pid_ = kelo::testing::KeloSpawn(KELO_PROGRAM, options);
    ASSERT_GT(pid_, 0);
  }

  // Searches until the started program answers; its first answer.
  std::optional<std::string> SearchUntilAnswered() {
    std::optional<std::string> answer;
    // The spawned program may not be listening yet, so a failed send or a receive that hears
    // nothing within kQuietMs counts as "not yet" and the search is sent again. If it never
    // answers, answer is left empty.
    kelo::testing::WaitForCondition([&] {
      if (!search_.Send(address_, kSearchPort, kDiscoverySearch)) return false;
      answer = search_.Receive(kQuietMs);
      return answer.has_value();
    });
    return answer;
  }

  KeloResult Kelo(const std::vector<std::string>& args) { return kelo::testing::KeloRun(KELO_PROGRAM, args, root()); }

  std::string address_;
  pid_t pid_ = -1;
  // One socket is kept across calls, so a later Receive can pick up a repeated answer to the same
  // search.
  SearchSocket search_;
};

TEST_F(SimNetwork, AnswersTheSearchAndServesItsDescriptionOnTheDefaultPort) {
  StartPeer({});
  const std::optional<std::string> answer = SearchUntilAnswered();
  ASSERT_TRUE(answer);
  // The status line is everything before the first CRLF of the answer.
  EXPECT_EQ(answer->substr(0, answer->find("\r\n")), "HTTP/1.1 200 OK");
  EXPECT_EQ(HeaderValueExact(*answer, "LOCATION"), "http://" + address_ + ":8080/Printer.xml") << *answer;
  const std::optional<std::string> description = HttpExchange(address_, kDefaultHttpPort, DescriptionRequest(address_, "8080"), kSoonMs);
  ASSERT_TRUE(description);
  EXPECT_NE(description->find("<friendlyName>Veltrane "), std::string::npos) << *description;
}

TEST_F(SimNetwork, OptionsReachThePrinter) {
  StartPeer(
      {"--http-port", "18080", "--location-header-case", "Location", "--location-path", "/dev.xml", "--maker", "Ostrava", "--repeat", "2"});
  const std::optional<std::string> answer = SearchUntilAnswered();
  ASSERT_TRUE(answer);
  EXPECT_EQ(HeaderValueExact(*answer, "Location"), "http://" + address_ + ":18080/dev.xml") << *answer;
  // With `--repeat 2`, a second answer to the one search arrives on the same socket shortly after
  // the first.
  EXPECT_TRUE(search_.Receive(kSoonMs)) << "the repeated answer";
  const std::optional<std::string> description = HttpExchange(address_, 18080, DescriptionRequest(address_, "18080"), kSoonMs);
  ASSERT_TRUE(description);
  EXPECT_NE(description->find("<friendlyName>Ostrava "), std::string::npos) << *description;
}

TEST_F(SimNetwork, CloseDescriptionAnswersNothing) {
  StartPeer({"--close-description", "--description-delay", "50"});
  ASSERT_TRUE(SearchUntilAnswered());
  // Comparing with "" requires an exchange that completed with an empty reply, not an absent
  // result.
  EXPECT_EQ(HttpExchange(address_, kDefaultHttpPort, DescriptionRequest(address_, "8080"), kSoonMs), "");
}

struct Refusal {
  // Passed to the program exactly as listed.
  std::vector<std::string> args;
  // The whole expected stderr, including the trailing help pointer and newline.
  std::string error;
};

TEST_F(SimNetwork, BadAddressesAndOptionsAreUsageErrors) {
  // Every refusal ends with this pointer to the help text.
  const std::string help = "; see 'kelo sim --help'\n";
  const std::vector<Refusal> cases = {
      {{"sim", "--network", "10.0.0.5"}, "kelo sim: --network must be a loopback address 127.x.y.z, not '10.0.0.5'" + help},
      {{"sim", "--network", "255.255.255.255"}, "kelo sim: --network must be a loopback address 127.x.y.z, not '255.255.255.255'" + help},
      {{"sim", "--network", "localhost"}, "kelo sim: --network must be a loopback address 127.x.y.z, not 'localhost'" + help},
      {{"sim", "--network", "127.0.0.5", "--out", "pages"}, "kelo sim: --out does not go with --network" + help},
      {{"sim", "--network", "127.0.0.5", "--repeat", "0"}, "kelo sim: --repeat must be 1 to 100" + help},
      {{"sim", "--network", "127.0.0.5", "--http-port", "70000"}, "kelo sim: --http-port must be 1 to 65535" + help},
      {{"sim", "--out", "pages", "--port", "3", "--maker", "X"}, "kelo sim: --maker goes only with --network ADDRESS" + help},
  };
  for (const Refusal& c : cases) {
    const KeloResult result = Kelo(c.args);
    EXPECT_EQ(result.exitCode, kUsageExit) << c.error;
    // The stderr text must match exactly, not just contain the message.
    EXPECT_EQ(result.err, c.error);
  }
}

}  // namespace
}  // namespace kelo::sim::testing
