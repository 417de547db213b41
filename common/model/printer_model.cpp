/*
 * Finds the model record of a printer queue. It first asks the spooler how large the driver's
 * level-2 information is, then reads it into a buffer, and looks the driver's data file path up in
 * the model cache. The buffer is freed before the function returns.
 */
#include "model/printer_model.h"

#include <stdlib.h>

#include "model/model_cache.h"

namespace {

constexpr int kDriverNameUnits = 32;

}  // namespace

ModelRecord* GetModelRecord(HANDLE printer, LPWSTR driverName) {
  DWORD needed = 0;
  // The sizing call must fail with ERROR_INSUFFICIENT_BUFFER. If it succeeds with no buffer, or
  // fails with any other error, the function returns NULL with that error as the last error.
  if (GetPrinterDriverW(printer, NULL, 2, NULL, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return NULL;
  if (needed < sizeof(DRIVER_INFO_2W)) {
    SetLastError(ERROR_INVALID_DATA);
    return NULL;
  }
  BYTE* buffer = static_cast<BYTE*>(calloc(1, needed));
  if (buffer == NULL) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  ModelRecord* model = NULL;
  if (GetPrinterDriverW(printer, NULL, 2, buffer, needed, &needed)) {
    const DRIVER_INFO_2W* driver = static_cast<const DRIVER_INFO_2W*>(static_cast<const void*>(buffer));
    if (driverName != NULL) lstrcpynW(driverName, driver->pName != NULL ? driver->pName : W(""), kDriverNameUnits);
    if (driver->pDataFile != NULL && driver->pDataFile[0] != 0) {
      model = ModelCacheGet(driver->pDataFile);
    } else {
      SetLastError(ERROR_INVALID_DATA);
    }
  }
  // The last error is saved before free and restored after it, so the caller sees the error from
  // the spooler or cache step.
  const DWORD error = GetLastError();
  free(buffer);
  SetLastError(error);
  return model;
}
