// The exported line calls: MoveToEx and LineTo from the current position in the pen's colour.
#include <algorithm>

#include "engine/coordinate_limit.h"
#include "gdi/draw_route.h"
#include "win32/errors.h"

using namespace kelo::platform;

extern "C" {

KELO_IMPORT BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return DeviceContextRun(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (lppt) *lppt = dc.position;
    dc.position = {x, y};
    return TRUE;
  });
}

// The line leaves out its end point, which becomes the current position. The null pen draws nothing.
KELO_IMPORT BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  return DeviceContextRun(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    const POINTL from = {dc.position.x, dc.position.y};
    const POINTL to = {x, y};
    if (!CoordinateInRange(from.x) || !CoordinateInRange(from.y) || !CoordinateInRange(to.x) || !CoordinateInRange(to.y)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    dc.position = {x, y};
    COLORREF colour;
    if (!DeviceContextPenColour(dc, &colour)) return TRUE;
    RECTL bounds = {std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1, std::max(from.y, to.y) + 1};
    DrawTarget target;
    if (!DrawTargetGet(dc, bounds, &target)) return FALSE;
    BRUSHOBJ pen = BrushFromColour(dc, colour);
    return RouteLineTo(dc, target, &pen, from, to, &bounds, R2_COPYPEN | (R2_COPYPEN << 8));
  });
}

}  // extern "C"
