// Drawing primitives of the classic look over a cairo context: whole-pixel rectangles and
// lines, the 3-D edges, focus rectangles and text in the dialog font.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "window_paint/picture_elements.h"

namespace kelo::platform::paint {

void SetColour(cairo_t* cr, uint32_t rgb);
void FillRect(cairo_t* cr, const Rect& r, uint32_t rgb);
// A one-pixel outline just inside r.
void FrameRect(cairo_t* cr, const Rect& r, uint32_t rgb);
void HLine(cairo_t* cr, int x, int y, int length, uint32_t rgb);
void VLine(cairo_t* cr, int x, int y, int length, uint32_t rgb);
Rect Inset(const Rect& r, int by);

// Two-pixel edges: raised (buttons), sunken (fields), and the etched line pair.
void EdgeRaised(cairo_t* cr, const Rect& r);
void EdgeSunken(cairo_t* cr, const Rect& r);
void EtchedFrame(cairo_t* cr, const Rect& r);
// The dotted rectangle of keyboard focus.
void FocusRect(cairo_t* cr, const Rect& r);

// Text in the dialog font (a sans face at the size of an 8-point dialog font).
inline constexpr double kFontSize = 11.0;
inline constexpr int kLineHeight = 13;
void FontSelect(cairo_t* cr, bool bold = false);
double TextWidth(cairo_t* cr, const std::string& text);
// Splits text into lines no wider than width (words kept whole when they fit a line).
std::vector<std::string> TextWrap(cairo_t* cr, const std::string& text, int width);
// One line with its top at y, aligned within [x, x + width); clipped to nothing.
void TextLine(cairo_t* cr, const std::string& text, int x, int y, int width, TextAlign align, uint32_t rgb);
// Text of a disabled control: grey with a white copy one pixel down-right, as etched.
void TextLineDisabled(cairo_t* cr, const std::string& text, int x, int y, int width, TextAlign align);
// The "&" marks of a control's text are not drawn ("&&" is one "&").
std::string TextWithoutMnemonics(const std::string& text);

}  // namespace kelo::platform::paint
