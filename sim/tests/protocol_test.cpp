// Every command over the device socket: the answer's framing and the status record's values,
// and what each command does to the printer over (manual) time.
#include <gtest/gtest.h>

#include <chrono>

#include "sim_fixture.h"

namespace kelo::sim::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// printStatus values in the status record; an error shows as 0.
constexpr std::uint32_t kIdle = 4, kBusy = 2, kChecking = 8, kError = 0;
constexpr std::uint32_t kMiB = 1 << 20;

class Protocol : public SimTest {
 protected:
  // Sends `cmd` and checks the answer's framing; returns its status record.
  PrinterStatusRecord Command(HostClient& host, Command cmd, std::span<const std::uint8_t> payload = {}) {
    // Exchange sends one request and reads its answer; without an answer the expectation fails and
    // a default record is returned.
    std::optional<PacketBytes> answer = host.Exchange(cmd, payload);
    EXPECT_TRUE(answer) << "no answer to command " << static_cast<std::uint32_t>(cmd);
    if (!answer) return {};
    // The answer's 16-byte head holds two magic words, the echoed command code and pLen, which
    // counts the head plus the 32-byte status record that follows at offset 16.
    PacketHead head = PacketHeadDecode(answer->data());
    EXPECT_EQ(head.magic1, 0xA5A5A5A5u);
    EXPECT_EQ(head.magic2, 0x5A5A5A5Au);
    EXPECT_EQ(head.cmd, static_cast<std::uint32_t>(cmd));
    EXPECT_EQ(head.pLen, 16u + 32u);
    return StatusRecordDecode(answer->data() + 16);
  }
  // The status request carries the argument 256.
  PrinterStatusRecord Status(HostClient& host) { return Command(host, Command::kGetPrnStatus, U32Payload(256)); }
};

// Each of eight commands, sent on one connection, gets an answer carrying its own code; no page is
// sent, so queueCount stays 0, and kChangeCartridge with 7 is one of the arguments that changes
// nothing.
TEST_F(Protocol, EveryAnsweredCommandEchoesItsCodeWithAStatusRecord) {
  HostClient host = Connect();
  ASSERT_TRUE(host.connected());
  struct Case {
    sim::Command cmd;
    std::vector<std::uint8_t> payload;
  };
  // clang-format off
  const Case cases[] = {
      {Command::kGetPrnStatus, U32Payload(256)}, {Command::kPrnHeadClening, U32Payload(0)},
      {Command::kChangeCartridge, U32Payload(7)}, {Command::kCheckStatus, {}},
      {Command::kEjectPaper, {}},                 {Command::kFwUpdate, {}},
      {Command::kStartDocument, {}},              {Command::kEndDocument, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    PrinterStatusRecord record = Command(host, c.cmd, c.payload);
    EXPECT_EQ(record.reserved, 0u);
    EXPECT_EQ(record.queueCount, 0u);
  }
}

TEST_F(Protocol, AFreshPrinterIsIdleWithFullInkAndAllItsMemory) {
  HostClient host = Connect();
  PrinterStatusRecord record = Status(host);
  EXPECT_EQ(record.printStatus, kIdle);
  EXPECT_EQ(record.queueCount, 0u);
  EXPECT_EQ(record.paperStatus, 0u);
  EXPECT_EQ(record.inkRemaining, 100u);
  EXPECT_EQ(record.magentaLevel, 100u);
  EXPECT_EQ(record.yellowLevel, 100u);
  // A fresh printer has TestConfig's 1 MiB of memory free.
  EXPECT_EQ(record.freeMemory, 1u * kMiB);
}

TEST_F(Protocol, StatusArgumentIsRemembered) {
  HostClient host = Connect();
  Command(host, Command::kGetPrnStatus, U32Payload(0x3F));
  // The argument 0x3F is reported in decimal, as 63.
  EXPECT_EQ(ControlStatus()["last_status_argument"], "63");
}

TEST_F(Protocol, HeadCleaningKeepsItBusyThenUsesOnePercentOfInk) {
  HostClient host = Connect();
  // The answer already shows the cleaning as busy, with no ink used yet.
  PrinterStatusRecord record = Command(host, Command::kPrnHeadClening, U32Payload(0));
  EXPECT_EQ(record.printStatus, kBusy);
  EXPECT_EQ(record.inkRemaining, 100u);
  // Cleaning lasts 8 s: 1 ms before that it is still busy, and the one percent of ink is taken
  // only when it ends.
  Advance(seconds(8) - milliseconds(1));
  EXPECT_EQ(Status(host).printStatus, kBusy);
  Advance(milliseconds(1));
  record = Status(host);
  EXPECT_EQ(record.printStatus, kIdle);
  EXPECT_EQ(record.inkRemaining, 99u);
}

TEST_F(Protocol, CartridgeOffMeansNoInkUntilANewOneIsOnAndChecked) {
  HostClient host = Connect();
  ControlOk("set ink 40");
  // Argument 1 takes the cartridge out: error with paperStatus 6, and the control status says out.
  PrinterStatusRecord record = Command(host, Command::kChangeCartridge, U32Payload(1));
  EXPECT_EQ(record.printStatus, kError);
  EXPECT_EQ(record.paperStatus, 6u);
  EXPECT_EQ(ControlStatus()["cartridge"], "out");

  // Argument 0 after that puts a new cartridge in: ink is back at 100 rather than 40, and the
  // printer checks for 3 s before it is idle.
  record = Command(host, Command::kChangeCartridge, U32Payload(0));
  EXPECT_EQ(record.printStatus, kChecking);
  EXPECT_EQ(record.paperStatus, 0u);
  EXPECT_EQ(record.inkRemaining, 100u);
  Advance(seconds(3));
  EXPECT_EQ(Status(host).printStatus, kIdle);
}

TEST_F(Protocol, CartridgeOnWithoutOffAndOtherArgumentsChangeNothing) {
  HostClient host = Connect();
  ControlOk("set ink 40");
  // With no cartridge taken out, 0 does nothing, and neither do 2 or the largest value: ink stays
  // at the 40 set.
  for (std::uint32_t argument : {0u, 2u, 0xFFFFFFFFu}) {
    PrinterStatusRecord record = Command(host, Command::kChangeCartridge, U32Payload(argument));
    EXPECT_EQ(record.printStatus, kIdle) << argument;
    EXPECT_EQ(record.inkRemaining, 40u) << argument;
  }
}

TEST_F(Protocol, StatusCheckAndFirmwareUpdateCheckForTheirTime) {
  HostClient host = Connect();
  EXPECT_EQ(Command(host, Command::kCheckStatus).printStatus, kChecking);
  // A status check takes 5 s and a firmware update 30 s; each is still checking 1 ms before its
  // time is up.
  Advance(seconds(5) - milliseconds(1));
  EXPECT_EQ(Status(host).printStatus, kChecking);
  Advance(milliseconds(1));
  EXPECT_EQ(Status(host).printStatus, kIdle);

  EXPECT_EQ(Command(host, Command::kFwUpdate).printStatus, kChecking);
  Advance(seconds(30) - milliseconds(1));
  EXPECT_EQ(Status(host).printStatus, kChecking);
  Advance(milliseconds(1));
  EXPECT_EQ(Status(host).printStatus, kIdle);
}

TEST_F(Protocol, EjectFeedsThirtyMillimetresOfRoll) {
  HostClient host = Connect();
  EXPECT_EQ(Command(host, Command::kEjectPaper).printStatus, kBusy);
  // The roll starts at 50000 mm and is 30 shorter as soon as the command is answered, while the
  // printer stays busy for 1 s.
  EXPECT_EQ(ControlStatus()["roll_mm"], "49970");
  Advance(seconds(1));
  EXPECT_EQ(Status(host).printStatus, kIdle);
}

TEST_F(Protocol, MaintenanceQueuesInTheOrderAsked) {
  HostClient host = Connect();
  Command(host, Command::kPrnHeadClening, U32Payload(0));
  // The check is queued behind the 8 s cleaning, so the answer still shows busy; after 8 s the
  // check runs for its 5 s.
  EXPECT_EQ(Command(host, Command::kCheckStatus).printStatus, kBusy);  // cleaning comes first
  Advance(seconds(8));
  EXPECT_EQ(Status(host).printStatus, kChecking);
  Advance(seconds(5));
  EXPECT_EQ(Status(host).printStatus, kIdle);
}

TEST_F(Protocol, MechanicalMaintenanceIsRefusedInError) {
  HostClient host = Connect();
  // An open cover puts the printer in error.
  ControlOk("set cover open");
  EXPECT_EQ(Command(host, Command::kPrnHeadClening, U32Payload(0)).printStatus, kError);
  EXPECT_EQ(Command(host, Command::kEjectPaper).printStatus, kError);
  ControlOk("set cover closed");
  // After closing, the printer is idle with no ink used and no roll fed, so neither refused
  // command had any effect.
  PrinterStatusRecord record = Status(host);
  EXPECT_EQ(record.printStatus, kIdle);
  EXPECT_EQ(record.inkRemaining, 100u);
  EXPECT_EQ(ControlStatus()["roll_mm"], "50000");
}

TEST_F(Protocol, StartDocumentIsRefusedWithPrintStatusZeroWhileInError) {
  HostClient host = Connect();
  // Outside error a document starts and ends normally.
  EXPECT_EQ(Command(host, Command::kStartDocument).printStatus, kIdle);
  EXPECT_EQ(Command(host, Command::kEndDocument).printStatus, kIdle);
  ControlOk("set jam on");
  PrinterStatusRecord refused = Command(host, Command::kStartDocument);
  EXPECT_EQ(refused.printStatus, kError);
  // The jam shows as paperStatus 4, and only the one accepted start is counted in documents.
  EXPECT_EQ(refused.paperStatus, 4u);
  EXPECT_EQ(ControlStatus()["documents"], "1");
}

}  // namespace
}  // namespace kelo::sim::testing
