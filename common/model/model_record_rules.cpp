#include "model/model_record_rules.h"

#include <stdint.h>
#include <string.h>

namespace {

constexpr LONGLONG kMinPrintableWidth = 50800;   // 2 inches
constexpr LONGLONG kMinPrintableLength = 25400;  // 1 inch
constexpr LONG kOpenMaxLength = 15240000;        // 600 inches, for a model without a usable maximum
constexpr WORD kMaxDeviceLevel = 3;
constexpr WORD kMaxScale = 10000;
constexpr WORD kMaxPlotterPens = 32;
constexpr WORD kMinPointLimit = 3;
constexpr WORD kMaxQuality = 4;
constexpr DWORD kMinDevPelsDpi = 30;
constexpr DWORD kMaxPatternSize = 15;
constexpr WORD kMaxPenColour = 10;

// Sums and differences of file values are taken in 64 bits; a result outside 32 bits is held
// at the nearest end rather than wrapped.
LONG Saturate(LONGLONG value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<LONG>(value);
}

DWORD PatternSizeFor(DWORD resolution) {
  if (resolution >= 2400) return 15;
  if (resolution >= 1800) return 13;
  if (resolution >= 1200) return 11;
  if (resolution >= 900) return 9;
  if (resolution >= 400) return 7;
  if (resolution >= 180) return 5;
  return 3;
}

// The form fits the device as it is, or turned a quarter (its length across the device).
// A form longer than the longest paper is refused as well: no page of it could be printed
// whole, and forms of the spooler longer than that are not offered either.
BOOL FormFitsDevice(const ModelForm* form, const ModelRecord* model) {
  const LONG effectiveLength = form->length != 0 ? form->length : model->maxLength;
  if (form->width <= model->maxWidth && effectiveLength <= model->maxLength) return TRUE;
  return form->length <= model->maxWidth && form->width <= effectiveLength;
}

BOOL FormUsable(ModelForm* form, const ModelRecord* model, BOOL rollAllowed) {
  if (form->length != 0 && form->length < kMinPrintableLength) form->length = 0;
  if (form->length != 0 && static_cast<LONGLONG>(form->length) - form->marginTop - form->marginBottom < kMinPrintableLength) {
    return FALSE;
  }
  if (form->width < kMinPrintableWidth || static_cast<LONGLONG>(form->width) - form->marginLeft - form->marginRight < kMinPrintableWidth) {
    return FALSE;
  }
  if (form->length == 0 && !rollAllowed) return FALSE;
  return FormFitsDevice(form, model);
}

// Keeps the usable forms in their order; the table is cleared when none is left.
void FormsCheck(ModelRecord* model) {
  ModelFormTable* forms = &model->forms;
  if (forms->entries == NULL) return;
  const BOOL rollAllowed = (model->flags & MODEL_FLAG_ROLL_PAPER) != 0;
  WORD kept = 0;
  for (WORD i = 0; i < forms->count; ++i) {
    ModelForm form = forms->entries[i];
    if (!FormUsable(&form, model, rollAllowed)) continue;
    form.name[sizeof form.name - 1] = '\0';
    forms->entries[kept++] = form;
  }
  memset(forms->entries + kept, 0, (forms->count - kept) * sizeof(ModelForm));
  forms->count = kept;
  if (kept == 0) memset(forms, 0, sizeof *forms);
}

// A pen plotter's first pen-count pens must be listed; an index above 10 becomes 0.
BOOL PensCheck(ModelRecord* model) {
  if (model->flags & MODEL_FLAG_RASTER) {
    memset(&model->pens, 0, sizeof model->pens);
    return TRUE;
  }
  if (model->pens.count < model->penCount) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  for (WORD i = 0; i < model->penCount; ++i) {
    if (model->pens.entries[i] > kMaxPenColour) model->pens.entries[i] = 0;
  }
  return TRUE;
}

}  // namespace

void ModelDefaultColourInfo(COLORINFO* colourInfo) {
  // clang-format off
  static const COLORINFO kDefault = {
      {6380, 3350, 0},  // red x, y, Y
      {2345, 6075, 0},  // green
      {1410, 932, 0},   // blue
      {2000, 2450, 0},  // cyan
      {5210, 2100, 0},  // magenta
      {4750, 5100, 0},  // yellow
      {3127, 3290, 0},  // alignment white
      12500, 12500, 12500,           // red, green, blue gamma
      585, 120, 0, 0, 0, 10000,      // magenta and yellow in cyan, cyan and yellow in magenta, cyan and magenta in yellow
  };
  // clang-format on
  *colourInfo = kDefault;
}

BOOL ModelRecordApplyRules(ModelRecord* model) {
  model->flags &= MODEL_FLAGS_KEPT;
  model->deviceName[sizeof model->deviceName - 1] = '\0';

  if (static_cast<LONGLONG>(model->maxWidth) - model->marginLeft - model->marginRight < kMinPrintableWidth) {
    model->maxWidth = Saturate(static_cast<LONGLONG>(model->marginLeft) + model->marginRight + kMinPrintableWidth);
  }
  if (model->maxLength < kMinPrintableLength) model->maxLength = kOpenMaxLength;
  if (static_cast<LONGLONG>(model->maxLength) - model->marginTop - model->marginBottom < kMinPrintableLength) {
    model->maxLength = Saturate(static_cast<LONGLONG>(model->marginTop) + model->marginBottom + kMinPrintableLength);
  }

  model->plotResolutionY = model->plotResolutionX;
  model->rasterResolutionY = model->rasterResolutionX;

  const BOOL plotter = (model->flags & MODEL_FLAG_RASTER) == 0;
  if (model->deviceLevel > kMaxDeviceLevel) model->deviceLevel = kMaxDeviceLevel;
  if (model->maxScale > kMaxScale) model->maxScale = kMaxScale;
  if (plotter && model->penCount > kMaxPlotterPens) model->penCount = kMaxPlotterPens;
  if (model->pointLimit < kMinPointLimit) model->pointLimit = 0;
  if (model->maxQuality > kMaxQuality) model->maxQuality = kMaxQuality;

  if (model->flags & MODEL_FLAG_TRAY_SIZE) {
    if (model->trayWidth != model->maxWidth && model->trayLength != model->maxWidth) {
      model->trayWidth = model->maxWidth;
      model->trayLength = model->maxLength;
    }
  } else {
    model->trayWidth = 0;
    model->trayLength = 0;
  }

  if (model->colourInfo.Cyan.Y == 0) {
    ModelDefaultColourInfo(&model->colourInfo);
    model->devPelsDpi = 0;
  } else if (model->devPelsDpi < kMinDevPelsDpi || model->devPelsDpi > model->rasterResolutionX) {
    model->devPelsDpi = 0;
  }
  if (model->htPatternSize > kMaxPatternSize) model->htPatternSize = PatternSizeFor(model->rasterResolutionX);

  FormsCheck(model);
  if (plotter) model->flags |= MODEL_FLAG_COLOUR | MODEL_FLAG_PLOTTER;
  return PensCheck(model);
}
