// DrvConvertDevMode: settings copied between record versions, or the driver's defaults.
#include "model/model_cache.h"
#include "model/printer_model.h"
#include "settings/convert_settings.h"
#include "settings/default_settings.h"

namespace {

// Sizes and version numbers written into a 3.51-style record; kNeeded351 is the 188-byte public
// part plus the driver's private part.
constexpr WORD kSize351 = 188;
constexpr WORD kSpecVersion351 = 0x0320;
constexpr WORD kDriverVersion351 = 0x0350;
constexpr LONG kNeeded351 = kSize351 + SETTINGS_PRIVATE_SIZE;
constexpr LONG kNeededDefault = SETTINGS_SIZE;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL Convert(PDEVMODEW in, PDEVMODEW out, LONG* size) {
  if (out == NULL) return Fail(ERROR_INVALID_PARAMETER);
  // The caller's buffer must hold what the output record declares about itself, public size plus
  // driver extra; a ConvertSettings result of 0 or less counts as failure.
  const LONG outputSize = out->dmSize + out->dmDriverExtra;
  if (*size < outputSize || ConvertSettings(in, out) <= 0) return Fail(ERROR_INVALID_PARAMETER);
  *size = outputSize;
  return TRUE;
}

// Unlike Convert, a missing or short buffer reports the needed size with ERROR_INSUFFICIENT_BUFFER
// so the caller can call again; the header fields are written first to give the target's layout.
BOOL ConvertTo351(PDEVMODEW in, PDEVMODEW out, LONG* size) {
  if (out == NULL || *size < kNeeded351) {
    *size = kNeeded351;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  out->dmSize = kSize351;
  out->dmSpecVersion = kSpecVersion351;
  out->dmDriverVersion = kDriverVersion351;
  out->dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  if (ConvertSettings(in, out) <= 0) return Fail(ERROR_INVALID_PARAMETER);
  *size = kNeeded351;
  return TRUE;
}

// The model's defaults, without the settings files; the printer is closed on every path.
BOOL DriverDefault(LPWSTR printerName, PDEVMODEW out, LONG* size) {
  if (out == NULL || *size < kNeededDefault) {
    *size = kNeededDefault;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  *size = kNeededDefault;
  HANDLE printer = NULL;
  // A failure to open the printer reports ERROR_INVALID_DATA rather than a buffer error.
  if (!OpenPrinterW(printerName, &printer, NULL)) return Fail(ERROR_INVALID_DATA);
  ModelRecord* model = GetModelRecord(printer, out->dmDeviceName);
  if (model != NULL) {
    WCHAR driverName[CCHDEVICENAME];
    // The device name is copied out first because SetDefaultSettings is given the same record that
    // holds it.
    lstrcpynW(driverName, out->dmDeviceName, CCHDEVICENAME);
    SetDefaultSettings(model, driverName, static_cast<DocumentSettings*>(static_cast<void*>(out)));
    ReleaseModelRecord(model);
  }
  ClosePrinter(printer);
  // After the release, model is only compared with NULL and never read.
  return model != NULL ? TRUE : Fail(ERROR_INVALID_DATA);
}

}  // namespace

extern "C" BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, LONG* pcbNeeded, DWORD fMode) {
  // Every mode writes *pcbNeeded, so a null pointer is refused before any mode runs.
  if (pcbNeeded == NULL) return Fail(ERROR_INVALID_PARAMETER);
  switch (fMode) {
    case CDM_CONVERT: return Convert(pdmIn, pdmOut, pcbNeeded);
    case CDM_CONVERT351: return ConvertTo351(pdmIn, pdmOut, pcbNeeded);
    case CDM_DRIVER_DEFAULT: return DriverDefault(pPrinterName, pdmOut, pcbNeeded);
    default: return FALSE;
  }
}
