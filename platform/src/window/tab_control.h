// What pictures read of a tab control.
#pragma once

#include <string>
#include <vector>

#include "win32/window.h"

namespace kelo::platform::window {

// The labels of the tabs and the selected one; on the control's thread.
std::vector<std::u16string> TabLabels(HWND hwnd, int* selection);

}  // namespace kelo::platform::window
