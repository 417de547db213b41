// Raster operations: each result bit is a function of the pattern (P), source (S) and
// destination (D) bits, given as the 8-entry truth table of a ternary code (SRCCOPY's 0xCC
// is S, PATCOPY's 0xF0 is P, 0xAA leaves D as it was).
#pragma once

#include "win32/base.h"

namespace kelo::platform {

ULONG Rop3Apply(BYTE rop3, ULONG pattern, ULONG source, ULONG destination);

inline bool Rop3UsesPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }
inline bool Rop3UsesSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
inline bool Rop3UsesDestination(BYTE rop3) { return ((rop3 >> 1) ^ rop3) & 0x55; }

// The ternary code of a line or text mix (R2_BLACK 1 to R2_WHITE 16), the pen as the pattern;
// false for a value outside that range.
bool Rop3FromMix(ULONG mix, BYTE* rop3);

}  // namespace kelo::platform
