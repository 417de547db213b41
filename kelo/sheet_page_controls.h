// The controls of a property page as a person sees them: each control's kind, id, text and
// state, read through the controls' own messages.
#pragma once

#include <string>
#include <vector>

#include "win32.h"

namespace kelo::cli {

enum class ControlKind { kButton, kCheckBox, kRadioButton, kGroup, kText, kPicture, kEdit, kList, kSlider, kArrows, kListView, kOther };

struct PageControl {
  HWND hwnd = nullptr;
  ControlKind kind = ControlKind::kOther;
  std::string kindName;  // "button", "check box", ...; the class name for another control
  int id = 0;
  std::string text;   // its text, without the & of a mnemonic; a list's chosen item
  std::string state;  // "checked", "item 2 of 12", "position 0 (-100..100)", ...
  bool shown = false;
  bool enabled = false;
};

// Every control on `page`, shown or not, in the order of the page's template.
std::vector<PageControl> PageControlsRead(HWND page);

// The listing of a page: a line with its number and title, then one line for each shown
// control.
std::string PageListing(int number, const std::string& title, const std::vector<PageControl>& controls);

// The text of a window, UTF-8.
std::string WindowText(HWND window);

}  // namespace kelo::cli
