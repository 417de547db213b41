// Pictures of windows as the scripted user takes them: the sample property sheet against its
// committed reference, and what a program drew through a window's own context.
#include <gtest/gtest.h>

#include <string>

#include "picture_compare.h"
#include "sample_sheet.h"
#include "scripted_user.h"
#include "window_test_ids.h"
#include "window_thread.h"

namespace kelo::testing {
namespace {

TEST(WindowPicturesTest, TheSamplePropertySheetLooksLikeItsReferencePicture) {
  ScriptedUser user;
  WindowThread ui([] { return SampleSheetRun(false); });
  // The sample sheet's caption gains " Properties" from PSH_PROPTITLE.
  HWND sheet = user.WaitForWindow(u"RZ-T300 Properties");
  ASSERT_NE(sheet, nullptr);
  // The reference shows the second page with its box ticked, and so Apply enabled.
  user.SelectTab(sheet, 1);
  user.Click(user.Find(sheet, IDC_PAGE_CHECK));
  // Written to the output folder so that a failing run leaves the picture behind; the failure
  // message below names it.
  const std::string now = std::string(WINDOW_OUTPUT_DIR) + "/property_sheet_now.png";
  ASSERT_TRUE(user.TakePicture(sheet, now));
  // Cancel closes the sheet so the window thread can end; Wait must then yield a value.
  user.Press(sheet, SheetButton::kCancel);
  ASSERT_TRUE(ui.Wait().has_value());

  const auto picture = PngRead(now);
  const auto reference = PngRead(std::string(WINDOW_PICTURES_DIR) + "/property_sheet.png");
  ASSERT_TRUE(picture && reference);
  // The sizes must match before pixels are compared index by index.
  ASSERT_EQ(picture->width, reference->width);
  ASSERT_EQ(picture->height, reference->height);
  // Counts pixels that differ beyond the per-channel tolerance; up to kPictureDifferingShare of
  // all pixels may differ.
  const size_t differing = PixelsDiffering(picture->pixels, reference->pixels, kPictureChannelTolerance);
  EXPECT_LE(static_cast<double>(differing), kPictureDifferingShare * static_cast<double>(picture->pixels.size()))
      << differing << " pixels differ; this machine's picture is " << now;
}

// Ends on OK or Cancel, so the scripted Escape below closes it.
INT_PTR CALLBACK ClosingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return message == WM_INITDIALOG;
}

TEST(WindowPicturesTest, WhatAWindowsContextDrewShowsOverItsClientArea) {
  ScriptedUser user;
  WindowThread ui([] { return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_NESTED), nullptr, ClosingDialog, 0); });
  HWND dialog = user.WaitForDialog(IDD_NESTED);
  ASSERT_NE(dialog, nullptr);

  // A red square of 4x4 pixels drawn in memory, stretched to 6x6 at (1, 1) of the client area.
  constexpr uint32_t kRed = 0xFF0000;
  BITMAPINFO info{};
  // A positive height makes a bottom-up DIB, which does not matter here because every pixel is
  // red.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP square = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(memory && square && bits);
  // All 16 pixels of the 4 by 4 bitmap are set to kRed.
  for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(bits)[i] = kRed;
  HGDIOBJ previous = SelectObject(memory, square);
  HDC window = GetDC(dialog);
  ASSERT_NE(window, nullptr);
  // The destination covers (1, 1) through (6, 6), so pixels 1 to 6 on each axis turn red.
  EXPECT_TRUE(StretchBlt(window, 1, 1, 6, 6, memory, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(ReleaseDC(dialog, window), 1);
  // The context was already released by the call above, so a second release reports 0.
  EXPECT_EQ(ReleaseDC(dialog, window), 0);
  SelectObject(memory, previous);
  DeleteObject(square);
  DeleteDC(memory);

  const std::string path = std::string(WINDOW_OUTPUT_DIR) + "/window_context.png";
  ASSERT_TRUE(user.TakePicture(dialog, path));
  RECT frame{};
  POINT client{0, 0};
  // The client origin in screen coordinates, used to find the client area inside a picture of the
  // whole window.
  ASSERT_TRUE(GetWindowRect(dialog, &frame) && ClientToScreen(dialog, &client));
  user.PressEscape(dialog);
  ASSERT_TRUE(ui.Wait().has_value());

  const auto picture = PngRead(path);
  ASSERT_TRUE(picture);
  // Maps a client-area point to its index in the row-major picture, offset by the frame between
  // the window's corner and the client's corner.
  auto at = [&](int x, int y) {
    return picture->pixels[static_cast<size_t>(client.y - frame.top + y) * static_cast<size_t>(picture->width) +
                           static_cast<size_t>(client.x - frame.left + x)];
  };
  for (int y = 1; y < 7; ++y) {
    for (int x = 1; x < 7; ++x) EXPECT_EQ(at(x, y), kRed) << x << "," << y;
  }
  // Points just outside the square on three sides must keep a colour other than red.
  EXPECT_NE(at(0, 0), kRed);
  EXPECT_NE(at(7, 3), kRed);
  EXPECT_NE(at(3, 7), kRed);
}

}  // namespace
}  // namespace kelo::testing
