// Where the page lies on the paper, and how large the page surface is. Lengths are
// micrometres, user margins hundredths of a millimetre, the resolution dots per inch.
#pragma once

#include <stddef.h>

#include "model/installed_paper.h"
#include "model/model_record.h"
#include "settings/document_settings.h"

typedef struct _PageGeometry {
  LONG paperWidth;  // the paper the page is laid out on, fitted and oriented
  LONG paperLength;
  LONG printableX;  // top-left corner of the printable area on that paper
  LONG printableY;
  LONG printableWidth;  // the page as the application sees it, before user margins
  LONG printableLength;
} PageGeometry;

static_assert(sizeof(PageGeometry) == 24 && offsetof(PageGeometry, printableX) == 8);
static_assert(offsetof(PageGeometry, printableWidth) == 16);

// Fits `form` (size and imageable area, from the settings merge) onto the paper the printer
// offers, turns it for `orientation` (DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE) and clips the
// imageable area by the device margins. An area the margins leave nothing of comes out with
// a zero or negative extent.
void PageGeometryCompute(const ModelRecord* model, const SettingsPaper* form, const InstalledPaper* installed, DWORD propertyFlags,
                         short orientation, PageGeometry* geometry);

// Whole pixels of a length: (resolution × (v / 100) + 127) / 254, truncating, saturated to
// the range of a LONG.
LONG px(LONG resolution, LONGLONG micrometres);

// Pixels of a surface side: px rounded up to a multiple of 4, so that a row of 3-byte pixels
// fills whole 32-bit words.
LONG pxs(LONG resolution, LONGLONG micrometres);

// The printable length left between two user margins (1/100 mm), in micrometres; negative
// when the margins take more than the whole length.
LONGLONG PageExtentInsideMargins(LONG printable, DWORD marginBefore, DWORD marginAfter);

// The page surface's width and height in pixels: the printable area less the user margins.
// A side that comes out zero or negative means the margins leave no page.
void PageSurfaceSize(const PageGeometry* geometry, const KeloprnExtT* ext, LONG resolution, LONG* width, LONG* height);
