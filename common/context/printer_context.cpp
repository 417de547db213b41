/*
 * Builds the state that one driver call keeps about its printer. The model record is fetched
 * first. The context and, for a pen plotter, its pen table are then allocated as one zeroed block.
 * Defaults, the caller's merged settings, the default installed paper and printer data values are
 * then layered over each other in that order. A pen plotter always reads its paper, flags and
 * current pen set. The read option widens that to all eight sets, and for a raster model it is the
 * only thing that reads paper and flags. DestroyPrinterContext frees the single block, pens
 * included.
 */
#include "context/printer_context.h"

#include <stdlib.h>
#include <string.h>

#include "model/model_cache.h"
#include "model/printer_model.h"
#include "model/printer_value.h"
#include "settings/default_settings.h"
#include "settings/merge_settings.h"

namespace {

constexpr DWORD kPropertyFlagsKept = PRINTER_PROP_ROTATE_TO_SAVE_ROLL | PRINTER_PROP_PRINT_SMALLER_PAPER | PRINTER_PROP_FEED_WIDTH_FIRST;
constexpr BYTE kLastPenSet = PRINTER_CONTEXT_PEN_SETS - 1;

// A model without the raster flag counts as a pen plotter.
BOOL IsPenPlotter(const ModelRecord* model) { return (model->flags & MODEL_FLAG_RASTER) == 0; }

void PaperAndFlagsRead(PrinterContext* context) {
  PrinterValue value;
  PrinterValueMake(PRINTER_VALUE_INSTALLED_FORM, 0, 0, &value);
  ReadPrinterValue(context->hPrinter, &value, &context->installedPaper);
  PrinterValueMake(PRINTER_VALUE_PTR_PROP_DATA, 0, 0, &value);
  DWORD flags = 0;
  // On a failed read propertyFlags keeps its default. Bits outside the three kept ones are always
  // dropped.
  if (ReadPrinterValue(context->hPrinter, &value, &flags)) context->propertyFlags = flags & kPropertyFlagsKept;
}

// The model's pens, then the set's "PenData" value over them.
void PenSetRead(PrinterContext* context, DWORD set, WORD* pens) {
  const ModelRecord* model = context->model;
  // At most penCount entries are copied, so a longer model list cannot spill into the next set:
  // for example 10 listed pens and penCount 8 copy 8.
  const DWORD listed = model->pens.count < model->penCount ? model->pens.count : model->penCount;
  if (listed > 0) memcpy(pens, model->pens.entries, listed * sizeof(WORD));
  PrinterValue value;
  // The value number is the set plus one, so set 0 asks for 1.
  if (PrinterValueMake(PRINTER_VALUE_PEN_DATA, set + 1, model->penCount, &value)) ReadPrinterValue(context->hPrinter, &value, pens);
}

void PenPlotterValuesRead(PrinterContext* context) {
  PaperAndFlagsRead(context);
  PrinterValue value;
  PrinterValueMake(PRINTER_VALUE_INDEX_PEN_DATA, 0, 0, &value);
  BYTE index = 0;
  // A failed read or an index above 7 falls back to set 0.
  context->penSet = ReadPrinterValue(context->hPrinter, &value, &index) && index <= kLastPenSet ? index : 0;
  if (context->penSets == PRINTER_CONTEXT_PEN_SETS) {
    // Set s starts at pens + s * penCount.
    for (DWORD set = 0; set < PRINTER_CONTEXT_PEN_SETS; ++set) PenSetRead(context, set, context->pens + set * context->model->penCount);
  } else {
    // With a single slot, only the current set is held there.
    PenSetRead(context, context->penSet, context->pens);
  }
}

}  // namespace

PrinterContext* CreatePrinterContext(HANDLE printer, const DEVMODEW* settings, DWORD* error, DWORD options) {
  WCHAR driverName[CCHDEVICENAME] = {};
  ModelRecord* model = GetModelRecord(printer, driverName);
  if (model == NULL) {
    if (error != NULL) *error = QUERY_MESSAGE_NO_MEMORY;
    return NULL;
  }
  const BOOL readValues = (options & PRINTER_CONTEXT_READ_VALUES) != 0;
  // 0 for a raster model, 1 or 8 for a pen plotter.
  const DWORD penSets = IsPenPlotter(model) ? (readValues ? PRINTER_CONTEXT_PEN_SETS : 1) : 0;
  const size_t penBytes = static_cast<size_t>(penSets) * model->penCount * sizeof(WORD);
  // Example: 8 sets of 8 pens add 8 * 8 * 2 = 128 bytes behind the struct. calloc leaves
  // mergeResult and unread pens 0.
  PrinterContext* context = static_cast<PrinterContext*>(calloc(1, sizeof(PrinterContext) + penBytes));
  if (context == NULL) {
    ReleaseModelRecord(model);
    if (error != NULL) *error = QUERY_MESSAGE_NO_MEMORY;
    return NULL;
  }
  context->hPrinter = printer;
  context->model = model;
  context->propertyFlags = PRINTER_PROP_DEFAULT;
  context->penSets = penSets;
  // Stays NULL when there are no pen bytes, for a raster model or penCount 0.
  if (penBytes > 0) context->pens = static_cast<WORD*>(static_cast<void*>(context + 1));

  SetDefaultSettings(model, driverName, &context->settings);
  // The merge writes over the defaults just set, so the defaults must come first.
  if (settings != NULL) context->mergeResult = MergeSettings(printer, model, settings, &context->settings);
  InstalledPaperDefault(model, &context->installedPaper);
  if (penSets > 0) {
    PenPlotterValuesRead(context);
  } else if (readValues) {
    PaperAndFlagsRead(context);
  }
  return context;
}

void DestroyPrinterContext(PrinterContext* context) {
  if (context == NULL) return;
  ReleaseModelRecord(context->model);
  free(context);
}
