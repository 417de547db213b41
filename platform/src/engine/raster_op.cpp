#include "engine/raster_op.h"

namespace kelo::platform {

ULONG Rop3Apply(BYTE rop3, ULONG pattern, ULONG source, ULONG destination) {
  switch (rop3) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return source;
    case 0xF0: return pattern;
    case 0xAA: return destination;
    default: break;
  }
  // Bit n of the code is the result for the P, S and D bits that form n = 4P + 2S + D. Each set
  // entry adds the bits where all three inputs match; for example, 0xCC sets entries 2, 3, 6 and
  // 7, all of which have S set, which gives S.
  ULONG result = 0;
  for (int entry = 0; entry < 8; ++entry) {
    if (!((rop3 >> entry) & 1)) continue;
    result |= ((entry & 4) ? pattern : ~pattern) & ((entry & 2) ? source : ~source) & ((entry & 1) ? destination : ~destination);
  }
  return result;
}

bool Rop3FromMix(ULONG mix, BYTE* rop3) {
  if (mix < 1 || mix > 16) return false;
  // mix - 1 is the 4-entry table over (pen, destination); the source takes no part.
  const ULONG table = mix - 1;
  BYTE code = 0;
  for (int entry = 0; entry < 8; ++entry) {
    // The source bit plays no part, so entries that differ only in S receive the same table bit.
    const int pen = (entry >> 2) & 1;
    const int destination = entry & 1;
    if ((table >> ((pen << 1) | destination)) & 1) code = static_cast<BYTE>(code | (1 << entry));
  }
  *rop3 = code;
  return true;
}

}  // namespace kelo::platform
