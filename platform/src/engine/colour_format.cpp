/*
 * Converts between colour indices and COLORREFs. Direct formats pull each channel from its bit
 * field and rescale it to 8 bits and back, while table formats look an index up and map a colour
 * to the nearest entry by squared RGB distance. ColourFormatFromMasks checks masks first because
 * the field helpers need a nonzero, contiguous mask.
 */
#include "engine/colour_format.h"

#include <bit>

namespace kelo::platform {
namespace {

// An 8-bit channel from the bits under a mask, scaled when the field is not 8 bits wide.
ULONG FieldToByte(ULONG index, ULONG mask) {
  // A 5-bit field of mask 0x7C00 holding 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255; a
  // field wider than 8 bits keeps only its top 8.
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  const ULONG value = (index & mask) >> shift;
  if (width >= 8) return value >> (width - 8);
  const ULONG maximum = (1u << width) - 1;
  return (value * 255 + maximum / 2) / maximum;
}

ULONG ByteToField(ULONG byte, ULONG mask) {
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  ULONG value;
  if (width >= 8) {
    value = byte << (width - 8);
  } else {
    const ULONG maximum = (1u << width) - 1;
    // The inverse of FieldToByte with rounding: 132 into a 5-bit field gives (132 * 31 + 127) /
    // 255 = 16, so 16 makes the round trip.
    value = (byte * maximum + 127) / 255;
  }
  return (value << shift) & mask;
}

// Shifting the mask down and adding one gives a power of two only for a single run of ones: 0x0F0
// gives 0x10, but 0x0B0 gives 0xC.
bool Contiguous(ULONG mask) { return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1); }

ULONG DistanceSquared(COLORREF a, COLORREF b) {
  const int r = static_cast<int>(GetRValue(a)) - GetRValue(b);
  const int g = static_cast<int>(GetGValue(a)) - GetGValue(b);
  const int bl = static_cast<int>(GetBValue(a)) - GetBValue(b);
  return static_cast<ULONG>(r * r + g * g + bl * bl);
}

}  // namespace

ColourFormat ColourFormatBgr() { return ColourFormat{}; }

bool ColourFormatFromMasks(ULONG red, ULONG green, ULONG blue, ColourFormat* format) {
  if (!Contiguous(red) || !Contiguous(green) || !Contiguous(blue)) return false;
  if ((red & green) || (red & blue) || (green & blue)) return false;
  format->mode = PAL_BITFIELDS;
  format->red = red;
  format->green = green;
  format->blue = blue;
  format->colours.clear();
  return true;
}

COLORREF ColourFormatToRgb(const ColourFormat& format, ULONG index) {
  // An index past the table reads as black, and the top byte of an entry is dropped.
  if (format.mode == PAL_INDEXED) return index < format.colours.size() ? format.colours[index] & 0xFFFFFF : 0;
  return RGB(FieldToByte(index, format.red), FieldToByte(index, format.green), FieldToByte(index, format.blue));
}

ULONG ColourFormatFromRgb(const ColourFormat& format, COLORREF colour) {
  if (format.mode != PAL_INDEXED) {
    return ByteToField(GetRValue(colour), format.red) | ByteToField(GetGValue(colour), format.green) |
           ByteToField(GetBValue(colour), format.blue);
  }
  ULONG best = 0;
  ULONG bestDistance = ~0u;
  // The search stops at an exact match; on a tie the lowest index wins, and an empty table gives
  // 0.
  for (ULONG i = 0; i < format.colours.size() && bestDistance != 0; ++i) {
    const ULONG distance = DistanceSquared(format.colours[i] & 0xFFFFFF, colour);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Indexed and direct formats never match, and direct formats compare only their masks, since ToRgb
// reads nothing else.
bool ColourFormatSame(const ColourFormat& a, const ColourFormat& b) {
  if ((a.mode == PAL_INDEXED) != (b.mode == PAL_INDEXED)) return false;
  if (a.mode == PAL_INDEXED) return a.colours == b.colours;
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace kelo::platform
