// The device record: one per device context the engine opens, from DrvEnablePDEV to
// DrvDisablePDEV. It is allocated zero-filled in one block with a private copy of the model
// record behind it, so that the record owns everything it points at.
#pragma once

#include <stddef.h>

#include "model/installed_paper.h"
#include "model/model_record.h"
#include "page_geometry.h"
#include "settings/document_settings.h"
#include "win32.h"

// "Plot" and "PDEV" read as little-endian u32.
#define PDEV_BEGIN_SIGNATURE 0x746F6C50u
#define PDEV_END_SIGNATURE 0x56454450u

typedef struct _PDEV {
  DWORD beginSignature;
  DWORD size;  // sizeof(PDEV), checked on every call
  HDEV hdev;   // the engine's device, from DrvCompletePDEV
  HSURF surface;
  HPALETTE palette;
  SURFOBJ* surfaceObject;  // the surface object of the latest validated call
  HANDLE printer;          // every WritePrinter goes to it
  ModelRecord* model;      // the copy behind this record
  DocumentSettings settings;
  SettingsPaper currentForm;
  InstalledPaper installedPaper;
  DWORD propertyFlags;  // "PtrPropData", bits 0..2
  PageGeometry geometry;
  DWORD resolution;  // dots per inch
  LONG surfaceHeight;
  LONG surfaceWidth;
  DWORD endSignature;
} PDEV;

static_assert(offsetof(PDEV, size) == 4 && offsetof(PDEV, hdev) == 8);
static_assert(offsetof(PDEV, surface) == 8 + sizeof(void*) && offsetof(PDEV, palette) == 8 + 2 * sizeof(void*));
static_assert(offsetof(PDEV, surfaceObject) == 8 + 3 * sizeof(void*) && offsetof(PDEV, printer) == 8 + 4 * sizeof(void*));
static_assert(offsetof(PDEV, model) == 8 + 5 * sizeof(void*) && offsetof(PDEV, settings) == 8 + 6 * sizeof(void*));
static_assert(offsetof(PDEV, currentForm) == offsetof(PDEV, settings) + SETTINGS_SIZE);
static_assert(offsetof(PDEV, installedPaper) == offsetof(PDEV, currentForm) + 24);
static_assert(offsetof(PDEV, propertyFlags) == offsetof(PDEV, installedPaper) + 88);
static_assert(offsetof(PDEV, geometry) == offsetof(PDEV, propertyFlags) + 4);
static_assert(offsetof(PDEV, resolution) == offsetof(PDEV, geometry) + sizeof(PageGeometry));
static_assert(offsetof(PDEV, surfaceHeight) == offsetof(PDEV, resolution) + 4);
static_assert(offsetof(PDEV, surfaceWidth) == offsetof(PDEV, resolution) + 8);
static_assert(offsetof(PDEV, endSignature) == offsetof(PDEV, resolution) + 12);
static_assert(sizeof(void*) != 8 || (offsetof(PDEV, settings) == 56 && offsetof(PDEV, endSignature) == 1216 && sizeof(PDEV) == 1224));

// Whether `pdev` is a live device record: both signatures and the size field in place.
BOOL PdevIsValid(const PDEV* pdev);

// The device record of a drawing surface, checked: NULL with ERROR_INVALID_HANDLE for a
// missing or damaged record, NULL with ERROR_PRINT_CANCELLED once the engine reports the job
// aborted. A record it returns has remembered `so` as its current surface object.
PDEV* PdevFromSurface(SURFOBJ* so);

// Allocates a zero-filled record with room for a copy of `model` behind it, sets its
// signatures, size, printer and model copy. NULL with ERROR_NOT_ENOUGH_MEMORY.
PDEV* PdevCreate(const ModelRecord* model, HANDLE printer);

// Deletes the record's palette and frees the record; its signatures are cleared first so
// that a stale pointer to it no longer validates.
void PdevFree(PDEV* pdev);
