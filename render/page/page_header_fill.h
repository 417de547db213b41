// The page header of one page from the device's settings: the picture's size in the
// device's direction and the page parameters the printer acts on.
#pragma once

#include "job/page_record.h"
#include "settings/document_settings.h"

// Fills `header` for a page whose printable picture is pageWidth x pageLength pixels (PW x PL):
// width and height are PW x PL in portrait (dmOrientation 1), else PL x PW. FALSE, with the
// header untouched, when the sides describe no picture.
BOOL PageHeaderFill(const DocumentSettings* settings, LONG pageWidth, LONG pageLength, PageHeader* header);
