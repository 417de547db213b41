// The Appearance page in a real document sheet: the sliders, the colour and quality choices
// and Default as a person uses them, what reaches the record, and the After picture beside the
// Before one.
#include <gtest/gtest.h>

#include <cstring>

#include "document_sheet_fixture.h"
#include "keloext_ids.h"

namespace kelo::testing {
namespace {

// Opens a real document sheet through DocumentSheetTest and switches to its second tab, where
// DocumentPagesAdd placed the Appearance page.
class AppearancePageTest : public DocumentSheetTest {
 protected:
  void OpenOnAppearance(const DocumentSettings& files = Files()) {
    ASSERT_NO_FATAL_FAILURE(Open(files));
    user_.SelectTab(sheet_, 1);
    // Stops the test early if the Appearance controls are missing, so later lookups never run
    // against a null control.
    ASSERT_NE(Control(IDC_APPEARANCE_RED), nullptr);
  }

  // The pixels a picture control shows (32-bit rows of the screen bitmap).
  std::vector<BYTE> Shown(int id) const {
    const auto image = reinterpret_cast<HBITMAP>(Send(id, STM_GETIMAGE, IMAGE_BITMAP));
    BITMAP bitmap{};
    // Returns empty when the control has no image or the bitmap has no pixel memory, and two empty
    // results would compare equal; that is why the first test checks that `before` is not empty.
    if (image == nullptr || GetObjectW(image, sizeof bitmap, &bitmap) != sizeof bitmap || bitmap.bmBits == nullptr) return {};
    const auto* bits = static_cast<const BYTE*>(bitmap.bmBits);
    // Bytes per row times the number of rows covers the whole pixel buffer.
    return std::vector<BYTE>(bits, bits + static_cast<size_t>(bitmap.bmWidthBytes) * bitmap.bmHeight);
  }
};

TEST_F(AppearancePageTest, WithEveryValueZeroTheAfterPictureIsTheBefore) {
  ASSERT_NO_FATAL_FAILURE(OpenOnAppearance());
  const std::vector<BYTE> before = Shown(IDC_APPEARANCE_BEFORE);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(Shown(IDC_APPEARANCE_AFTER), before);
  // Brightness 40 must change the After picture, and dragging it back to 0 must restore it
  // exactly.
  user_.TrackbarDrag(Control(IDC_APPEARANCE_BRIGHTNESS), 40);
  EXPECT_NE(Shown(IDC_APPEARANCE_AFTER), before);
  user_.TrackbarDrag(Control(IDC_APPEARANCE_BRIGHTNESS), 0);
  EXPECT_EQ(Shown(IDC_APPEARANCE_AFTER), before);
}

TEST_F(AppearancePageTest, DraggingAThumbSetsItsValueButTheArrowKeysDoNot) {
  ASSERT_NO_FATAL_FAILURE(OpenOnAppearance());
  user_.TrackbarDrag(Control(IDC_APPEARANCE_RED), 50);
  EXPECT_EQ(Text(IDC_APPEARANCE_RED_VALUE), u"50");
  user_.TrackbarLine(Control(IDC_APPEARANCE_CONTRAST), true);
  EXPECT_EQ(Send(IDC_APPEARANCE_CONTRAST, TBM_GETPOS), 1);  // the slider moved...
  EXPECT_EQ(Text(IDC_APPEARANCE_CONTRAST_VALUE), u"0");     // ...the value did not
  // Unlike the line step above, a page step moves green below 0 and the value shown follows the
  // slider.
  user_.TrackbarPage(Control(IDC_APPEARANCE_GREEN), false);
  const LRESULT green = Send(IDC_APPEARANCE_GREEN, TBM_GETPOS);
  EXPECT_LT(green, 0);
  const std::string shown = std::to_string(green);
  EXPECT_EQ(Text(IDC_APPEARANCE_GREEN_VALUE), std::u16string(shown.begin(), shown.end()));
  ASSERT_NO_FATAL_FAILURE(Confirm());
  // Contrast stays 0 because the line step moved only the slider and never reached the stored
  // value.
  EXPECT_EQ(output_.ext.ColorR, 50);
  EXPECT_EQ(output_.ext.ColorG, green);
  EXPECT_EQ(output_.ext.Contrast, 0);
}

TEST_F(AppearancePageTest, MonochromeAndDraftReachTheRecord) {
  ASSERT_NO_FATAL_FAILURE(OpenOnAppearance());
  EXPECT_EQ(Send(IDC_APPEARANCE_QUALITY_LIST, CB_GETCURSEL), 0);
  user_.Click(Control(IDC_APPEARANCE_MONOCHROME));
  user_.PickComboItem(Control(IDC_APPEARANCE_QUALITY_LIST), 3);
  // Each real change counts once; clicking monochrome again when it is already chosen adds
  // nothing.
  EXPECT_EQ(changedCount, 2);
  user_.Click(Control(IDC_APPEARANCE_MONOCHROME));  // already chosen: no change
  EXPECT_EQ(changedCount, 2);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.dmPublic.dmColor, DMCOLOR_MONOCHROME);
  // Quality index 3 leaves as 3 - 4 = -1 through AppearanceToRecord.
  EXPECT_EQ(output_.dmPublic.dmPrintQuality, -1);
  // Mono and QualityIdx also reach ext through the seven-INT block copy.
  EXPECT_EQ(output_.ext.Mono, 1);
  EXPECT_EQ(output_.ext.QualityIdx, 3);
}

TEST_F(AppearancePageTest, DefaultPutsEveryValueBackAndAlwaysMarksTheSheetChanged) {
  DocumentSettings files = Files();
  files.ext.ColorB = -40;
  files.ext.Bright = 30;
  // A stored -2 opens as quality index 2, since -2 + 4 = 2.
  files.dmPublic.dmPrintQuality = -2;
  ASSERT_NO_FATAL_FAILURE(OpenOnAppearance(files));
  EXPECT_EQ(Text(IDC_APPEARANCE_BLUE_VALUE), u"-40");
  EXPECT_EQ(Send(IDC_APPEARANCE_BRIGHTNESS, TBM_GETPOS), 30);
  EXPECT_EQ(Send(IDC_APPEARANCE_QUALITY_LIST, CB_GETCURSEL), 2);
  user_.Click(Control(IDC_APPEARANCE_MONOCHROME));
  EXPECT_NE(Shown(IDC_APPEARANCE_AFTER), Shown(IDC_APPEARANCE_BEFORE));
  user_.Click(Control(IDC_APPEARANCE_DEFAULT));
  EXPECT_EQ(Text(IDC_APPEARANCE_BLUE_VALUE), u"0");
  EXPECT_EQ(Send(IDC_APPEARANCE_BRIGHTNESS, TBM_GETPOS), 0);
  EXPECT_TRUE(Checked(IDC_APPEARANCE_COLOR));
  EXPECT_EQ(Send(IDC_APPEARANCE_QUALITY_LIST, CB_GETCURSEL), 0);
  EXPECT_EQ(Shown(IDC_APPEARANCE_AFTER), Shown(IDC_APPEARANCE_BEFORE));
  // A second Default, with nothing left to reset, still counts as a change: three in all, one for
  // monochrome and one for each Default.
  user_.Click(Control(IDC_APPEARANCE_DEFAULT));
  EXPECT_EQ(changedCount, 3);
  ASSERT_NO_FATAL_FAILURE(Confirm());
  EXPECT_EQ(output_.ext.ColorB, 0);
  EXPECT_EQ(output_.ext.Bright, 0);
  EXPECT_EQ(output_.dmPublic.dmColor, DMCOLOR_COLOR);
  // The default index 0 leaves as 0 - 4 = -4.
  EXPECT_EQ(output_.dmPublic.dmPrintQuality, -4);
}

}  // namespace
}  // namespace kelo::testing
