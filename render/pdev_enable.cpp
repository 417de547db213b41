// DrvEnablePDEV: a new device record from the printer's model, its printer data values and
// the application's settings, and what the engine learns of the device.
#include <stdlib.h>
#include <string.h>

#include "device_caps.h"
#include "model/model_cache.h"
#include "pdev.h"
#include "pdev_printer_values.h"
#include "settings/default_settings.h"
#include "settings/merge_settings.h"

namespace {

// The printer's driver information, level 2, in a zero-filled block the caller frees.
// NULL with the last error.
DRIVER_INFO_2W* DriverInfoGet(HANDLE printer) {
  DWORD needed = 0;
  SetLastError(ERROR_SUCCESS);
  if (GetPrinterDriverW(printer, NULL, 2, NULL, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_DATA);
    return NULL;
  }
  if (needed < sizeof(DRIVER_INFO_2W)) {
    SetLastError(ERROR_INVALID_DATA);
    return NULL;
  }
  void* buffer = calloc(1, needed);
  if (buffer == NULL) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  if (!GetPrinterDriverW(printer, NULL, 2, static_cast<LPBYTE>(buffer), needed, &needed)) {
    const DWORD error = GetLastError();
    free(buffer);
    SetLastError(error);
    return NULL;
  }
  return static_cast<DRIVER_INFO_2W*>(buffer);
}

// A device record holding its own copy of the model of the printer's driver data file.
// Only raster models are supported: a pen plotter's palette needs pen colours no model of
// this driver has.
PDEV* PdevCreateForPrinter(HANDLE printer) {
  DRIVER_INFO_2W* driver = DriverInfoGet(printer);
  if (driver == NULL) return NULL;
  ModelRecord* model = NULL;
  if (driver->pDataFile != NULL && driver->pDataFile[0] != 0) {
    model = ModelCacheGet(driver->pDataFile);
  } else {
    SetLastError(ERROR_INVALID_DATA);
  }
  free(driver);
  if (model == NULL) return NULL;
  PDEV* pdev = NULL;
  if ((model->flags & MODEL_FLAG_RASTER) == 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
  } else {
    pdev = PdevCreate(model, printer);
  }
  // The copy is used from now on.
  ReleaseModelRecord(model);
  return pdev;
}

// The effective settings: the model's defaults under the device name, with the
// application's record merged over them (which also applies the settings files).
void PdevSettingsBuild(PDEV* pdev, LPCWSTR deviceName, const DEVMODEW* application) {
  WCHAR name[CCHDEVICENAME] = {};
  if (deviceName != NULL) lstrcpynW(name, deviceName, CCHDEVICENAME);
  lstrcpynW(pdev->settings.dmPublic.dmDeviceName, name, CCHDEVICENAME);
  SetDefaultSettings(pdev->model, name, &pdev->settings, &pdev->currentForm);
  if (application != NULL) MergeSettings(pdev->printer, pdev->model, application, &pdev->settings, &pdev->currentForm);
}

}  // namespace

extern "C" DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                                         ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR pwszDeviceName, HANDLE hDriver) {
  PDEV* pdev = PdevCreateForPrinter(hDriver);
  if (pdev == NULL) return NULL;
  PdevReadPrinterValues(pdev);
  PdevSettingsBuild(pdev, pwszDeviceName, pdm);
  pdev->resolution = pdev->model->rasterResolutionX;
  PageGeometryCompute(pdev->model, &pdev->currentForm, &pdev->installedPaper, pdev->propertyFlags, pdev->settings.dmPublic.dmOrientation,
                      &pdev->geometry);
  // The surface size is kept whether or not the engine asks for the GDIINFO: the surface needs it.
  PageSurfaceSize(&pdev->geometry, &pdev->settings.ext, static_cast<LONG>(pdev->resolution), &pdev->surfaceWidth, &pdev->surfaceHeight);

  if (pdevcaps != NULL && cjCaps != 0) {
    GDIINFO info;
    GdiInfoFill(pdev, &info);
    memcpy(pdevcaps, &info, cjCaps < sizeof info ? cjCaps : sizeof info);
  }
  if (pdi != NULL && cjDevInfo != 0) {
    DEVINFO info;
    if (!DevInfoFill(pdev, &info)) {
      const DWORD error = GetLastError();
      PdevFree(pdev);
      SetLastError(error);
      return NULL;
    }
    memcpy(pdi, &info, cjDevInfo < sizeof info ? cjDevInfo : sizeof info);
  }
  // The driver has no fill patterns of its own.
  if (phsurfPatterns != NULL) {
    for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = NULL;
  }
  return reinterpret_cast<DHPDEV>(pdev);
}
