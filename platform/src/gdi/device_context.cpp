#include "gdi/device_context.h"

#include "gdi/stock_objects.h"

namespace kelo::platform {

std::shared_ptr<DeviceContext> DeviceContextGet(HDC hdc) { return EngineHandleGetAs<DeviceContext>(hdc); }

std::shared_ptr<Surface> DeviceContextSurface(const DeviceContext& dc) { return SurfaceFromHandle(dc.surface); }

ULONG DeviceContextColor(const DeviceContext& dc, COLORREF color) { return ColorFormatFromRgb(dc.deviceColors, color & 0xFFFFFF); }

bool DeviceContextBrushColor(const DeviceContext& dc, COLORREF* color) {
  if (dc.brush == NULL_BRUSH) return false;
  *color = dc.brush == DC_BRUSH ? dc.brushColor : StockObjectColor(dc.brush);
  return true;
}

bool DeviceContextPenColor(const DeviceContext& dc, COLORREF* color) {
  if (dc.pen == NULL_PEN) return false;
  *color = dc.pen == DC_PEN ? dc.penColor : StockObjectColor(dc.pen);
  return true;
}

}  // namespace kelo::platform
