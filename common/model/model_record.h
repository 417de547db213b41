// The model record: the fixed capabilities of the printer model, loaded from the driver's data
// file. The file is a 256-byte header and a variable part holding the init string, the forms
// and the pens; all integers little-endian, lengths in micrometres.
//
// In memory the record repeats the header's first 232 bytes unchanged, turns the three
// descriptors into references into its own copy of the variable part, and is followed by
// that copy in the same block. Loaded records are read-only apart from the device name.
#pragma once

#include <stddef.h>

#include "win32.h"

// "Plot" read as a little-endian u32.
#define MODEL_SIGNATURE 0x746F6C50u
#define MODEL_HEADER_SIZE 256
#define MODEL_FORM_SIZE 56
#define MODEL_PEN_SIZE 2

// Flag bits of the record. Bits 2 and 6 belong to the render driver's drawing capabilities.
#define MODEL_FLAG_RASTER 0x0001u  // raster device; clear: pen plotter
#define MODEL_FLAG_COLOUR 0x0002u  // colour capable
#define MODEL_FLAG_BEZIERS 0x0004u
#define MODEL_FLAG_QUALITY_LOW 0x0008u  // default print quality low
#define MODEL_FLAG_WINDING_FILL 0x0040u
#define MODEL_FLAG_ROLL_PAPER 0x0080u  // forms of length 0 (open length) allowed
#define MODEL_FLAG_TRAY_SIZE 0x0100u   // tray width and length valid
#define MODEL_FLAG_PLOTTER 0x0200u     // set on load for every pen plotter
#define MODEL_FLAGS_KEPT 0x3FFFu       // bits 14..31 are cleared on load

// One form of the model (56 bytes in the file and in memory).
typedef struct _ModelForm {
  CHAR name[32];  // 8-bit, NUL-terminated
  LONG width;
  LONG length;  // 0: roll paper of open length
  LONG marginLeft;
  LONG marginTop;
  LONG marginRight;
  LONG marginBottom;
} ModelForm;

// The three tables of the variable part: count, entry size and the entries in the record's
// own copy of the variable part. A table that is not usable is all zero.
typedef struct _ModelInitString {
  WORD count;
  WORD size;
  BYTE* data;
} ModelInitString;

typedef struct _ModelFormTable {
  WORD count;
  WORD size;
  ModelForm* entries;
} ModelFormTable;

typedef struct _ModelPenTable {
  WORD count;
  WORD size;
  WORD* entries;  // pen colour indexes 0..10
} ModelPenTable;

typedef struct _ModelRecord {
  DWORD signature;
  DWORD reserved;
  WORD headerSize;
  WORD extraSize;  // bytes of the variable part behind the record
  CHAR deviceName[32];
  LONG maxWidth;  // maxWidth and maxLength stay adjacent: the pages take them as one pair
  LONG maxLength;
  LONG marginLeft;
  LONG marginTop;
  LONG marginRight;
  LONG marginBottom;
  DWORD flags;
  LONG plotResolutionX;
  LONG plotResolutionY;
  WORD rasterResolutionX;
  WORD rasterResolutionY;
  WORD deviceLevel;
  WORD maxScale;  // percent; 0: scaling not offered
  WORD penCount;
  WORD maxCopies;
  WORD pointLimit;
  WORD maxQuality;  // quality levels; 0: quality not offered
  LONG trayWidth;
  LONG trayLength;
  COLORINFO colourInfo;
  DWORD devPelsDpi;
  DWORD htPatternSize;
  ModelInitString initString;
  ModelFormTable forms;
  ModelPenTable pens;
} ModelRecord;

// The header's fields up to the halftone pattern size keep their file offsets.
static_assert(offsetof(ModelRecord, headerSize) == 8 && offsetof(ModelRecord, extraSize) == 10);
static_assert(offsetof(ModelRecord, deviceName) == 12 && offsetof(ModelRecord, maxWidth) == 44);
static_assert(offsetof(ModelRecord, maxLength) == 48 && offsetof(ModelRecord, marginLeft) == 52);
static_assert(offsetof(ModelRecord, marginBottom) == 64 && offsetof(ModelRecord, flags) == 68);
static_assert(offsetof(ModelRecord, plotResolutionX) == 72 && offsetof(ModelRecord, plotResolutionY) == 76);
static_assert(offsetof(ModelRecord, rasterResolutionX) == 80 && offsetof(ModelRecord, rasterResolutionY) == 82);
static_assert(offsetof(ModelRecord, deviceLevel) == 84 && offsetof(ModelRecord, maxScale) == 86);
static_assert(offsetof(ModelRecord, penCount) == 88 && offsetof(ModelRecord, maxCopies) == 90);
static_assert(offsetof(ModelRecord, pointLimit) == 92 && offsetof(ModelRecord, maxQuality) == 94);
static_assert(offsetof(ModelRecord, trayWidth) == 96 && offsetof(ModelRecord, trayLength) == 100);
static_assert(offsetof(ModelRecord, colourInfo) == 104 && offsetof(ModelRecord, devPelsDpi) == 224);
static_assert(offsetof(ModelRecord, htPatternSize) == 228 && offsetof(ModelRecord, initString) == 232);
static_assert(sizeof(ModelForm) == MODEL_FORM_SIZE && offsetof(ModelForm, width) == 32);
static_assert(offsetof(ModelForm, marginBottom) == 52);
static_assert(offsetof(ModelFormTable, entries) == sizeof(void*));
// The variable part follows the record at an address fit for its tables.
static_assert(sizeof(ModelRecord) % alignof(ModelRecord) == 0 && alignof(ModelRecord) >= alignof(ModelForm));

// Loads and checks the driver's data file (opened for shared reading). NULL when the file
// cannot be opened (its error), or is short, malformed or refused (ERROR_INVALID_DATA).
ModelRecord* ModelRecordLoad(LPCWSTR dataFile);

// The same loading and checks over a data file's bytes held in memory.
ModelRecord* ModelRecordLoadBytes(const BYTE* data, SIZE_T size);

// Frees a record made by ModelRecordLoad or ModelRecordLoadBytes.
void ModelRecordFree(ModelRecord* model);

// Bytes of the record together with its variable part.
SIZE_T ModelRecordSize(const ModelRecord* model);

// Copies the record with its variable part into `buffer` (ModelRecordSize bytes, aligned
// for a ModelRecord) and points the copy's tables at the copy's own variable part.
ModelRecord* ModelRecordCopy(const ModelRecord* model, void* buffer);

// The device colour description used when the data file gives none.
void ModelDefaultColourInfo(COLORINFO* colourInfo);
