// TextOutW: a string in the built-in font, its cells filled in the background colour when the
// background mode is OPAQUE and its glyphs drawn in the text colour. The font is scaled by
// a whole number so that it is as large on the device as on a 96-dpi screen: 6 x 8 pixels a
// cell at 96 dpi, 18 x 24 at 300. The point given is the top-left of the first cell.
#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

#include "engine/coordinate_limit.h"
#include "gdi/builtin_font.h"
#include "gdi/draw_route.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

// A glyph's picture as the driver sees it: GLYPHBITS with its rows behind it.
struct GlyphPicture {
  std::vector<uint64_t> storage;
  GLYPHDEF def{};
};

GlyphPicture GlyphPictureMake(char16_t character, int scale) {
  const auto rows = BuiltinGlyph(character);
  const LONG width = kGlyphWidth * scale;
  const LONG height = kGlyphHeight * scale;
  const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
  const size_t bytes = offsetof(GLYPHBITS, aj) + rowBytes * static_cast<size_t>(height);
  GlyphPicture picture;
  picture.storage.assign((bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  auto* glyph = reinterpret_cast<GLYPHBITS*>(picture.storage.data());
  glyph->ptlOrigin = {0, -height};  // the glyph stands on its position
  glyph->sizlBitmap = {width, height};
  for (LONG y = 0; y < height; ++y) {
    BYTE* row = glyph->aj + rowBytes * static_cast<size_t>(y);
    for (LONG x = 0; x < width; ++x) {
      const bool set = (rows[static_cast<size_t>(y / scale)] >> (kGlyphWidth - 1 - x / scale)) & 1;
      if (set) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
    }
  }
  picture.def.pgb = glyph;
  return picture;
}

}  // namespace

extern "C" {

// Only the characters whose cells reach the surface are handed to the driver.
KELO_IMPORT BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  return DeviceContextRun(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (c < 0 || (c > 0 && !lpString)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const int scale = std::max(1, static_cast<int>((dc.gdiInfo.ulLogPixelsY + 48) / 96));
    const int64_t cellWidth = kCellWidth * scale;
    const int64_t right = x + cellWidth * c;
    const int64_t bottom = static_cast<int64_t>(y) + kCellHeight * scale;
    if (!CoordinateInRange(x) || !CoordinateInRange(y) || right > kCoordinateLimit || bottom > kCoordinateLimit) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (c == 0) return TRUE;
    RECTL box = {x, y, static_cast<LONG>(right), static_cast<LONG>(bottom)};
    DrawTarget target;
    if (!DrawTargetGet(dc, box, &target)) return FALSE;

    const SIZEL size = target.surface->obj.sizlBitmap;
    const int64_t first = x < 0 ? std::min<int64_t>(-static_cast<int64_t>(x) / cellWidth, c) : 0;
    int64_t last = size.cx > x ? std::min<int64_t>(c, (size.cx - static_cast<int64_t>(x) + cellWidth - 1) / cellWidth) : 0;
    if (bottom <= 0 || y >= size.cy) last = first;
    std::map<char16_t, GlyphPicture> pictures;
    std::vector<GLYPHPOS> positions;
    for (int64_t i = first; i < last; ++i) {
      const char16_t character = lpString[i];
      auto found = pictures.find(character);
      if (found == pictures.end()) found = pictures.emplace(character, GlyphPictureMake(character, scale)).first;
      positions.push_back({character, &found->second.def, {static_cast<LONG>(x + cellWidth * i), y + kGlyphHeight * scale}});
    }

    STROBJ text{};
    text.cGlyphs = static_cast<ULONG>(positions.size());
    text.flAccel = SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT;
    text.ulCharInc = static_cast<ULONG>(cellWidth);
    text.rclBkGround = box;
    text.pgp = positions.data();
    text.pwszOrg = const_cast<LPWSTR>(lpString + first);
    FONTOBJ font{};
    font.iUniq = 1;
    font.iFace = 1;
    font.cxMax = static_cast<ULONG>(cellWidth);
    font.flFontType = FO_TYPE_RASTER;
    font.sizLogResPpi = {static_cast<LONG>(dc.gdiInfo.ulLogPixelsX), static_cast<LONG>(dc.gdiInfo.ulLogPixelsY)};
    BRUSHOBJ foreground = BrushFromColour(dc, dc.textColour);
    BRUSHOBJ background = BrushFromColour(dc, dc.backgroundColour);
    const bool opaque = dc.backgroundMode == OPAQUE;
    return RouteTextOut(dc, target, &text, &font, opaque ? &box : nullptr, &foreground, opaque ? &background : nullptr,
                        R2_COPYPEN | (R2_COPYPEN << 8));
  });
}

}  // extern "C"
