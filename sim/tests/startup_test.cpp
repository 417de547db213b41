// Starting a virtual printer: what it refuses, and which socket files it replaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "sim_fixture.h"

namespace kelo::sim::testing {
namespace {

// Starts printers by hand rather than through SimTest, so each test can change the options before
// VirtualPrinter::Start and read the error text it gives back.
class Startup : public kelo::testing::MachineTest {
 protected:
  // Options for a printer in the test's own root, driven by the fixture's manual clock, with every
  // log line dropped.
  VirtualPrinterOptions Options() {
    VirtualPrinterOptions options;
    options.socketPath = root() + "/printer.sock";
    options.outputDir = root() + "/out";
    options.config = TestConfig();
    options.clock = &clock_;
    options.log = [](std::string_view) {};
    return options;
  }
  ManualClock clock_;
};

TEST_F(Startup, RefusesAConfigItCannotRunWith) {
  VirtualPrinterOptions options = Options();
  // A speed of zero pages a minute is refused, and the check below expects no socket file
  // afterwards, so this refusal comes before the socket is bound.
  options.config.pagesPerMinute = 0;
  std::string error;
  EXPECT_FALSE(VirtualPrinter::Start(options, &error));
  EXPECT_NE(error.find("speed"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(options.socketPath));
}

TEST_F(Startup, RefusesAnOutputFolderThatIsAFile) {
  VirtualPrinterOptions options = Options();
  // A plain file now sits where the output folder would be created.
  std::ofstream(options.outputDir) << "in the way";
  std::string error;
  EXPECT_FALSE(VirtualPrinter::Start(options, &error));
  EXPECT_NE(error.find("output folder"), std::string::npos) << error;
}

TEST_F(Startup, RefusesASocketPathTooLongForTheSystem) {
  VirtualPrinterOptions options = Options();
  // The 120-character name plus the root's path does not fit the fixed-size sun_path array of
  // sockaddr_un.
  options.socketPath = root() + "/" + std::string(120, 's');
  std::string error;
  EXPECT_FALSE(VirtualPrinter::Start(options, &error));
  EXPECT_NE(error.find("socket path"), std::string::npos) << error;
}

TEST_F(Startup, ReplacesTheSocketFileOfAPrinterThatIsGone) {
  VirtualPrinterOptions options = Options();
  // Binds a socket and closes it, so only its file remains and a connection to it is refused;
  // Start must tell this apart from a live printer.
  int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", options.socketPath.c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(stale);  // the file stays, with nobody behind it
  std::string error;
  std::unique_ptr<VirtualPrinter> printer = VirtualPrinter::Start(options, &error);
  ASSERT_TRUE(printer) << error;
  // A status reply proves that the new printer listens on the replaced file.
  HostClient host(options.socketPath);
  EXPECT_TRUE(host.Status());
}

TEST_F(Startup, LeavesALivePrinterAndOtherFilesAlone) {
  VirtualPrinterOptions options = Options();
  std::string error;
  std::unique_ptr<VirtualPrinter> first = VirtualPrinter::Start(options, &error);
  ASSERT_TRUE(first) << error;
  // Same socket path with a different output folder, so only the live socket can cause the
  // refusal.
  VirtualPrinterOptions second = options;
  second.outputDir = root() + "/out2";
  EXPECT_FALSE(VirtualPrinter::Start(second, &error));
  EXPECT_NE(error.find("already listening"), std::string::npos) << error;
  HostClient host(options.socketPath);
  EXPECT_TRUE(host.Status());

  // A regular file at the socket path must be refused and kept byte for byte, not unlinked.
  second.socketPath = root() + "/notes.txt";
  std::ofstream(second.socketPath) << "keep me";
  EXPECT_FALSE(VirtualPrinter::Start(second, &error));
  EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
  EXPECT_EQ(kelo::testing::ReadHostFile(second.socketPath), "keep me");
}

}  // namespace
}  // namespace kelo::sim::testing
