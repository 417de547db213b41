// The per-sheet block that the printer interface driver (keloui) allocates for every property
// sheet and passes as the sheet's UserData to the property-sheet extension (keloext). Both
// libraries are built from this one declaration: the extension's page state first (zero when
// the extension first sees the block), then the host's members. The layout is fixed here once
// and checked below, so that the two libraries always agree on it.
#pragma once

#include <stddef.h>

#include "model/model_record.h"
#include "settings/document_settings.h"

typedef struct _PrinterContext PrinterContext;

// The Label page's state; lengths in 1/100 mm.
typedef struct _LabelPageState {
  HANDLE hPage;     // as the host returned it when the page was added
  INT Unit;         // 0 millimetres, 1 inches
  INT Orientation;  // 0 landscape, 1 portrait
  INT Mirror;
  INT Img_180;
  double Margin[4];  // top, bottom, left, right
  INT Material;      // label material 4..10
  INT PageKinds;     // 0 continuous, 1 gap, 2 black mark
  INT Updating;      // nonzero while the page writes its own controls
  double PageGapDlg;
  INT ScaleMode;     // 0 original size, 1 custom percentage, 2 fit to paper
  INT ScalePercent;  // 50..200
  double Width;
  double Length;
  INT CurSelForm;  // FormCount: the custom entry "USER"
  double MaxMarginLR;
  double MaxMarginTB;
  ULONGLONG Applied;
  FORM_INFO_1A* FormList;  // owned; released with LocalFree
  DWORD FormCount;
} LabelPageState;

// The Appearance page's state and its preview.
typedef struct _AppearancePageState {
  HANDLE hPage;
  // The order of the same seven fields in KeloprnExtT: copied as one 28-byte block.
  INT ColorR;
  INT ColorG;
  INT ColorB;
  INT Bright;
  INT Contrast;
  INT Mono;
  INT QualityIdx;  // 0 Best, 1 Normal, 2 Economy, 3 Draft
  INT PreviewR;    // the balance the luminance buffer was last computed with
  INT PreviewG;
  INT PreviewB;
  ULONGLONG Applied;
  HBITMAP hBefore;
  HBITMAP hAfter;
  DWORD PictureWidth;
  DWORD PictureStride;
  DWORD PictureHeight;
  BYTE* SourcePixels;   // owned
  BYTE* WorkingPixels;  // owned
  float* LumaChroma;    // owned: Y, U, V per pixel
} AppearancePageState;

// The Layout page's state.
typedef struct _LayoutPageState {
  HANDLE hPage;
  INT CutPos;            // 0..2
  INT Copies;            // 1..999
  INT CutMode;           // 0..2
  INT cutPages;          // 1..100
  INT CmsMode;           // 0..2
  CHAR CmsProfile[512];  // NUL-terminated ANSI path
  INT Updating;
  ULONGLONG Applied;
} LayoutPageState;

// The Status and About pages' state.
typedef struct _PlainPageState {
  HANDLE hPage;
  ULONGLONG Applied;
} PlainPageState;

typedef struct _DlgSheetData {
  // The extension's members.
  PROPSHEETUI_INFO Info;  // the callback information as it arrived at initialisation
  LabelPageState LabelPage;
  AppearancePageState AppearancePage;
  LayoutPageState LayoutPage;
  PlainPageState StatusPage;
  PlainPageState AboutPage;
  // The host's members.
  HANDLE hPrinter;
  const ModelFormTable* BuiltinForms;  // the model's forms
  const LONG* MaxPaperSize;            // the model's maximum width, then maximum length
  DEVMODEW* pdmIn;                     // the caller's input record, or the context's settings
  DEVMODEW* pdmOut;                    // the caller's output record, or the scratch record
  DocumentSettings* dmOutput;          // the record the pages edit
  PrinterContext* HostContext;         // the host's own; not for the extension
  LPWSTR PrinterName;                  // of the current call
  DocumentSettings Scratch;
} DlgSheetData;

static_assert(sizeof(LabelPageState) == 152 && offsetof(LabelPageState, Margin) == 24);
static_assert(offsetof(LabelPageState, PageGapDlg) == 72 && offsetof(LabelPageState, CurSelForm) == 104);
static_assert(offsetof(LabelPageState, Applied) == 128 && offsetof(LabelPageState, FormCount) == 144);
static_assert(sizeof(AppearancePageState) == 112 && offsetof(AppearancePageState, QualityIdx) == 32);
static_assert(offsetof(AppearancePageState, Applied) == 48 && offsetof(AppearancePageState, PictureWidth) == 72);
static_assert(offsetof(AppearancePageState, SourcePixels) == 88 && offsetof(AppearancePageState, LumaChroma) == 104);
static_assert(sizeof(LayoutPageState) == 552 && offsetof(LayoutPageState, CmsProfile) == 28);
static_assert(offsetof(LayoutPageState, Updating) == 540 && offsetof(LayoutPageState, Applied) == 544);
static_assert(sizeof(PlainPageState) == 16);
static_assert(offsetof(DlgSheetData, LabelPage) == 48 && offsetof(DlgSheetData, AppearancePage) == 200);
static_assert(offsetof(DlgSheetData, LayoutPage) == 312 && offsetof(DlgSheetData, StatusPage) == 864);
static_assert(offsetof(DlgSheetData, AboutPage) == 880 && offsetof(DlgSheetData, hPrinter) == 896);
static_assert(offsetof(DlgSheetData, BuiltinForms) == 904 && offsetof(DlgSheetData, MaxPaperSize) == 912);
static_assert(offsetof(DlgSheetData, pdmIn) == 920 && offsetof(DlgSheetData, pdmOut) == 928);
static_assert(offsetof(DlgSheetData, dmOutput) == 936 && offsetof(DlgSheetData, HostContext) == 944);
static_assert(offsetof(DlgSheetData, PrinterName) == 952 && offsetof(DlgSheetData, Scratch) == 960);
static_assert(sizeof(DlgSheetData) == 960 + SETTINGS_SIZE);
// The seven appearance values travel as one block between the page state and the record.
static_assert(offsetof(AppearancePageState, QualityIdx) - offsetof(AppearancePageState, ColorR) ==
              offsetof(KeloprnExtT, QualityIdx) - offsetof(KeloprnExtT, ColorR));
