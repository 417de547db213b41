// Page geometry: how a form is fitted to the paper the printer offers, turned for the
// orientation and clipped by the device margins, and the pixel sizes of the page surface.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "model/printer_value.h"
#include "page_geometry.h"

namespace {

constexpr LONG kDeviceWidth = 105918;
constexpr LONG kDeviceLength = 254000;

struct DeviceMargins {
  LONG left, top, right, bottom;
};

struct GeometryCase {
  const char* name;
  DWORD modelFlags;
  DeviceMargins margins;
  SIZEL form;
  RECTL area;
  SIZEL installed;  // length 0: roll paper
  DWORD propertyFlags;
  short orientation;
  PageGeometry expected;
};

std::ostream& operator<<(std::ostream& out, const GeometryCase& c) { return out << c.name; }

constexpr DWORD kRasterColourRoll = MODEL_FLAG_RASTER | MODEL_FLAG_COLOUR | MODEL_FLAG_ROLL_PAPER;
constexpr DWORD kWithTray = kRasterColourRoll | MODEL_FLAG_TRAY_SIZE;
constexpr DWORD kFeedLengthFirst = PRINTER_PROP_ROTATE_TO_SAVE_ROLL | PRINTER_PROP_PRINT_SMALLER_PAPER;
constexpr short kPortrait = DMORIENT_PORTRAIT;
constexpr short kLandscape = DMORIENT_LANDSCAPE;

// Expected values worked by hand from the fitting rules: paper, printable origin, printable size.
// clang-format off
const GeometryCase kCases[] = {
    {"FormThatFitsStaysAsItIs", kRasterColourRoll, {0, 0, 0, 0}, {100000, 100000}, {0, 0, 100000, 100000}, {100000, 100000},
     PRINTER_PROP_DEFAULT, kPortrait, {100000, 100000, 0, 0, 100000, 100000}},
    // 50 x 100 mm in landscape: turned clockwise at the end, so the page is wider than high.
    {"LandscapeTurnsThePageClockwise", kRasterColourRoll, {0, 0, 0, 0}, {50000, 100000}, {0, 0, 50000, 100000}, {100000, 100000},
     PRINTER_PROP_DEFAULT, kLandscape, {100000, 50000, 0, 0, 100000, 50000}},
    // Larger than the device both ways: cut to 105918 x 254000; the area keeps its corners and
    // is clipped by the margins (3000, 500, 2000, 1000): right 105918 - 2000, bottom 254000 - 1000.
    {"OversizeFormIsCutAndClippedPortrait", kRasterColourRoll, {3000, 500, 2000, 1000}, {200000, 300000}, {1000, 2000, 199000, 298000},
     {100000, 100000}, PRINTER_PROP_DEFAULT, kPortrait, {kDeviceWidth, kDeviceLength, 3000, 2000, 100918, 251000}},
    // The same clipped area (3000, 2000)-(103918, 253000) turned: x' = 254000 - y, y' = x.
    {"OversizeFormIsCutAndClippedLandscape", kRasterColourRoll, {3000, 500, 2000, 1000}, {200000, 300000}, {1000, 2000, 199000, 298000},
     {100000, 100000}, PRINTER_PROP_DEFAULT, kLandscape, {kDeviceLength, kDeviceWidth, 1000, 3000, 251000, 100918}},
    {"DeviceMarginsWiderThanTheAreaLeaveNothing", kRasterColourRoll, {60000, 0, 60000, 0}, {100000, 100000}, {0, 0, 100000, 100000},
     {100000, 100000}, PRINTER_PROP_DEFAULT, kPortrait, {100000, 100000, 60000, 0, -20000, 100000}},
    // Fed length first, the paper offered is 80000 x 150000: the 150 x 80 mm form fits only
    // turned. Turned anticlockwise, the device's top margin (3000) lands on the form's right
    // side, and the form is turned back for portrait.
    {"FormFitsOnlyTurnedPortrait", kRasterColourRoll, {0, 3000, 0, 0}, {150000, 80000}, {1000, 2000, 149000, 79000}, {100000, 100000},
     kFeedLengthFirst, kPortrait, {150000, 80000, 1000, 2000, 146000, 77000}},
    {"FormFitsOnlyTurnedLandscape", kRasterColourRoll, {0, 3000, 0, 0}, {150000, 80000}, {1000, 2000, 149000, 79000}, {100000, 100000},
     kFeedLengthFirst, kLandscape, {80000, 150000, 1000, 3000, 77000, 146000}},
    // On roll paper a form longer than wide is laid across the roll when that is allowed.
    {"RollPaperTurnsALongFormToSavePaper", kRasterColourRoll, {0, 3000, 0, 0}, {50000, 80000}, {0, 0, 50000, 80000}, {100000, 0},
     PRINTER_PROP_DEFAULT, kPortrait, {50000, 80000, 0, 0, 47000, 80000}},
    {"RollPaperKeepsTheFormWhenRotationIsOff", kRasterColourRoll, {0, 3000, 0, 0}, {50000, 80000}, {0, 0, 50000, 80000}, {100000, 0},
     PRINTER_PROP_DEFAULT & ~PRINTER_PROP_ROTATE_TO_SAVE_ROLL, kPortrait, {50000, 80000, 0, 3000, 50000, 77000}},
    // A roll narrower than the form: the paper is the roll's width by the device's length.
    {"NarrowRollCutsTheForm", kRasterColourRoll, {0, 0, 0, 0}, {100000, 100000}, {0, 0, 100000, 100000}, {80000, 0},
     PRINTER_PROP_DEFAULT, kPortrait, {80000, kDeviceLength, 0, 0, 80000, 100000}},
    // A form as wide as the device's tray is never fed the other way round...
    {"TraySizedFormIsNotSwapped", kWithTray, {0, 0, 0, 0}, {kDeviceWidth, 150000}, {0, 0, kDeviceWidth, 150000}, {100000, 100000},
     kFeedLengthFirst, kPortrait, {kDeviceWidth, 150000, 0, 0, kDeviceWidth, 150000}},
    // ...while without the tray the paper offered is swapped and cut to 105918 both ways.
    {"WithoutTrayTheFormIsSwappedAndCut", kRasterColourRoll, {0, 0, 0, 0}, {kDeviceWidth, 150000}, {0, 0, kDeviceWidth, 150000},
     {100000, 100000}, kFeedLengthFirst, kPortrait, {kDeviceWidth, kDeviceWidth, 0, 0, kDeviceWidth, kDeviceWidth}},
};
// clang-format on

class PageGeometryCases : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PageGeometryCases, FitsTurnsAndClips) {
  const GeometryCase& c = GetParam();
  ModelRecord model{};
  model.maxWidth = kDeviceWidth;
  model.maxLength = kDeviceLength;
  model.marginLeft = c.margins.left;
  model.marginTop = c.margins.top;
  model.marginRight = c.margins.right;
  model.marginBottom = c.margins.bottom;
  model.flags = c.modelFlags;
  model.trayWidth = (c.modelFlags & MODEL_FLAG_TRAY_SIZE) != 0 ? kDeviceWidth : 0;
  model.trayLength = (c.modelFlags & MODEL_FLAG_TRAY_SIZE) != 0 ? kDeviceLength : 0;
  const SettingsPaper form = {c.form, c.area};
  InstalledPaper installed{};
  installed.width = c.installed.cx;
  installed.length = c.installed.cy;
  PageGeometry geometry;
  std::memset(&geometry, 0x5A, sizeof geometry);
  PageGeometryCompute(&model, &form, &installed, c.propertyFlags, c.orientation, &geometry);
  EXPECT_EQ(geometry.paperWidth, c.expected.paperWidth);
  EXPECT_EQ(geometry.paperLength, c.expected.paperLength);
  EXPECT_EQ(geometry.printableX, c.expected.printableX);
  EXPECT_EQ(geometry.printableY, c.expected.printableY);
  EXPECT_EQ(geometry.printableWidth, c.expected.printableWidth);
  EXPECT_EQ(geometry.printableLength, c.expected.printableLength);
}

INSTANTIATE_TEST_SUITE_P(Forms, PageGeometryCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GeometryCase>& param) { return std::string(param.param.name); });

TEST(PagePixels, WholeAndSurfacePixelsAt300Dpi) {
  // 101600 µm is 4 inches: (300 × 1016 + 127) / 254 = 1200, already a multiple of 4.
  EXPECT_EQ(px(300, 101600), 1200);
  EXPECT_EQ(pxs(300, 101600), 1200);
  // (300 × 500 + 127) / 254 = 591, rounded up to 592.
  EXPECT_EQ(px(300, 50000), 591);
  EXPECT_EQ(pxs(300, 50000), 592);
  // Micrometres are first cut to tenths of a millimetre: 50099 counts as 50000.
  EXPECT_EQ(px(300, 50099), 591);
  // A negative length truncates towards zero, then rounds down: (300 × -10 + 127) / 254 = -11.
  EXPECT_EQ(px(300, -1000), -11);
  EXPECT_EQ(pxs(300, -1000), -8);
  EXPECT_EQ(px(300, 0), 0);
  EXPECT_EQ(pxs(300, 0), 0);
}

TEST(PagePixels, SurfaceIsThePrintableAreaLessTheUserMargins) {
  const PageGeometry geometry = {101600, 152400, 0, 0, 101600, 152400};
  KeloprnExtT ext{};
  LONG width = 0, height = 0;
  PageSurfaceSize(&geometry, &ext, 300, &width, &height);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 1800);  // 6 inches
  // Left and right 500 (5 mm each) take 10000 µm: (300 × 916 + 127) / 254 = 1082, to 1084.
  ext.Margin[2] = 500;
  ext.Margin[3] = 500;
  // Top 1000 and bottom 270: (300 × (15240 - 1270) + 127) / 254 = 1650, to 1652.
  ext.Margin[0] = 1000;
  ext.Margin[1] = 270;
  PageSurfaceSize(&geometry, &ext, 300, &width, &height);
  EXPECT_EQ(width, 1084);
  EXPECT_EQ(height, 1652);
}

TEST(PagePixels, MarginsAsLargeAsThePageLeaveNoSurface) {
  const PageGeometry geometry = {100000, 100000, 0, 0, 100000, 100000};
  KeloprnExtT ext{};
  ext.Margin[2] = 5000;
  ext.Margin[3] = 5000;         // exactly the width
  ext.Margin[0] = 0xFFFFFFFFu;  // no wrap-around into a huge surface
  LONG width = 1, height = 1;
  PageSurfaceSize(&geometry, &ext, 300, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_LT(height, 0);
}

}  // namespace
