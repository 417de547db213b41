// How a device context's drawing reaches the surface: to the driver's Drv* call when the
// driver hooked it when it associated the surface, else to the engine's own Eng* call, as
// the system's engine does. The clip handed along covers the surface, and is trivial when
// the drawing lies inside it.
#pragma once

#include <memory>

#include "gdi/device_context.h"

namespace kelo::platform {

struct DrawTarget {
  std::shared_ptr<Surface> surface;
  CLIPOBJ clip{};
  SURFOBJ* Object() const { return &surface->obj; }
};

// The context's surface for a call whose drawing covers `extent`; false with
// ERROR_INVALID_HANDLE when the driver deleted it.
bool DrawTargetGet(const DeviceContext& dc, const RECTL& extent, DrawTarget* target);

BOOL RouteBitBlt(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, POINTL* sourcePoint,
                 BRUSHOBJ* brush, ROP4 rop4);
BOOL RouteCopyBits(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, POINTL* sourcePoint);
BOOL RouteStretchBlt(const DeviceContext& dc, DrawTarget& target, SURFOBJ* source, XLATEOBJ* xlate, RECTL* rect, RECTL* sourceRect,
                     ULONG mode);
BOOL RouteLineTo(const DeviceContext& dc, DrawTarget& target, BRUSHOBJ* pen, POINTL from, POINTL to, RECTL* bounds, MIX mix);
BOOL RouteTextOut(const DeviceContext& dc, DrawTarget& target, STROBJ* text, FONTOBJ* font, RECTL* opaqueRect, BRUSHOBJ* foreground,
                  BRUSHOBJ* opaque, MIX mix);

// A solid brush of the device colour for a program's colour.
BRUSHOBJ BrushFromColour(const DeviceContext& dc, COLORREF colour);

}  // namespace kelo::platform
