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
  int pageWidth = 0;
  RECT control{};
  bool hasImage = false;
  SIZE image{};
};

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
  }
  EndDialog(page, 1);
  return TRUE;
}

PictureSeen PictureShow(int pageWidth) {
  PictureSeen seen;
  seen.pageWidth = pageWidth;
  kelo::testing::WindowThread ui([&seen] {
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PICTURE_PAGE), nullptr, PicturePage,
                           reinterpret_cast<LPARAM>(&seen));
  });
  EXPECT_EQ(ui.Wait(), std::optional<INT_PTR>(1));
  return seen;
}

// The size the committed bitmap file gives in its header.
SIZE ProductBitmapSize() {
  const std::string file = kelo::testing::ReadHostFile(KELO_PRODUCT_PICTURE);
  auto number = [&file](size_t at) {
    return static_cast<LONG>(static_cast<unsigned char>(file.at(at)) | static_cast<unsigned char>(file.at(at + 1)) << 8 |
                             static_cast<unsigned char>(file.at(at + 2)) << 16 | static_cast<unsigned char>(file.at(at + 3)) << 24);
  };
  return {number(18), number(22)};
}

struct ZoomCase {
  int pageWidth;
  int numerator;
  int denominator;
};

const ZoomCase kZooms[] = {{700, 1, 1}, {800, 1, 1}, {801, 3, 2}, {900, 3, 2}, {1000, 3, 2}, {1001, 2, 1}, {1200, 2, 1}};

class PagePicture : public kelo::testing::MachineTest {};

TEST_F(PagePicture, IsTheProductBitmapZoomedByThePageWidth) {
  kelo::testing::ResourceModuleInstall(HostPath("c:\\windows\\system32"), "zunares", "zunares");
  const SIZE bitmap = ProductBitmapSize();
  ASSERT_GT(bitmap.cx, 0);
  for (const auto& zoom : kZooms) {
    SCOPED_TRACE(zoom.pageWidth);
    kelo::testing::DebugCapture capture;
    const PictureSeen seen = PictureShow(zoom.pageWidth);
    ASSERT_TRUE(seen.hasImage);
    EXPECT_EQ(seen.image.cx, bitmap.cx * zoom.numerator / zoom.denominator);
    EXPECT_EQ(seen.image.cy, bitmap.cy * zoom.numerator / zoom.denominator);
    EXPECT_EQ(seen.control.right - seen.control.left, 300);
    EXPECT_EQ(seen.control.bottom - seen.control.top, 300);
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
    const SIZE size = PictureZoomedSize(zoom.pageWidth, {151, 99});
    EXPECT_EQ(size.cx, 151 * zoom.numerator / zoom.denominator);
    EXPECT_EQ(size.cy, 99 * zoom.numerator / zoom.denominator);
  }
}

TEST_F(PagePicture, WithoutThePictureModuleThePageHasNoPicture) {
  kelo::testing::DebugCapture capture;
  const PictureSeen seen = PictureShow(900);
  EXPECT_FALSE(seen.hasImage);
  EXPECT_EQ(seen.control.right - seen.control.left, 300);
  const auto texts = capture.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2], "--Fendra:Failed to load res.dll 1");
}

}  // namespace
