/*
 * Finds device contexts by handle and turns their drawing state into colours. The brush or pen
 * colour is the stock object's colour, or the context's own DC colour when DC_BRUSH or DC_PEN is
 * selected.
 */
#include "gdi/device_context.h"

#include "gdi/stock_objects.h"

namespace kelo::platform {

std::shared_ptr<DeviceContext> DeviceContextGet(HDC hdc) { return EngineHandleGetAs<DeviceContext>(hdc); }

std::shared_ptr<Surface> DeviceContextSurface(const DeviceContext& dc) { return SurfaceFromHandle(dc.surface); }

// Only the low 24 bits of the COLORREF, red, green and blue, are converted to the device's index.
// The top byte is dropped.
ULONG DeviceContextColour(const DeviceContext& dc, COLORREF colour) { return ColourFormatFromRgb(dc.deviceColours, colour & 0xFFFFFF); }

bool DeviceContextBrushColour(const DeviceContext& dc, COLORREF* colour) {
  if (dc.brush == NULL_BRUSH) return false;
  *colour = dc.brush == DC_BRUSH ? dc.brushColour : StockObjectColour(dc.brush);
  return true;
}

bool DeviceContextPenColour(const DeviceContext& dc, COLORREF* colour) {
  if (dc.pen == NULL_PEN) return false;
  *colour = dc.pen == DC_PEN ? dc.penColour : StockObjectColour(dc.pen);
  return true;
}

}  // namespace kelo::platform
