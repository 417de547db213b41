// What the driver reports to the engine about its device: the GDIINFO and the DEVINFO.
#pragma once

#include "pdev.h"

// The device's capabilities for the record's geometry, surface size, settings and model;
// every field not set is zero.
void GdiInfoFill(const PDEV* pdev, GDIINFO* info);

// The drawing capabilities and the default palette of the record's raster model: a
// blue-green-red palette, created here and kept in the record, replacing one it had. FALSE
// with the last error when the palette cannot be made.
BOOL DevInfoFill(PDEV* pdev, DEVINFO* info);
