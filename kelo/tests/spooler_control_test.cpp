// `kelo spooler start`, `status` and `stop` as a user runs them, their output read through
// pipes to its end: the service they leave running keeps none of those pipes open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "win32.h"

namespace {

using kelo::testing::KeloResult;
using kelo::testing::ReadHostFile;
using kelo::testing::WaitForCondition;

class SpoolerControl : public kelo::testing::MachineTest {
 protected:
  // The service is stopped whatever the test did.
  void TearDown() override {
    const KeloResult stopped = Kelo({"spooler", "stop"});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    if (foreground_ > 0) kelo::testing::KeloStop(foreground_, SIGKILL);
    MachineTest::TearDown();
  }

  KeloResult Kelo(const std::vector<std::string>& args) { return kelo::testing::KeloRunPiped(KELO_PROGRAM, args, root()); }

  void ExpectSaid(const std::vector<std::string>& args, const std::string& out) {
    const KeloResult result = Kelo(args);
    EXPECT_EQ(result.exitCode, 0) << args.back() << ": " << result.err;
    EXPECT_EQ(result.out, out) << args.back();
  }

  pid_t foreground_ = -1;
};

TEST_F(SpoolerControl, StartStatusAndStopDriveTheBackgroundService) {
  ExpectSaid({"spooler", "status"}, "stopped\n");
  ExpectSaid({"spooler", "start"}, "kelo spooler: running\n");
  ExpectSaid({"spooler", "status"}, "running\n");
  EXPECT_TRUE(KeloSpoolerServiceRunning());
  ExpectSaid({"spooler", "start"}, "kelo spooler: already running\n");

  // The foreground service refuses to run beside it.
  const KeloResult second = Kelo({"spooler"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.err, "kelo spooler: a spooler service already runs on this machine\n");

  ExpectSaid({"spooler", "stop"}, "kelo spooler: stopped\n");
  EXPECT_FALSE(KeloSpoolerServiceRunning());
  ExpectSaid({"spooler", "status"}, "stopped\n");
  ExpectSaid({"spooler", "stop"}, "kelo spooler: not running\n");

  // What the background service said went to its log.
  const std::string log = ReadHostFile(root() + "/services/spooler.log");
  EXPECT_NE(log.find("spoolsv: running for " + root() + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("spoolsv: Terminated, stopping\n"), std::string::npos) << log;
}

TEST_F(SpoolerControl, StopEndsAServiceRunningInTheForeground) {
  const std::string err = root() + "/foreground.err";
  foreground_ = kelo::testing::KeloSpawn(KELO_PROGRAM, {"spooler"}, "", err, root());
  ASSERT_GT(foreground_, 0);
  ASSERT_TRUE(WaitForCondition([&] { return Kelo({"spooler", "status"}).out == "running\n"; }));
  ExpectSaid({"spooler", "stop"}, "kelo spooler: stopped\n");
  EXPECT_EQ(kelo::testing::KeloFinish(foreground_), 0);
  foreground_ = -1;
  EXPECT_EQ(ReadHostFile(err), "kelo spooler: running for " + root() + "\nkelo spooler: Terminated, stopping\n");
}

}  // namespace
