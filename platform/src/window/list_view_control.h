// What pictures and the scripted user read of a list view: its columns and rows as shown.
#pragma once

#include <string>
#include <vector>

#include "win32/controls.h"

namespace kelo::platform::window {

struct ListViewColumnView {
  std::u16string text;
  int width;
  int format;
};

struct ListViewView {
  std::vector<ListViewColumnView> columns;
  std::vector<std::vector<std::u16string>> rows;  // cell texts, callbacks asked for
  std::vector<UINT> states;
  DWORD extendedStyle = 0;
};

// Must run on the list view's thread (callback texts are asked of its parent).
ListViewView ListViewRead(HWND hwnd);

// The list view's row geometry in client pixels, for hit tests and pictures.
inline constexpr int kListViewHeaderHeight = 20;
inline constexpr int kListViewRowHeight = 17;

}  // namespace kelo::platform::window
