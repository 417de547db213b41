/*
 * Sets the device record's installed paper and property flags to defaults, then lets the printer
 * queue's values overwrite them; for raster models it also fills colour fields of the model copy.
 */
#include "pdev_printer_values.h"

#include "model/printer_value.h"

namespace {

constexpr DWORD kPropertyBits = PRINTER_PROP_ROTATE_TO_SAVE_ROLL | PRINTER_PROP_PRINT_SMALLER_PAPER | PRINTER_PROP_FEED_WIDTH_FIRST;

void ValueRead(HANDLE printer, PrinterValueId id, LPVOID buffer) {
  PrinterValue value;
  // When no value descriptor can be made, the buffer keeps what it held.
  if (PrinterValueMake(id, 0, 0, &value)) ReadPrinterValue(printer, &value, buffer);
}

}  // namespace

void PdevReadPrinterValues(PDEV* pdev) {
  InstalledPaperDefault(pdev->model, &pdev->installedPaper);
  pdev->propertyFlags = PRINTER_PROP_DEFAULT;
  // Only raster models are enabled; a pen plotter would read its pen sets here instead.
  if ((pdev->model->flags & MODEL_FLAG_RASTER) != 0) {
    // These writes go to the record's own model copy, not to the cached model.
    ValueRead(pdev->printer, PRINTER_VALUE_COLOUR_INFO, &pdev->model->colourInfo);
    ValueRead(pdev->printer, PRINTER_VALUE_DEV_PELS_DPI, &pdev->model->devPelsDpi);
    ValueRead(pdev->printer, PRINTER_VALUE_HT_PATTERN_SIZE, &pdev->model->htPatternSize);
  }
  ValueRead(pdev->printer, PRINTER_VALUE_INSTALLED_FORM, &pdev->installedPaper);
  ValueRead(pdev->printer, PRINTER_VALUE_PTR_PROP_DATA, &pdev->propertyFlags);
  // Anything stored beyond the three known bits is dropped here.
  pdev->propertyFlags &= kPropertyBits;
}
