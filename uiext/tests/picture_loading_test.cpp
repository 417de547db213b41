// The product picture on a page: a 300 by 300 control holding the bitmap of the picture
// module, zoomed by the page's width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "module_install.h"
#include "picture_dialog_ids.h"
#include "picture_loading.h"
#include "window_thread.h"

namespace {

// What the page saw when its picture was loaded.
struct PictureSeen {
  // Width the page is resized to, keeping its height, before the picture loads.
  int pageWidth = 0;
  // Size of the unzoomed bitmap, used to scale kButtonCentre into whatever size the loaded image
  // has.
  SIZE source{150, 150};
  RECT control{};
  bool hasImage = false;
  SIZE image{};
  DWORD buttonColour = 0;  // 0x00RRGGBB of the picture at the printer's button
};

// The middle of the printer's blue button in the product picture, in its own pixels.
constexpr POINT kButtonCentre{115, 81};

// Dialog procedure that acts only on WM_INITDIALOG: it widens the page to seen->pageWidth, loads
// the picture, records what the control then holds and ends the dialog with 1; lParam carries the
// PictureSeen from PictureShow.
INT_PTR CALLBACK PicturePage(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* seen = reinterpret_cast<PictureSeen*>(lParam);
  RECT pageRect{};
  GetWindowRect(page, &pageRect);
  SetWindowPos(page, nullptr, 0, 0, seen->pageWidth, pageRect.bottom - pageRect.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  HWND picture = GetDlgItem(page, IDC_PICTURE);
  LoadPagePicture(page, picture, "Load Image Start...2");
  GetWindowRect(picture, &seen->control);
  auto image = reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP info{};
  if (image && GetObjectA(image, sizeof info, &info) == sizeof info) {
    seen->hasImage = true;
    seen->image = {info.bmWidth, info.bmHeight};
    // The stand-in describes a bitmap with its bits: 32-bit pixels, bottom row first.
    const LONG x = kButtonCentre.x * info.bmWidth / seen->source.cx, y = kButtonCentre.y * info.bmHeight / seen->source.cy;
    // The centre was scaled with truncating division, so a 150-wide source zoomed to 225 puts x at
    // 115 * 225 / 150 = 172 and y at 81 * 225 / 150 = 121; rows are stored bottom first, so image
    // row y sits at bmHeight - 1 - y in memory.
    const auto* row =
        static_cast<const BYTE*>(info.bmBits) + static_cast<size_t>(info.bmHeight - 1 - y) * static_cast<size_t>(info.bmWidthBytes);
    // Each pixel's bytes run blue, green, red, so they are reassembled in reverse into 0x00RRGGBB
    // to compare with the file's pixel.
    seen->buttonColour = static_cast<DWORD>(row[x * 4 + 2] << 16 | row[x * 4 + 1] << 8 | row[x * 4]);
  }
  EndDialog(page, 1);
  return TRUE;
}

// Runs the page on its own window thread; the lambda captures seen by reference, so what
// PicturePage writes is visible once Wait returns.
PictureSeen PictureShow(int pageWidth, SIZE source = {150, 150}) {
  PictureSeen seen;
  seen.pageWidth = pageWidth;
  seen.source = source;
  kelo::testing::WindowThread ui([&seen] {
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PICTURE_PAGE), nullptr, PicturePage,
                           reinterpret_cast<LPARAM>(&seen));
  });
  EXPECT_EQ(ui.Wait(), std::optional<INT_PTR>(1));
  return seen;
}

// The committed bitmap file (24-bit, bottom row first): its size and one pixel.
struct ProductBitmap {
  SIZE size{};
  DWORD buttonColour = 0;
};

// Reads the bitmap file's header fields little-endian, with width at byte 18, height at 22 and the
// pixel data offset at 10, then the 3-byte pixel under kButtonCentre.
ProductBitmap ProductBitmapRead() {
  const std::string file = kelo::testing::ReadHostFile(KELO_PRODUCT_PICTURE);
  auto byte = [&file](size_t at) { return static_cast<DWORD>(static_cast<unsigned char>(file.at(at))); };
  auto number = [&byte](size_t at) { return static_cast<LONG>(byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24); };
  ProductBitmap bitmap;
  bitmap.size = {number(18), number(22)};
  // Rows are padded to four bytes: a width of 150 gives 450 bytes, rounded up to 452.
  const size_t stride = (static_cast<size_t>(bitmap.size.cx) * 3 + 3) / 4 * 4;
  const size_t at = static_cast<size_t>(number(10)) + static_cast<size_t>(bitmap.size.cy - 1 - kButtonCentre.y) * stride +
                    static_cast<size_t>(kButtonCentre.x) * 3;
  bitmap.buttonColour = byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at);
  return bitmap;
}

struct ZoomCase {
  int pageWidth;
  int numerator;
  int denominator;
};

// Widths up to 800 expect no zoom, 801 to 1000 three halves, and above 1000 double; each boundary
// is tried from both sides.
const ZoomCase kZooms[] = {{700, 1, 1}, {800, 1, 1}, {801, 3, 2}, {900, 3, 2}, {1000, 3, 2}, {1001, 2, 1}, {1200, 2, 1}};

class PagePicture : public kelo::testing::MachineTest {};

TEST_F(PagePicture, IsTheProductBitmapZoomedByThePageWidth) {
  kelo::testing::ResourceModuleInstall(HostPath("c:\\windows\\system32"), "zunares", "zunares");
  const ProductBitmap product = ProductBitmapRead();
  const SIZE bitmap = product.size;
  // Keeps the pixel reads of both PictureShow and ProductBitmapRead inside the bitmap.
  ASSERT_GT(bitmap.cx, kButtonCentre.x);
  ASSERT_GT(bitmap.cy, kButtonCentre.y);
  for (const auto& zoom : kZooms) {
    SCOPED_TRACE(zoom.pageWidth);
    // A fresh capture for each width, so the three expected lines belong to this load only.
    kelo::testing::DebugCapture capture;
    const PictureSeen seen = PictureShow(zoom.pageWidth, bitmap);
    ASSERT_TRUE(seen.hasImage);
    EXPECT_EQ(seen.buttonColour, product.buttonColour);
    // At width 900 a 150-pixel bitmap is expected at 150 * 3 / 2 = 225.
    EXPECT_EQ(seen.image.cx, bitmap.cx * zoom.numerator / zoom.denominator);
    EXPECT_EQ(seen.image.cy, bitmap.cy * zoom.numerator / zoom.denominator);
    // Made 300 by 300 first; a bitmap control then takes its bitmap's size, as on Windows.
    EXPECT_EQ(seen.control.right - seen.control.left, seen.image.cx);
    EXPECT_EQ(seen.control.bottom - seen.control.top, seen.image.cy);
    const auto texts = capture.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "--Fendra:Load Image Start...2");
    EXPECT_EQ(texts[1].rfind("--Fendra:dialog size ", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2], "--Fendra:bitmap size " + std::to_string(bitmap.cx) + ", " + std::to_string(bitmap.cy));
  }
}

TEST_F(PagePicture, ZoomedSizesFollowTheWidthsLimits) {
  for (const auto& zoom : kZooms) {
    SCOPED_TRACE(zoom.pageWidth);
    // Odd sizes check the truncation: at three halves 151 becomes 226 and 99 becomes 148.
    const SIZE size = PictureZoomedSize(zoom.pageWidth, {151, 99});
    EXPECT_EQ(size.cx, 151 * zoom.numerator / zoom.denominator);
    EXPECT_EQ(size.cy, 99 * zoom.numerator / zoom.denominator);
  }
}

TEST_F(PagePicture, WithoutThePictureModuleThePageHasNoPicture) {
  kelo::testing::DebugCapture capture;
  const PictureSeen seen = PictureShow(900);
  EXPECT_FALSE(seen.hasImage);
  // Nothing was loaded, so the control keeps the 300-pixel width it has before any bitmap is set.
  EXPECT_EQ(seen.control.right - seen.control.left, 300);
  const auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2], "--Fendra:Failed to load res.dll 1");
}

}  // namespace
