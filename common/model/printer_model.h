// The model record of a printer queue, found through the driver the spooler names for it.
#pragma once

#include "model/model_record.h"

// Asks the spooler for the printer's driver (level 2), copies the driver name (at most 31
// characters and a NUL) into `driverName` when given (32 units), and returns the model record
// of the driver's data file from the model cache, loading it on a miss. NULL with the last
// error when the driver or its data file cannot be had. ReleaseModelRecord drops the reference.
ModelRecord* GetModelRecord(HANDLE printer, LPWSTR driverName);
