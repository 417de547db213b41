// Opening and closing the driver's device for a device context: the engine device (HDEV),
// the driver's PDEV with its GDIINFO and DEVINFO, and the surface the driver draws on.
#pragma once

#include "gdi/device_context.h"

namespace kelo::platform {

// DrvEnablePDEV (settings may be null), DrvCompletePDEV and DrvEnableSurface, in that order.
// The surface must be an engine bitmap associated with the device. False with the last
// error, and everything undone, when any step fails.
bool DeviceEnable(DeviceContext& dc, DEVMODEW* settings);

// DrvDisableSurface and DrvDisablePDEV.
void DeviceDisable(DeviceContext& dc);

}  // namespace kelo::platform
