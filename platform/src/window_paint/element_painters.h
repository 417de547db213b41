// One painter per element kind, each drawing its element in the classic look.
#pragma once

#include <cairo.h>

#include "window_paint/picture_elements.h"

namespace kelo::platform::paint {

void Draw(cairo_t* cr, const Frame& frame);
void Draw(cairo_t* cr, const PushButton& button);
void Draw(cairo_t* cr, const CheckBox& box);
void Draw(cairo_t* cr, const RadioButton& radio);
void Draw(cairo_t* cr, const GroupBox& group);
void Draw(cairo_t* cr, const StaticText& text);
void Draw(cairo_t* cr, const StaticBitmap& bitmap);
void Draw(cairo_t* cr, const Edit& edit);
void Draw(cairo_t* cr, const ComboBox& combo);
void Draw(cairo_t* cr, const ListBox& list);
void Draw(cairo_t* cr, const ListView& view);
void Draw(cairo_t* cr, const Trackbar& trackbar);
void Draw(cairo_t* cr, const UpDown& upDown);
void Draw(cairo_t* cr, const TabRow& tabs);
void Draw(cairo_t* cr, const Icon& icon);
void Draw(cairo_t* cr, const Separator& separator);

// A small filled triangle pointing down (or up), centred on (cx, cy), for arrow buttons.
void ArrowGlyph(cairo_t* cr, int cx, int cy, int width, bool up, bool enabled);

}  // namespace kelo::platform::paint
