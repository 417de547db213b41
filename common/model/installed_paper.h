// The paper loaded in the printer, as the "InstalledForm" printer data value holds it
// (88 bytes), and its default taken from the model.
#pragma once

#include <stddef.h>

#include "model/model_record.h"

typedef struct _InstalledPaper {
  WCHAR name[32];
  LONG width;
  LONG length;  // 0: roll paper
  LONG left;    // imageable area
  LONG top;
  LONG right;
  LONG bottom;
} InstalledPaper;

static_assert(sizeof(InstalledPaper) == 88 && offsetof(InstalledPaper, width) == 64);
static_assert(offsetof(InstalledPaper, left) == 72 && offsetof(InstalledPaper, bottom) == 84);

// The model's second form (the default paper, code 0x4001): its name, size and imageable
// area inside its margins. All zero for a model with fewer than two forms.
void InstalledPaperDefault(const ModelRecord* model, InstalledPaper* paper);
