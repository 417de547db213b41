/*
 * A stock handle is kStockBase plus its index times kStockStep, so index 3 gives 0x8030, and
 * StockObjectIndex reverses this.
 */
#include "gdi/stock_objects.h"

namespace kelo::platform {
namespace {

constexpr uintptr_t kStockBase = 0x8000;
constexpr uintptr_t kStockStep = 0x10;

bool IsStock(int index) { return (index >= WHITE_BRUSH && index <= NULL_PEN) || index == DC_BRUSH || index == DC_PEN; }

}  // namespace

HGDIOBJ StockObjectHandle(int index) {
  if (!IsStock(index)) return nullptr;
  return reinterpret_cast<HGDIOBJ>(kStockBase + kStockStep * static_cast<uintptr_t>(index));
}

int StockObjectIndex(HGDIOBJ object) {
  const auto value = reinterpret_cast<uintptr_t>(object);
  // Values below the base, or off the 0x10 grid, are not stock handles.
  if (value < kStockBase || (value - kStockBase) % kStockStep != 0) return -1;
  const uintptr_t index = (value - kStockBase) / kStockStep;
  // The bound is checked before narrowing, so a huge handle cannot wrap into a valid int index.
  return index <= DC_PEN && IsStock(static_cast<int>(index)) ? static_cast<int>(index) : -1;
}

bool StockObjectIsBrush(int index) { return (index >= WHITE_BRUSH && index <= NULL_BRUSH) || index == DC_BRUSH; }

COLORREF StockObjectColour(int index) {
  switch (index) {
    case WHITE_BRUSH:
    case WHITE_PEN: return RGB(255, 255, 255);
    case LTGRAY_BRUSH: return RGB(192, 192, 192);
    case GRAY_BRUSH: return RGB(128, 128, 128);
    case DKGRAY_BRUSH: return RGB(64, 64, 64);
    default: return RGB(0, 0, 0);
  }
}

}  // namespace kelo::platform
