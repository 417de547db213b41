// The printer data values a device record takes from the printer queue.
#pragma once

#include "pdev.h"

// Starts the installed paper at the model's default and the property flags at 7, then
// takes each value the queue holds with its exact size: the colour description, device pels
// and halftone pattern size into the model copy, "InstalledForm" and "PtrPropData" (its
// low three bits) into the record. A missing value leaves its default.
void PdevReadPrinterValues(PDEV* pdev);
