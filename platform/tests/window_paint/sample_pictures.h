// Pictures the painter's tests draw: a property sheet made of every kind of element, a wizard
// page, a message box, and a small composition kept as a reference picture.
#pragma once

#include "window_paint/picture_elements.h"

namespace kelo::platform::paint::samples {

Picture PropertySheet();
Picture Wizard();
Picture Reference();

}  // namespace kelo::platform::paint::samples
