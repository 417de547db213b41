// The static class: texts (left, centred, right), frames and images.
#include "win32/gdi_bitmap.h"
#include "window/builtin_classes.h"
#include "window/control_support.h"

namespace kelo::platform::window {
namespace {

class StaticState : public ControlState {
 public:
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

constexpr WORD kStaticClicked = 0;  // STN_CLICKED

// A bitmap control takes the size of its bitmap, unless it keeps its own size (the image then
// stretched to it, or centred in it).
void BitmapControlFit(HWND hwnd, HANDLE image, UINT imageType) {
  const DWORD style = ControlStyle(hwnd);
  if ((style & SS_TYPEMASK) != SS_BITMAP || imageType != IMAGE_BITMAP || image == nullptr) return;
  if (style & (SS_REALSIZECONTROL | SS_CENTERIMAGE)) return;
  BITMAP bitmap{};
  if (GetObjectW(image, sizeof bitmap, &bitmap) != sizeof bitmap) return;
  SetWindowPos(hwnd, nullptr, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  StaticState* state = ControlStateOf<StaticState>(hwnd);
  if (!state) return 0;
  switch (message) {
    case STM_SETIMAGE:
    case STM_SETICON: {
      HANDLE previous = state->image;
      state->image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
      state->imageType = message == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wParam);
      BitmapControlFit(hwnd, state->image, state->imageType);
      ControlInvalidate(hwnd);
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE: return wParam == state->imageType ? reinterpret_cast<LRESULT>(state->image) : 0;
    case STM_GETICON: return state->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->image) : 0;
    case WM_LBUTTONDOWN:
      if (ControlStyle(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, kStaticClicked);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETTEXT: ControlInvalidate(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
