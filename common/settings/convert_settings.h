// Copying settings between records of different public and private sizes.
#pragma once

#include "settings/document_settings.h"

// Copies `in` into `out` as far as both reach: the public part up to the smaller dmSize, the
// private parts (each behind its own public part) up to the smaller dmDriverExtra. `out`
// keeps its own sizes and driver version and gets the dmSpecVersion of its public size.
// Each record must hold dmSize + dmDriverExtra bytes. Returns the bytes copied, or -1 when
// a record is missing, `in` has an unknown public size and no dmSpecVersion, or `out`'s
// version cannot be told.
LONG ConvertSettings(const DEVMODEW* in, DEVMODEW* out);
