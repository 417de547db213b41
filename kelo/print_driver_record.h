// The settings record `kelo print` sends, got as an application gets it on Windows: the
// printer's default record merged by the printer's interface driver (DocumentPropertiesW
// with DM_OUT_BUFFER), the options set over it, then merged by the driver again
// (DM_IN_BUFFER | DM_OUT_BUFFER); the record sent is the driver's.
#pragma once

#include <string>

#include "render_printer.h"
#include "settings/document_settings.h"

namespace kelo::cli {

enum class DriverRecordResult { kRead, kNoInterfaceDriver, kFailed };

// The driver's record for the printer: kNoInterfaceDriver when its driver's configuration
// file has no DrvDocumentPropertySheets (a driver installed without an interface library),
// kFailed with `error` when the driver fails or answers with a record of another size.
DriverRecordResult DriverRecordRead(const RenderPrinter& printer, DocumentSettings* record, std::string* error);

// `record` merged by the driver into `merged`; false with `error`.
bool DriverRecordMerge(const RenderPrinter& printer, const DocumentSettings& record, DocumentSettings* merged, std::string* error);

}  // namespace kelo::cli
