// The label sizes the Label page and the Manage labels dialog offer: the model's built-in
// forms (for the page), then every user form of the printer's form database that the model
// can print and that is at least 50.8 by 25.4 mm, in the spooler's order. Entry i of the
// page's list is the paper code 0x4000 + i.
//
// One allocation of count * 240 bytes: the level-1 records first, then a 200-byte name slot
// per entry that its record's name points into; names longer than 199 bytes are cut.
// Released with LabelFormListFree (the local-memory allocator).
#pragma once

#include "model/model_record.h"
#include "win32.h"

constexpr size_t kLabelFormNameSlot = 200;
constexpr size_t kLabelFormEntryBytes = sizeof(FORM_INFO_1A) + kLabelFormNameSlot;
static_assert(kLabelFormEntryBytes == 240);

// The list, or NULL (count 0) when the spooler cannot enumerate the forms, memory runs out or
// nothing passes; each failure is logged. `maxPaperSize` is the model's maximum width, then
// maximum length, in micrometres.
FORM_INFO_1A* LabelFormListBuild(HANDLE printer, const ModelFormTable* builtinForms, const LONG* maxPaperSize, BOOL includeBuiltins,
                                 DWORD* count);
void LabelFormListFree(FORM_INFO_1A* list);
