// Dialog templates in memory, in both formats (DLGTEMPLATE and DLGTEMPLATEEX), read into
// one description; and the dialog units of a template's font.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "win32/dialog.h"

namespace kelo::platform::window {

struct DialogItem {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::u16string className;
  std::u16string text;
  WORD textOrdinal = 0;  // a resource number given instead of a text (an image of a static)
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::u16string className;  // empty for the dialog class
  std::u16string title;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string fontName;
  std::vector<DialogItem> items;
};

// Reads a template of at most `size` bytes (SIZE_MAX for a caller's template, whose size
// Windows does not know either); nothing when it is malformed or runs past its size.
std::optional<DialogTemplate> DialogTemplateParse(const void* data, size_t size);

// Dialog base units: the average character width and the height of the dialog's font in
// pixels. The headless system has no font metrics, so they follow the classic 8-point
// dialog font, 6 by 13 pixels, scaled by the template's point size (9 points: 7 by 15,
// 10 points: 8 by 16); a template without a font uses the system font's 8 by 16.
struct DialogUnits {
  int baseX;
  int baseY;
  int ToPixelsX(int units) const { return (units * baseX) / 4; }
  int ToPixelsY(int units) const { return (units * baseY) / 8; }
};
DialogUnits DialogUnitsOf(const DialogTemplate& dialogTemplate);

}  // namespace kelo::platform::window
