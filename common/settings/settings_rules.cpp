#include "settings/settings_rules.h"

#include <initializer_list>

namespace {

constexpr WORD kColourAdjustmentSize = sizeof(SettingsColourAdjustment);
constexpr WORD kGammaDefault = 10000;
constexpr WORD kGammaMin = 1344;
constexpr WORD kGammaMax = 65000;
constexpr WORD kIlluminantMax = 8;
constexpr WORD kReferenceBlackMax = 4000;
constexpr WORD kReferenceWhiteMin = 6000;
constexpr WORD kReferenceWhiteMax = 10000;
constexpr SHORT kAdjustMin = -100;
constexpr SHORT kAdjustMax = 100;

constexpr DWORD kCutPagesMax = 1000;
constexpr DWORD kPageGapMax = 10000;  // micrometres

// Keeps `value` when it lies in [low, high], else replaces it by `fallback`; FALSE on a change.
template <typename T>
BOOL Keep(T* value, T low, T high, T fallback) {
  if (*value >= low && *value <= high) return TRUE;
  *value = fallback;
  return FALSE;
}

BOOL ScaleModeValid(DWORD mode) { return mode == 0 || mode == 2 || (mode >= 50 && mode <= 100); }

}  // namespace

void SettingsColourAdjustmentDefault(SettingsColourAdjustment* adjustment) {
  *adjustment = {};
  adjustment->caSize = kColourAdjustmentSize;
  adjustment->caRedGamma = kGammaDefault;
  adjustment->caGreenGamma = kGammaDefault;
  adjustment->caBlueGamma = kGammaDefault;
  adjustment->caReferenceWhite = kReferenceWhiteMax;
}

BOOL SettingsColourAdjustmentCheck(SettingsColourAdjustment* adjustment) {
  if (adjustment->caSize != kColourAdjustmentSize) {
    SettingsColourAdjustmentDefault(adjustment);
    return FALSE;
  }
  SettingsColourAdjustment fallback;
  SettingsColourAdjustmentDefault(&fallback);
  // Every member is checked, so the bitwise & (no short circuit).
  return Keep<WORD>(&adjustment->caIlluminantIndex, 0, kIlluminantMax, fallback.caIlluminantIndex) &
         Keep<WORD>(&adjustment->caRedGamma, kGammaMin, kGammaMax, fallback.caRedGamma) &
         Keep<WORD>(&adjustment->caGreenGamma, kGammaMin, kGammaMax, fallback.caGreenGamma) &
         Keep<WORD>(&adjustment->caBlueGamma, kGammaMin, kGammaMax, fallback.caBlueGamma) &
         Keep<WORD>(&adjustment->caReferenceBlack, 0, kReferenceBlackMax, fallback.caReferenceBlack) &
         Keep<WORD>(&adjustment->caReferenceWhite, kReferenceWhiteMin, kReferenceWhiteMax, fallback.caReferenceWhite) &
         Keep<SHORT>(&adjustment->caContrast, kAdjustMin, kAdjustMax, fallback.caContrast) &
         Keep<SHORT>(&adjustment->caBrightness, kAdjustMin, kAdjustMax, fallback.caBrightness) &
         Keep<SHORT>(&adjustment->caColorfulness, kAdjustMin, kAdjustMax, fallback.caColorfulness) &
         Keep<SHORT>(&adjustment->caRedGreenTint, kAdjustMin, kAdjustMax, fallback.caRedGreenTint);
}

void SettingsExtCheck(KeloprnExtT* ext, SHORT paperWidth, SHORT paperLength) {
  Keep<DWORD>(&ext->CutPos, 0, 2, 0);
  Keep<DWORD>(&ext->cutPages, 0, kCutPagesMax, 1);
  Keep<DWORD>(&ext->CutMode, 0, 2, 1);
  Keep<DWORD>(&ext->PageKinds, 0, 2, 0);
  Keep<DWORD>(&ext->PageGap, 0, kPageGapMax, 0);
  // A margin may take at most a third of the shorter side of the paper (1/100 mm), the limit
  // of the pages' own margin fields: the page keeps a third of either side in either
  // orientation, and the render driver's margin sums stay far from overflowing.
  const LONG shorter = paperWidth < paperLength ? paperWidth : paperLength;
  const DWORD marginMax = shorter > 0 ? static_cast<DWORD>(shorter) * 10 / 3 : 0;
  for (DWORD& margin : ext->Margin) Keep<DWORD>(&margin, 0, marginMax, 0);
  Keep<DWORD>(&ext->Unit, 0, 1, 0);
  Keep<DWORD>(&ext->Mirror, 0, 1, 0);
  Keep<DWORD>(&ext->Img_180, 0, 1, 0);
  if (!ScaleModeValid(ext->ScaleMode)) ext->ScaleMode = 0;
  for (LONG* balance : {&ext->ColorR, &ext->ColorG, &ext->ColorB, &ext->Bright, &ext->Contrast}) {
    Keep<LONG>(balance, kAdjustMin, kAdjustMax, 0);
  }
  if (ext->Mono > 1) ext->Mono = 0;
  Keep<DWORD>(&ext->CmsMode, 0, 2, 0);
  // Read as a C string by its users: never past the field.
  ext->CmsProfile[sizeof ext->CmsProfile - 1] = '\0';
}
