// The sample property sheet and wizard of the test resource script: three plain pages each,
// whose clicks mark the sheet changed. The sample program pictures them and the picture test
// compares the sheet with its reference picture.
#pragma once

#include "win32.h"

namespace kelo::testing {

// Runs the sheet ("RZ-T300 Properties") or the wizard ("Veltrane Printer Setup") modally on
// the calling thread; returns PropertySheetW's result.
INT_PTR SampleSheetRun(bool wizard);

}  // namespace kelo::testing
