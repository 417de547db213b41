// A window as a person sees it, described for the painter: its frame and every shown
// control, mapped from class, style, text, state and rectangle.
#pragma once

#include "win32/window.h"
#include "window_paint/picture_elements.h"

namespace kelo::platform::window {

// Must run on the window's thread (controls are read through their messages).
paint::Picture WindowSnapshot(HWND topLevel);

}  // namespace kelo::platform::window
