// The page output procedure after the device has been validated: the page header, then the
// surface turned into the printer's picture (colour adjustment, 180-degree turn, mirror,
// colour management, margins, landscape turn) and written as the page data.
#pragma once

#include "settings/document_settings.h"

typedef struct _PageInput {
  HANDLE printer;              // every WritePrinter goes here
  DocumentSettings* settings;  // the device's settings; the page stores Mono in them
  LONG resolution;             // dots per inch
  LONG printableWidth;         // micrometres, of the page geometry
  LONG printableLength;
  const BYTE* surface;  // bottom row first, blue-green-red, rows of exactly 3 x width bytes
  LONG surfaceWidth;
  LONG surfaceHeight;
} PageInput;

// Writes the page's header and data. The header's write result is ignored; the result is
// that of the data write. A page whose buffers cannot be allocated fails with
// ERROR_NOT_ENOUGH_MEMORY after its header, with no data written and nothing kept; sides that
// describe no picture fail with ERROR_INVALID_DATA before anything is written.
BOOL PagePipelineRun(const PageInput* page);
