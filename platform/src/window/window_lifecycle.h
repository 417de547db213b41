// Making and destroying windows, shared by CreateWindowEx, dialogs and property sheets.
#pragma once

#include <string>

#include "win32/window.h"

namespace kelo::platform::window {

struct WindowCreateArgs {
  DWORD exStyle = 0;
  std::u16string className;
  std::u16string text;
  DWORD style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  HWND parent = nullptr;  // the parent of a child window, the owner of a top-level one
  HMENU menuOrId = nullptr;
  HINSTANCE instance = nullptr;
  LPVOID createParam = nullptr;
  bool callerUnicode = true;
  // A procedure and character set that replace the class's before the first message.
  WNDPROC procedure = nullptr;
  bool procedureUnicode = true;
};

// Creates the window and sends it WM_NCCREATE and WM_CREATE; null with the last error set
// when the class is unknown, the parent is missing or the window refused to be created.
HWND WindowCreate(const WindowCreateArgs& args);

// Destroys the window, its owned windows and its children on the calling thread, which must
// own it: WM_DESTROY from the top down, WM_NCDESTROY from the bottom up.
bool WindowDestroy(HWND hwnd);

}  // namespace kelo::platform::window
