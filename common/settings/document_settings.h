// The document settings record: the public DEVMODEW part followed by this driver family's
// private part, 1008 bytes in all. It travels between processes and is stored by the
// spooler, so every offset below is part of the format (little-endian, no padding).
#pragma once

#include <stddef.h>

#include "win32.h"

#define SETTINGS_PUBLIC_SIZE 220
#define SETTINGS_PRIVATE_SIZE 788
#define SETTINGS_SIZE (SETTINGS_PUBLIC_SIZE + SETTINGS_PRIVATE_SIZE)

#define SETTINGS_SPEC_VERSION 0x0401
#define SETTINGS_DRIVER_VERSION 0x0500
// "MDEP" read as a little-endian u32.
#define SETTINGS_PRIV_SIGNATURE 0x5045444Du
#define SETTINGS_PRIV_VERSION 0x1000u

// Bits of PrivFlags; no other bit survives a merge.
#define SETTINGS_PRIV_FILL_TRUETYPE 0x1u
#define SETTINGS_PRIV_QUICK_POSTER 0x2u
#define SETTINGS_PRIV_PASSED_THROUGH 0x4u

// dmPaperSize of the first FormList entry; entry i has code SETTINGS_FIRST_FORM_CODE + i.
#define SETTINGS_FIRST_FORM_CODE 0x4000
#define SETTINGS_DEFAULT_FORM_CODE 0x4001

// The result bit of a merge that had to repair the colour adjustment.
#define SETTINGS_COLOUR_ADJ_REPAIRED 0x20000000u

// The halftone colour adjustment in GDI's layout (24 bytes). The record carries it as data
// only; nothing here hands it to GDI.
typedef COLORADJUSTMENT SettingsColourAdjustment;

// The driver's block of the private part (596 bytes): what the first settings file stores.
typedef struct _KeloprnExtT {
  DWORD CutPos;     // 0 gap start, 1 gap middle, 2 gap end
  DWORD cutPages;   // labels between two cuts (CutMode 1)
  DWORD CutMode;    // 0 disabled, 1 every cutPages labels, 2 at job end
  DWORD PageKinds;  // 0 continuous, 1 gap, 2 black mark
  DWORD PageGap;    // micrometres
  DWORD Margin[4];  // top, bottom, left, right; 1/100 mm
  DWORD Unit;       // 0 mm, 1 inches
  DWORD Mirror;
  DWORD Img_180;
  DWORD ScaleMode;  // 0 unscaled, 2 fit to paper, 50..100 percent
  LONG ColorR;
  LONG ColorG;
  LONG ColorB;
  LONG Bright;
  LONG Contrast;
  LONG Mono;
  LONG QualityIdx;
  DWORD CmsMode;         // 0 profile by material, 1 none, 2 custom profile
  CHAR CmsProfile[512];  // ANSI path of the custom profile
} KeloprnExtT;

typedef struct _DocumentSettings {
  DEVMODEW dmPublic;
  KeloprnExtT ext;
  DWORD PrivSignature;
  DWORD PrivVersion;
  DWORD PrivFlags;
  SettingsColourAdjustment ColorAdj;
  BYTE reserved[156];
} DocumentSettings;

// The render driver's paper of a record: the form's size and imageable area, micrometres.
typedef struct _SettingsPaper {
  SIZEL size;
  RECTL imageableArea;
} SettingsPaper;

static_assert(sizeof(SettingsColourAdjustment) == 24 && offsetof(SettingsColourAdjustment, caReferenceWhite) == 14);
static_assert(offsetof(SettingsColourAdjustment, caContrast) == 16 && offsetof(SettingsColourAdjustment, caRedGreenTint) == 22);

static_assert(sizeof(DocumentSettings) == SETTINGS_SIZE && sizeof(KeloprnExtT) == 596);
static_assert(offsetof(DocumentSettings, dmPublic.dmDeviceName) == 0 && offsetof(DocumentSettings, dmPublic.dmSpecVersion) == 64);
static_assert(offsetof(DocumentSettings, dmPublic.dmDriverVersion) == 66 && offsetof(DocumentSettings, dmPublic.dmSize) == 68);
static_assert(offsetof(DocumentSettings, dmPublic.dmDriverExtra) == 70 && offsetof(DocumentSettings, dmPublic.dmFields) == 72);
static_assert(offsetof(DocumentSettings, dmPublic.dmOrientation) == 76 && offsetof(DocumentSettings, dmPublic.dmPaperSize) == 78);
static_assert(offsetof(DocumentSettings, dmPublic.dmPaperLength) == 80 && offsetof(DocumentSettings, dmPublic.dmPaperWidth) == 82);
static_assert(offsetof(DocumentSettings, dmPublic.dmScale) == 84 && offsetof(DocumentSettings, dmPublic.dmCopies) == 86);
static_assert(offsetof(DocumentSettings, dmPublic.dmPrintQuality) == 90 && offsetof(DocumentSettings, dmPublic.dmColor) == 92);
static_assert(offsetof(DocumentSettings, dmPublic.dmDuplex) == 94 && offsetof(DocumentSettings, dmPublic.dmYResolution) == 96);
static_assert(offsetof(DocumentSettings, dmPublic.dmFormName) == 102 && offsetof(DocumentSettings, dmPublic.dmPelsWidth) == 172);
static_assert(offsetof(DocumentSettings, dmPublic.dmPelsHeight) == 176 && offsetof(DocumentSettings, dmPublic.dmMediaType) == 196);
static_assert(offsetof(DocumentSettings, ext.CutPos) == 220 && offsetof(DocumentSettings, ext.cutPages) == 224);
static_assert(offsetof(DocumentSettings, ext.CutMode) == 228 && offsetof(DocumentSettings, ext.PageKinds) == 232);
static_assert(offsetof(DocumentSettings, ext.PageGap) == 236 && offsetof(DocumentSettings, ext.Margin) == 240);
static_assert(offsetof(DocumentSettings, ext.Unit) == 256 && offsetof(DocumentSettings, ext.Mirror) == 260);
static_assert(offsetof(DocumentSettings, ext.Img_180) == 264 && offsetof(DocumentSettings, ext.ScaleMode) == 268);
static_assert(offsetof(DocumentSettings, ext.ColorR) == 272 && offsetof(DocumentSettings, ext.ColorG) == 276);
static_assert(offsetof(DocumentSettings, ext.ColorB) == 280 && offsetof(DocumentSettings, ext.Bright) == 284);
static_assert(offsetof(DocumentSettings, ext.Contrast) == 288 && offsetof(DocumentSettings, ext.Mono) == 292);
static_assert(offsetof(DocumentSettings, ext.QualityIdx) == 296 && offsetof(DocumentSettings, ext.CmsMode) == 300);
static_assert(offsetof(DocumentSettings, ext.CmsProfile) == 304 && offsetof(DocumentSettings, PrivSignature) == 816);
static_assert(offsetof(DocumentSettings, PrivVersion) == 820 && offsetof(DocumentSettings, PrivFlags) == 824);
static_assert(offsetof(DocumentSettings, ColorAdj) == 828 && offsetof(DocumentSettings, reserved) == 852);
static_assert(sizeof(SettingsPaper) == 24 && offsetof(SettingsPaper, imageableArea) == 8);
