/*
 * Turns an incoming settings record into a full, checked one for a printer model. InputRead lays
 * the caller's public and private parts over the model's defaults in a working copy, and that copy
 * becomes the first state of `out`. The settings files are then applied to the working copy, which
 * serves as the request. Each merge helper writes one public field of `out` from the request or a
 * default, and returns that field's dmFields bit when it refuses the request; the paper goes
 * through PaperSelect. The private block follows the chosen paper, and the private header is
 * merged only from an input of the same private layout.
 */
#include "settings/merge_settings.h"

#include <string.h>

#include "settings/default_settings.h"
#include "settings/paper_select.h"
#include "settings/settings_files.h"
#include "settings/settings_rules.h"

namespace {

constexpr DWORD kPaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
constexpr short kDefaultScale = 100;
constexpr short kDefaultCopies = 1;
constexpr short kResolution = 300;
constexpr DWORD kDefaultMedia = 5;
constexpr DWORD kMaxMedia = 11;
constexpr short kBestQuality = -4;
constexpr short kDraftQuality = -1;
// Any private flag outside this mask is cleared in the merged record.
constexpr DWORD kPrivFlagsKept = SETTINGS_PRIV_FILL_TRUETYPE | SETTINGS_PRIV_QUICK_POSTER | SETTINGS_PRIV_PASSED_THROUGH;

// The record `in` describes, laid out as a full record over the model's defaults: its public
// part at the start, its private part behind the 220 public bytes. Nothing past
// dmSize + dmDriverExtra is read. The result describes itself as the full record it is, so
// that no reader of it goes past its 1008 bytes.
void InputRead(const ModelRecord* model, const DEVMODEW* in, DocumentSettings* work) {
  // Defaults come first, so every byte the input lacks keeps its default value.
  DefaultSettingsForModel(model, NULL, work, NULL);
  const WORD inputSize = in->dmSize;
  // Example: an input with dmSize 156 supplies 156 public bytes, and the other 64 stay defaults.
  const WORD publicSize = inputSize < SETTINGS_PUBLIC_SIZE ? inputSize : SETTINGS_PUBLIC_SIZE;
  const WORD privateSize = in->dmDriverExtra < SETTINGS_PRIVATE_SIZE ? in->dmDriverExtra : SETTINGS_PRIVATE_SIZE;
  const BYTE* bytes = static_cast<const BYTE*>(static_cast<const void*>(in));
  memcpy(&work->dmPublic, bytes, publicSize);
  // The private part is read where the input's own dmSize puts it, not at offset 220.
  memcpy(&work->ext, bytes + inputSize, privateSize);
  // Only a record that had the full public size keeps its own spec version.
  if (inputSize != SETTINGS_PUBLIC_SIZE) work->dmPublic.dmSpecVersion = SETTINGS_SPEC_VERSION;
  work->dmPublic.dmSize = SETTINGS_PUBLIC_SIZE;
  work->dmPublic.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
}

DWORD OrientationMerge(const DEVMODEW* work, DEVMODEW* out) {
  const BOOL asked = (work->dmFields & DM_ORIENTATION) != 0;
  const BOOL valid = work->dmOrientation == DMORIENT_PORTRAIT || work->dmOrientation == DMORIENT_LANDSCAPE;
  // A request that is not asked for, or not valid, gets portrait; only an invalid request that was
  // asked for is reported, for example dmOrientation 3.
  out->dmOrientation = asked && valid ? work->dmOrientation : DMORIENT_PORTRAIT;
  out->dmFields |= DM_ORIENTATION;
  return asked && !valid ? DM_ORIENTATION : 0;
}

DWORD ScaleMerge(const ModelRecord* model, const DEVMODEW* work, DEVMODEW* out) {
  DWORD rejected = 0;
  out->dmScale = kDefaultScale;
  // A model with maxScale 0 takes no scaling: the request is ignored without being refused, and
  // the scale stays 100. With maxScale 400, a request for 500 gives 100 plus DM_SCALE.
  if ((work->dmFields & DM_SCALE) && model->maxScale != 0) {
    if (work->dmScale >= 1 && work->dmScale <= model->maxScale) {
      out->dmScale = work->dmScale;
    } else {
      rejected = DM_SCALE;
    }
  }
  out->dmFields |= DM_SCALE;
  return rejected;
}

DWORD CopiesMerge(const ModelRecord* model, const DEVMODEW* work, DEVMODEW* out) {
  DWORD rejected = 0;
  out->dmCopies = kDefaultCopies;
  if (work->dmFields & DM_COPIES) {
    if (work->dmCopies >= 1 && work->dmCopies <= model->maxCopies) {
      out->dmCopies = work->dmCopies;
    } else {
      rejected = DM_COPIES;
    }
  }
  // The resolution is always set to the one value, whatever the request asks.
  out->dmYResolution = kResolution;
  out->dmFields |= DM_COPIES | DM_YRESOLUTION;
  return rejected;
}

void MediaMerge(const DEVMODEW* work, DEVMODEW* out) {
  const BOOL take = (work->dmFields & DM_MEDIATYPE) && work->dmMediaType >= 1 && work->dmMediaType <= kMaxMedia;
  // An out-of-range or missing media type quietly takes the default and is never reported.
  out->dmMediaType = take ? work->dmMediaType : kDefaultMedia;
  out->dmFields |= DM_MEDIATYPE;
}

DWORD QualityMerge(const ModelRecord* model, const DEVMODEW* work, DEVMODEW* out) {
  DWORD rejected = 0;
  out->dmPrintQuality = kBestQuality;
  if (work->dmFields & DM_PRINTQUALITY) {
    // Only the values -4..-1 are taken, and none at all on a model with maxQuality 0; any positive
    // dpi value is refused.
    if (model->maxQuality != 0 && work->dmPrintQuality >= kBestQuality && work->dmPrintQuality <= kDraftQuality) {
      out->dmPrintQuality = work->dmPrintQuality;
    } else {
      rejected = DM_PRINTQUALITY;
    }
  }
  out->dmFields |= DM_PRINTQUALITY;
  return rejected;
}

DWORD ColourMerge(const ModelRecord* model, const DEVMODEW* work, DEVMODEW* out) {
  const BOOL colourModel = (model->flags & MODEL_FLAG_COLOUR) != 0;
  const short modelColour = colourModel ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  DWORD rejected = 0;
  out->dmColor = modelColour;
  if (work->dmFields & DM_COLOR) {
    const BOOL valid =
        colourModel ? work->dmColor == DMCOLOR_MONOCHROME || work->dmColor == DMCOLOR_COLOR : work->dmColor == DMCOLOR_MONOCHROME;
    if (valid) out->dmColor = work->dmColor;
    else rejected = DM_COLOR;
  }
  out->dmFields |= DM_COLOR;
  return rejected;
}

// The private header is taken only from a record of this driver family's layout.
BOOL PrivateHeaderMatches(WORD inputDriverExtra, const DocumentSettings* work) {
  // Uses the input's original dmDriverExtra, because InputRead has already set the working copy's
  // to the full size.
  return inputDriverExtra == SETTINGS_PRIVATE_SIZE && work->PrivSignature == SETTINGS_PRIV_SIGNATURE &&
         work->PrivVersion == SETTINGS_PRIV_VERSION;
}

DWORD PrivateHeaderMerge(const ModelRecord* model, const DocumentSettings* work, DocumentSettings* out) {
  out->ColorAdj = work->ColorAdj;
  out->PrivFlags = work->PrivFlags & kPrivFlagsKept;
  // A raster model always gets SETTINGS_PRIV_FILL_TRUETYPE, and any other model loses
  // SETTINGS_PRIV_QUICK_POSTER.
  if (model->flags & MODEL_FLAG_RASTER) {
    out->PrivFlags |= SETTINGS_PRIV_FILL_TRUETYPE;
  } else {
    out->PrivFlags &= ~SETTINGS_PRIV_QUICK_POSTER;
  }
  return SettingsColourAdjustmentCheck(&out->ColorAdj) ? 0 : SETTINGS_COLOUR_ADJ_REPAIRED;
}

}  // namespace

DWORD MergeSettings(HANDLE printer, const ModelRecord* model, const DEVMODEW* in, DocumentSettings* out, SettingsPaper* paper) {
  if (in == NULL || out == NULL || model == NULL) return 0;
  // Saved before InputRead rewrites dmDriverExtra in the working copy.
  const WORD inputDriverExtra = in->dmDriverExtra;
  DocumentSettings work;
  InputRead(model, in, &work);
  *out = work;
  // The files change only the request. dmFields stay as the input had them, so a value from a file
  // counts only where the input asked for that field.
  LoadSettingsFiles(&work);

  const DEVMODEW* request = &work.dmPublic;
  DEVMODEW* dm = &out->dmPublic;
  DWORD rejected = OrientationMerge(request, dm);
  PaperSelect(printer, model, request, dm);
  // A paper bit that was asked for but is missing from the result counts as refused. PaperCustom
  // without a name clears DM_FORMNAME, so an unknown form name that ends in a custom size is
  // reported.
  rejected |= request->dmFields & kPaperFields & ~dm->dmFields;
  if (paper != NULL) {
    // Tenths of a millimetre times 100 gives micrometres, for example 1016 to 101600. The
    // imageable area is the whole sheet.
    const LONG width = dm->dmPaperWidth * 100;
    const LONG length = dm->dmPaperLength * 100;
    *paper = {{width, length}, {0, 0, width, length}};
  }
  rejected |= ScaleMerge(model, request, dm);
  rejected |= CopiesMerge(model, request, dm);
  MediaMerge(request, dm);
  rejected |= QualityMerge(model, request, dm);
  rejected |= ColourMerge(model, request, dm);

  out->ext = work.ext;
  // Runs after the paper choice, because the margin limit comes from the chosen width and length.
  SettingsExtCheck(&out->ext, dm->dmPaperWidth, dm->dmPaperLength);
  if (PrivateHeaderMatches(inputDriverExtra, &work)) rejected |= PrivateHeaderMerge(model, &work, out);

  // Both names are read as C strings: they end inside their fields.
  dm->dmDeviceName[CCHDEVICENAME - 1] = 0;
  dm->dmFormName[CCHFORMNAME - 1] = 0;
  return rejected;
}
