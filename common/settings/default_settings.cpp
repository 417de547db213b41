/*
 * Builds a model's default document settings in three steps: the fixed default image, then fields
 * withdrawn or clamped by the model's limits, then the paper from the installed-paper default.
 * SetDefaultSettings chooses the device name, from the caller or the model record. A caller's name
 * of at most 31 characters is also stored into the record through the model cache before
 * DefaultSettingsForModel fills the settings.
 */
#include "settings/default_settings.h"

#include <string.h>

#include "model/installed_paper.h"
#include "model/model_cache.h"
#include "settings/form_list.h"
#include "settings/settings_rules.h"

namespace {

constexpr int kNameUnits = CCHDEVICENAME;
// UTF-16 units of a name worst-case in the 8-bit code page, with room for the NUL.
constexpr int kNameBytes = 4 * kNameUnits;

constexpr DWORD kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES | DM_PRINTQUALITY |
                                 DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_FORMNAME | DM_MEDIATYPE;
// Ties the combined field bits to one value, so any change to the list above shows up here.
static_assert(kDefaultFields == 0x02013D1F);

constexpr DWORD kPaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;

// The fixed default image; every byte not set here is zero.
void DefaultImage(DocumentSettings* out) {
  memset(out, 0, sizeof *out);
  DEVMODEW* dm = &out->dmPublic;
  dm->dmSpecVersion = SETTINGS_SPEC_VERSION;
  dm->dmDriverVersion = SETTINGS_DRIVER_VERSION;
  dm->dmSize = SETTINGS_PUBLIC_SIZE;
  dm->dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  dm->dmFields = kDefaultFields;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = SETTINGS_DEFAULT_FORM_CODE;
  dm->dmPaperLength = 1000;
  dm->dmPaperWidth = 1000;
  dm->dmScale = 100;
  dm->dmCopies = 1;
  // -4 is DMRES_HIGH. A model flagged for low quality gets DMRES_LOW (-2) instead.
  dm->dmPrintQuality = -4;
  dm->dmColor = DMCOLOR_COLOR;
  // 1 is DMDUP_SIMPLEX.
  dm->dmDuplex = 1;
  dm->dmYResolution = 300;
  // DefaultSettingsForModel always replaces this name through DefaultPaper.
  lstrcpynW(dm->dmFormName, W("Roll Paper 100(mm)x100(mm)"), CCHFORMNAME);
  dm->dmPelsWidth = 1000;
  dm->dmPelsHeight = 1000;
  dm->dmMediaType = 5;
  out->ext.cutPages = 1;
  out->ext.CutMode = 1;
  out->PrivSignature = SETTINGS_PRIV_SIGNATURE;
  out->PrivVersion = SETTINGS_PRIV_VERSION;
  out->PrivFlags = SETTINGS_PRIV_FILL_TRUETYPE;
  SettingsColourAdjustmentDefault(&out->ColorAdj);
}

// The model's second form is the default paper. With fewer than two forms there is no
// paper: code and size 0, no name, the same empty paper the installed-paper default gives.
void DefaultPaper(const ModelRecord* model, DEVMODEW* dm, SettingsPaper* paper) {
  InstalledPaper form;
  InstalledPaperDefault(model, &form);
  // With fewer than two forms, the code, width and length are 0, but the name and the render
  // driver's paper still come from the installed-paper default.
  const BOOL hasForm = model->forms.count >= 2;
  dm->dmPaperSize = hasForm ? SETTINGS_DEFAULT_FORM_CODE : 0;
  // FormTenths turns micrometres into tenths of a millimetre, rounded, so 100000 becomes 1000.
  dm->dmPaperWidth = hasForm ? FormTenths(form.width) : 0;
  dm->dmPaperLength = hasForm ? FormTenths(form.length) : 0;
  // Cleared first so that the tail of the name field is zero and does not keep the longer default
  // image name.
  memset(dm->dmFormName, 0, sizeof dm->dmFormName);
  lstrcpynW(dm->dmFormName, form.name, CCHFORMNAME);
  if (paper != NULL) {
    paper->size.cx = form.width;
    paper->size.cy = form.length;
    paper->imageableArea = {form.left, form.top, form.right, form.bottom};
  }
}

}  // namespace

void DefaultSettingsForModel(const ModelRecord* model, LPCWSTR name, DocumentSettings* out, SettingsPaper* paper) {
  DefaultImage(out);
  DEVMODEW* dm = &out->dmPublic;
  if (name != NULL) lstrcpynW(dm->dmDeviceName, name, kNameUnits);

  // A maxScale of 0 means the model offers no scaling, so DM_SCALE is withdrawn. Otherwise the
  // default of 100 is held at the model's maximum; for example, 80 gives 80.
  if (model->maxScale == 0) {
    dm->dmFields &= ~static_cast<DWORD>(DM_SCALE);
  } else if (dm->dmScale > model->maxScale) {
    dm->dmScale = static_cast<short>(model->maxScale);
  }
  // A model that cannot print at least two copies withdraws DM_COPIES, but dmCopies stays at 1.
  if (model->maxCopies < 2) dm->dmFields &= ~static_cast<DWORD>(DM_COPIES);
  if (model->maxQuality == 0) dm->dmFields &= ~static_cast<DWORD>(DM_PRINTQUALITY);
  if (model->flags & MODEL_FLAG_QUALITY_LOW) dm->dmPrintQuality = -2;
  // A model without colour is a raster one: loading gives every pen plotter the colour bit.
  if ((model->flags & MODEL_FLAG_COLOUR) == 0 && (model->flags & MODEL_FLAG_RASTER) != 0) {
    dm->dmFields &= ~static_cast<DWORD>(DM_COLOR);
    dm->dmColor = DMCOLOR_MONOCHROME;
  }
  dm->dmFields |= kPaperFields;
  DefaultPaper(model, dm, paper);
}

void SetDefaultSettings(ModelRecord* model, LPCWSTR name, DocumentSettings* out, SettingsPaper* paper) {
  WCHAR deviceName[kNameUnits] = {};
  // An empty name is treated the same as no name.
  if (name != NULL && name[0] != 0) {
    lstrcpynW(deviceName, name, kNameUnits);
    // A name of 32 or more characters was cut short above. Only a whole name becomes the record's
    // device name.
    if (lstrlenW(name) < kNameUnits) {
      CHAR narrow[kNameBytes] = {};
      if (WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof narrow, NULL, NULL) > 0) ModelCacheSetDeviceName(model, narrow);
    }
  } else {
    // The record's name is copied and given a NUL in its last byte, so the conversion stops within
    // the array.
    CHAR narrow[sizeof model->deviceName];
    memcpy(narrow, model->deviceName, sizeof narrow);
    narrow[sizeof narrow - 1] = '\0';
    // A failed conversion leaves an empty name instead of partial output.
    if (MultiByteToWideChar(CP_ACP, 0, narrow, -1, deviceName, kNameUnits) <= 0) deviceName[0] = 0;
    deviceName[kNameUnits - 1] = 0;
  }
  DefaultSettingsForModel(model, deviceName, out, paper);
}
