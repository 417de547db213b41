// DrvDeviceCapabilities: what the printer can do, from its model, the merged settings and the
// forms usable on it.
#include <string.h>

#include "context/printer_context.h"
#include "settings/form_list.h"

namespace {

// The low word is the width and the high word the length, 100 tenths each.
constexpr DWORD kMinExtent = 0x00640064;  // 100 × 100 tenths of a millimetre
constexpr DWORD kOrientationAngle = 90;
constexpr int kBinNameUnits = 24;
constexpr int kPaperNameUnits = 64;
constexpr int kPersonalityUnits = 32;
constexpr int kMediaTypeNameUnits = 64;
const WCHAR kBinName[] = W("Roll Paper Feeder");
const WCHAR kPersonality[] = W("Kelo-V1");
const WCHAR* const kMediaTypeNames[] = {W("STANDARD"), W("TRANSPARENCY"), W("GLOSSY"), W("MATT")};
constexpr DWORD kMediaTypeCount = sizeof kMediaTypeNames / sizeof kMediaTypeNames[0];

// A maximum extent in tenths of a millimetre, rounded, held within its 16 bits.
WORD ExtentTenths(LONG micrometres) {
  // Adding 50 before dividing rounds to the nearest tenth: 12349 µm gives 123 and 12350 gives 124;
  // the clamp keeps the result within 0..65535 so it fits one word of the packed extent.
  const LONGLONG tenths = (static_cast<LONGLONG>(micrometres) + 50) / 100;
  return static_cast<WORD>(tenths < 0 ? 0 : (tenths > 0xFFFF ? 0xFFFF : tenths));
}

// Writes `text` as a name of `units` units: at most units - 1 characters, the rest NUL.
void NamePut(WCHAR* slot, const WCHAR* text, int units) {
  // Zeroing the whole slot first leaves every unit after the copied text NUL, since lstrcpynW
  // writes only up to its own terminator.
  memset(slot, 0, units * sizeof(WCHAR));
  lstrcpynW(slot, text, units);
}

// The answers that list the usable forms: one entry per form, 0 without any.
DWORD FormsAnswer(const PrinterContext* context, WORD capability, void* output) {
  // The list is built and freed on every call; with output NULL only the count comes back, which
  // callers use to size their buffer.
  FormList* forms = FormListBuild(context->hPrinter, context->model, TRUE);
  if (forms == NULL) return 0;
  const DWORD count = forms->count;
  if (output != NULL) {
    for (DWORD i = 0; i < count; ++i) {
      const FormListEntry& form = forms->entries[i];
      if (capability == DC_PAPERS) {
        // Form codes run on from SETTINGS_FIRST_FORM_CODE in list order, so the i-th form has code
        // first + i.
        static_cast<WORD*>(output)[i] = static_cast<WORD>(SETTINGS_FIRST_FORM_CODE + i);
      } else if (capability == DC_PAPERSIZE) {
        // Truncated, unlike the rounding of the settings record.
        static_cast<POINT*>(output)[i] = {form.size.cx / 100, form.size.cy / 100};
      } else {
        // DC_PAPERNAMES and DC_MEDIAREADY both fill fixed 64-unit slots, the i-th starting at unit
        // i * 64.
        NamePut(static_cast<WCHAR*>(output) + i * kPaperNameUnits, form.name, kPaperNameUnits);
      }
    }
  }
  FormListFree(forms);
  return count;
}

DWORD CapabilityAnswer(const PrinterContext* context, WORD capability, void* output) {
  const ModelRecord* model = context->model;
  const DEVMODEW& settings = context->settings.dmPublic;
  switch (capability) {
    // Answers read from the settings record follow the DEVMODE the caller passed, as merged into
    // the context.
    case DC_FIELDS: return settings.dmFields;
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
    case DC_MEDIAREADY: return FormsAnswer(context, capability, output);
    case DC_MINEXTENT: return kMinExtent;
    // The model's micrometre width goes in the low word and its length in the high word.
    case DC_MAXEXTENT: return static_cast<DWORD>(MAKELONG(ExtentTenths(model->maxWidth), ExtentTenths(model->maxLength)));
    case DC_BINS:
      // One bin, written as the single entry the returned count announces.
      if (output != NULL) *static_cast<WORD*>(output) = 1;
      return 1;
    case DC_DUPLEX:
    case DC_TRUETYPE:
    case DC_COLLATE:
    // These features are reported as unsupported by returning 0.
    case DC_STAPLE: return 0;
    case DC_SIZE: return settings.dmSize;
    case DC_EXTRA: return settings.dmDriverExtra;
    case DC_VERSION: return settings.dmSpecVersion;
    case DC_DRIVER: return settings.dmDriverVersion;
    case DC_BINNAMES:
      if (output != NULL) NamePut(static_cast<WCHAR*>(output), kBinName, kBinNameUnits);
      return 1;
    // One resolution pair: raster models report their raster resolution, all others their plot
    // resolution.
    case DC_ENUMRESOLUTIONS:
      if (output != NULL) {
        LONG* resolution = static_cast<LONG*>(output);
        const BOOL raster = (model->flags & MODEL_FLAG_RASTER) != 0;
        resolution[0] = raster ? model->rasterResolutionX : model->plotResolutionX;
        resolution[1] = raster ? model->rasterResolutionY : model->plotResolutionY;
      }
      return 1;
    case DC_FILEDEPENDENCIES:
      // An empty dependency list: only a terminating NUL is written.
      if (output != NULL) *static_cast<WCHAR*>(output) = 0;
      return 0;
    case DC_ORIENTATION: return kOrientationAngle;
    case DC_COPIES: return model->maxCopies;
    case DC_PERSONALITY:
      if (output != NULL) NamePut(static_cast<WCHAR*>(output), kPersonality, kPersonalityUnits);
      return 1;
    case DC_COLORDEVICE: return (model->flags & MODEL_FLAG_COLOUR) != 0 ? 1 : 0;
    case DC_NUP:
      if (output != NULL) *static_cast<DWORD*>(output) = 1;
      return 1;
    case DC_MEDIATYPENAMES:
      if (output != NULL) {
        // Four 64-unit slots; DC_MEDIATYPES numbers the same names 1 to 4 in the same order.
        for (DWORD i = 0; i < kMediaTypeCount; ++i) {
          NamePut(static_cast<WCHAR*>(output) + i * kMediaTypeNameUnits, kMediaTypeNames[i], kMediaTypeNameUnits);
        }
      }
      return kMediaTypeCount;
    case DC_MEDIATYPES:
      if (output != NULL) {
        for (DWORD i = 0; i < kMediaTypeCount; ++i) static_cast<DWORD*>(output)[i] = i + 1;
      }
      return kMediaTypeCount;
    // Any capability not listed is answered with GDI_ERROR.
    default: return GDI_ERROR;
  }
}

}  // namespace

extern "C" DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR, WORD iDevCap, void* pvOutput, DEVMODEW* pDevMode) {
  // Only the media-ready query has the context read the printer's stored values.
  const DWORD options = iDevCap == DC_MEDIAREADY ? PRINTER_CONTEXT_READ_VALUES : 0;
  PrinterContext* context = CreatePrinterContext(hPrinter, pDevMode, NULL, options);
  if (context == NULL) return GDI_ERROR;
  const DWORD answer = CapabilityAnswer(context, iDevCap, pvOutput);
  // The context is destroyed only after CapabilityAnswer has written any output.
  DestroyPrinterContext(context);
  return answer;
}
