/*
 * Maps the fields of a printer status record to the numbers of their texts. An unknown value falls
 * back to a catch-all number, and an ink level of 15 or more returns 0 so that the caller shows
 * the number itself.
 */
#include "status_texts.h"

namespace {

constexpr DWORD kInkLowBelow = 15;

}  // namespace

UINT PrintStatusTextNumber(DWORD printStatus) {
  switch (printStatus) {
    case PRINT_STATUS_ERROR: return 191;
    case PRINT_STATUS_BUSY: return 192;
    case PRINT_STATUS_IDLE: return 193;
    case PRINT_STATUS_CHECKING: return 194;
    default: return 195;
  }
}

UINT PaperStatusTextNumber(DWORD paperStatus) {
  switch (paperStatus) {
    case 0: return 182;
    case 2: return 183;
    // Paper statuses 4 and 5 share one text.
    case 4:
    case 5: return 184;
    case 6: return 185;
    case 12: return 188;
    case 23: return 187;
    case 26: return 186;
    default: return 190;
  }
}

UINT InkTextNumber(DWORD inkRemaining) {
  if (inkRemaining == 0) return 180;
  // For example, a level of 14 gives 181, and a level of 15 gives 0.
  if (inkRemaining < kInkLowBelow) return 181;
  return 0;
}
