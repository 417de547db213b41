// The exported palette calls.
#include "engine/palette.h"
#include "win32/errors.h"

using namespace kelo::platform;

namespace {

// More than any device has pens or inks, and a bound on what a bad count can allocate.
constexpr ULONG kMaxIndexedColours = 65536;

// Sets the last error and returns a null palette, so each failing case below is a single return.
HPALETTE PaletteFail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

namespace kelo::platform {

std::shared_ptr<Palette> PaletteGet(HPALETTE palette) { return EngineHandleGetAs<Palette>(palette); }

}  // namespace kelo::platform

extern "C" {

KELO_IMPORT HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue) {
  auto palette = std::make_shared<Palette>();
  ColourFormat& format = palette->format;
  switch (iMode) {
    case PAL_INDEXED:
      // The table is copied, so the caller may free pulColors after the call; the cap bounds how
      // much a bad count can copy.
      if (cColors == 0 || cColors > kMaxIndexedColours || !pulColors) return PaletteFail(ERROR_INVALID_PARAMETER);
      format.mode = PAL_INDEXED;
      format.colours.assign(pulColors, pulColors + cColors);
      break;
    case PAL_BITFIELDS:
      if (!ColourFormatFromMasks(flRed, flGreen, flBlue, &format)) return PaletteFail(ERROR_INVALID_PARAMETER);
      break;
    // Red is in the low byte, then green, then blue; there is no colour table.
    case PAL_RGB: format = {PAL_RGB, 0x0000FF, 0x00FF00, 0xFF0000, {}}; break;
    case PAL_BGR: format = ColourFormatBgr(); break;
    default: return PaletteFail(ERROR_INVALID_PARAMETER);
  }
  // From here the handle table owns the palette. A failure above drops the palette with its
  // storage.
  return static_cast<HPALETTE>(EngineHandleInsert(std::move(palette)));
}

// A handle that names a surface or any other kind of object is refused with ERROR_INVALID_HANDLE,
// so deleting a palette cannot free something else.
KELO_IMPORT BOOL APIENTRY EngDeletePalette(HPALETTE hpal) { return EngineHandleRemoveAs<Palette>(hpal) ? TRUE : FALSE; }

}  // extern "C"
