// Ink, roll and the fault states as the status record shows them.
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "kelosim/supplies.h"
#include "sim_fixture.h"

namespace kelo::sim::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A width x height page whose pixels are all `rgb`, with zero padding.
std::vector<std::uint8_t> SolidPage(std::int32_t width, std::int32_t height, std::array<std::uint8_t, 3> rgb) {
  // The length comes from PageDataLengthFor, so every byte past width * height * 3 stays zero as
  // padding.
  std::vector<std::uint8_t> data(PageDataLengthFor(width, height), 0);
  // Interleaved RGB: index i takes channel i % 3, so a 2 x 1 red page gives 255,0,0,255,0,0.
  for (std::size_t i = 0; i < static_cast<std::size_t>(width * height) * 3; ++i) data[i] = rgb[i % 3];
  return data;
}

TEST(InkUse, FullCoveragePixelsSumOverThePicture) {
  const std::uint8_t black[] = {0, 0, 0, 0, 0, 0};
  // Each black pixel lacks all three primaries and counts one full unit, so two pixels give 2.
  EXPECT_EQ(PictureInkUnits(black, 2), 2u);
  const std::uint8_t white[] = {255, 255, 255, 255, 255, 255};
  EXPECT_EQ(PictureInkUnits(white, 2), 0u);
  // Three yellow pixels each lack one primary of three: one full pixel of ink between them.
  const std::uint8_t yellow[] = {255, 255, 0, 255, 255, 0, 255, 255, 0};
  EXPECT_EQ(PictureInkUnits(yellow, 3), 1u);
  EXPECT_EQ(PictureInkUnits(yellow, 2), 0u);  // 2/3 of a pixel rounds down
}

TEST(RollUse, RowsTurnIntoMicrometresAtTheResolution) {
  // The length is rows * 25400 / resolution micrometres; rounding up only shows when the division
  // leaves a remainder.
  EXPECT_EQ(RowsLengthUm(300, 300), 25400u);
  EXPECT_EQ(RowsLengthUm(1, 300), 85u);  // 84.67 rounded up
  EXPECT_EQ(RowsLengthUm(600, 600), 25400u);
}

class Supplies : public SimTest {
 protected:
  // An ASSERT inside this void helper returns only from the helper, so the calling test carries on
  // after a failed send.
  void PrintPage(HostClient& host, std::int32_t width, std::int32_t height, std::array<std::uint8_t, 3> rgb, std::int32_t copies = 1) {
    ASSERT_TRUE(host.SendPage(PageHeaderMake(width, height, copies), SolidPage(width, height, rgb)));
    ASSERT_TRUE(host.Status());  // the printer has the page before the clock moves
  }
  // A missing reply becomes a default record, so the expectations that follow fail on their values
  // instead of stopping the test.
  PrinterStatusRecord Status(HostClient& host) { return host.Status().value_or(PrinterStatusRecord{}); }
};

TEST_F(Supplies, InkFallsWithPrintedCoverageAndCopies) {
  PrinterConfig config = TestConfig();
  config.inkCapacity = 1000;
  config.cleaningInk = 10;
  StartPrinter(config);
  HostClient host = Connect();
  PrintPage(host, 10, 10, {0, 0, 0});        // 100 units
  PrintPage(host, 10, 10, {255, 255, 255});  // none
  PrintPage(host, 12, 10, {0, 0, 255}, 3);   // 3 x 120 x 2/3 = 240 units
  Advance(seconds(5));
  PrinterStatusRecord record = Status(host);
  EXPECT_EQ(record.queueCount, 0u);
  // 100 + 0 + 240 = 340 of 1000 units used leaves 660, shown as 66 %, and every colour level reads
  // the same value.
  EXPECT_EQ(record.inkRemaining, 66u);
  EXPECT_EQ(record.magentaLevel, 66u);
  EXPECT_EQ(record.yellowLevel, 66u);

  // A head cleaning takes cleaningInk, 10 units: 650 of 1000 leaves 65 %.
  ASSERT_TRUE(host.Exchange(Command::kPrnHeadClening, U32Payload(0)));
  Advance(seconds(8));
  EXPECT_EQ(Status(host).inkRemaining, 65u);
}

TEST_F(Supplies, InkRunningOutStopsPrintingWithNoInk) {
  PrinterConfig config = TestConfig();
  config.inkCapacity = 1000;
  config.cleaningInk = 10;
  StartPrinter(config);
  HostClient host = Connect();
  // Twelve copies at 100 units each need 1200 units, more than the 1000 in the cartridge, so the
  // ink runs out partway through.
  PrintPage(host, 10, 10, {0, 0, 0}, 12);  // 1200 units: more than is left
  PrintPage(host, 4, 4, {0, 0, 0});
  Advance(seconds(12));
  PrinterStatusRecord record = Status(host);
  EXPECT_EQ(record.inkRemaining, 0u);
  // Status 6 with printing stopped is the out-of-ink state, the same code the fault table gives
  // for "set ink 0".
  EXPECT_EQ(record.paperStatus, 6u);
  EXPECT_EQ(record.printStatus, 0u);
  Advance(seconds(10));
  // The second page stays queued for as long as the ink is empty, however far the clock moves.
  EXPECT_EQ(Status(host).queueCount, 1u);

  // A new cartridge, and the page left prints.
  ASSERT_TRUE(host.Exchange(Command::kChangeCartridge, U32Payload(1)));
  ASSERT_TRUE(host.Exchange(Command::kChangeCartridge, U32Payload(0)));
  Advance(seconds(3) + seconds(1));
  record = Status(host);
  EXPECT_EQ(record.queueCount, 0u);
  EXPECT_EQ(record.inkRemaining, 99u);  // a new cartridge less 16 units: 98.4 %, shown rounded up
}

TEST_F(Supplies, TheRollRunsOutAndThePageWaitsForANewOne) {
  PrinterConfig config = TestConfig();
  // 50900 µm: two one-inch pages use 50800, leaving 100 µm, which is too little for a third page.
  config.rollLengthUm = 2 * 25400 + 100;  // two one-inch labels and a bit
  StartPrinter(config);
  HostClient host = Connect();
  for (int i = 0; i < 3; ++i) PrintPage(host, 4, 300, {255, 255, 255});  // 300 rows at 300 dpi: one inch
  Advance(seconds(2));
  PrinterStatusRecord record = Status(host);
  EXPECT_EQ(record.queueCount, 1u);
  // 26 is the roll-empty code, matching "set roll 0" in the fault table.
  EXPECT_EQ(record.paperStatus, 26u);
  EXPECT_EQ(record.printStatus, 0u);
  // 100 µm remain yet roll_mm shows 0, so the millimetre value is rounded down.
  EXPECT_EQ(ControlStatus()["roll_mm"], "0");

  // The waiting page then prints from the new roll, and the 974.6 mm left shows as 974, rounded
  // down as above.
  ControlOk("set roll 1000");
  Advance(seconds(1));
  record = Status(host);
  EXPECT_EQ(record.queueCount, 0u);
  EXPECT_EQ(record.paperStatus, 0u);
  EXPECT_EQ(ControlStatus()["roll_mm"], "974");  // 1000 mm less 25.4
}

TEST_F(Supplies, FaultStatesShowInTheStatusRecord) {
  struct Case {
    std::vector<std::string> settings;
    std::uint32_t printStatus, paperStatus, ink;
  };
  // printStatus 4 means ready and 0 stopped. The pairs show precedence: a jam or load error keeps
  // its own code over a cover or ink fault, an empty ink cartridge beats an empty roll, and an
  // open cover with an ink fault gives 23 rather than either code alone.
  const Case cases[] = {
      {{}, 4, 0, 100},
      {{"set cover open"}, 0, 2, 100},
      {{"set jam on"}, 0, 4, 100},
      {{"set ink-refused on"}, 0, 6, 100},
      {{"set load-error on"}, 0, 12, 100},
      {{"set ink 0"}, 0, 6, 0},
      {{"set ink 9"}, 4, 0, 9},  // low ink is no error
      {{"set roll 0"}, 0, 26, 100},
      {{"set cover open", "set ink 0"}, 0, 23, 0},
      {{"set cover open", "set ink-refused on"}, 0, 23, 100},
      {{"set jam on", "set cover open"}, 0, 4, 100},
      {{"set load-error on", "set ink 0"}, 0, 12, 0},
      {{"set ink 0", "set roll 0"}, 0, 6, 0},
      {{"set cover open", "set cover closed"}, 4, 0, 100},
  };
  for (const Case& c : cases) {
    std::string what;
    // StartPrinter restarts the printer, so no setting from the previous case carries over.
    StartPrinter(TestConfig());
    for (const std::string& setting : c.settings) {
      ControlOk(setting);
      // The settings are collected so that a failing expectation names its case.
      what += setting + "; ";
    }
    HostClient host = Connect();
    PrinterStatusRecord record = Status(host);
    EXPECT_EQ(record.printStatus, c.printStatus) << what;
    EXPECT_EQ(record.paperStatus, c.paperStatus) << what;
    EXPECT_EQ(record.inkRemaining, c.ink) << what;
  }
}

// The page takes one second: a jam 500 ms in stops it, and after the jam clears it needs a full
// second again, so at 999 ms it is still queued and at 1000 ms it is done.
TEST_F(Supplies, AFaultStopsThePageInProgressWhichPrintsAgainInFull) {
  HostClient host = Connect();
  PrintPage(host, 4, 4, {0, 0, 0});
  Advance(milliseconds(500));
  ControlOk("set jam on");
  Advance(seconds(10));
  PrinterStatusRecord record = Status(host);
  EXPECT_EQ(record.printStatus, 0u);
  EXPECT_EQ(record.queueCount, 1u);
  ControlOk("set jam off");
  Advance(seconds(1) - milliseconds(1));
  EXPECT_EQ(Status(host).queueCount, 1u);
  Advance(milliseconds(1));
  EXPECT_EQ(Status(host).queueCount, 0u);
  // The interrupted attempt is not counted, so only one page is printed.
  EXPECT_EQ(ControlStatus()["pages_printed"], "1");
}

}  // namespace
}  // namespace kelo::sim::testing
