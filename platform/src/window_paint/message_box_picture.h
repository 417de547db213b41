// The layout of a message box, as the system lays one out: icon at the top-left, the text
// beside it wrapped to a readable width, the buttons centred in a row below.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "window_paint/picture_elements.h"

namespace kelo::platform::paint {

struct MessageBoxContent {
  std::string title;
  std::string text;
  std::optional<IconKind> icon;
  std::vector<std::string> buttons;  // left to right
  int defaultButton = 0;             // index into buttons
};

// A picture of the box, sized to its content, with its frame at (0, 0).
Picture MessageBoxPicture(const MessageBoxContent& content);

}  // namespace kelo::platform::paint
