// DevQueryPrintEx: whether a job can print on the paper loaded in the printer, and if not,
// the message that says why.
#include <string.h>

#include "context/printer_context.h"
#include "context/query_messages.h"
#include "model/printer_value.h"
#include "query_message.h"
#include "ui_library.h"

namespace {

constexpr DWORD kPaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
constexpr DWORD kCustomPaperFields = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
// The job's form name in angle brackets, then the resource message numbered by the second
// argument.
const WCHAR kFormMessage[] = W("<%s> %!");
const WCHAR kPlainMessage[] = W("%!");

// The verdict on a job: it prints, or the message that refuses it.
struct JobVerdict {
  bool canPrint;
  DWORD message;
};

// Stops equal at a shared NUL; names that fill all `units` without a NUL are compared in full.
bool SameName(const WCHAR* a, const WCHAR* b, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

JobVerdict JobJudge(const PrinterContext* context) {
  const DEVMODEW& job = context->settings.dmPublic;
  const InstalledPaper& loaded = context->installedPaper;
  // Any paper bit in the merge result refuses the job before any size is compared.
  if ((context->mergeResult & kPaperFields) != 0) return {false, QUERY_MESSAGE_FORM_NOT_LOADED};
  // A form name equal to the loaded paper's prints at once, whatever the sizes.
  if ((job.dmFields & DM_FORMNAME) != 0 && SameName(job.dmFormName, loaded.name, CCHFORMNAME)) return {true, 0};

  // A loaded length of 0 marks roll paper, whose usable length is the model's maxLength.
  const bool roll = loaded.length == 0;
  const bool smallerPrints = (context->propertyFlags & PRINTER_PROP_PRINT_SMALLER_PAPER) != 0;
  const bool custom = (job.dmFields & kCustomPaperFields) == kCustomPaperFields && job.dmPaperSize == DMPAPER_USER;
  if (!roll && !custom && !smallerPrints) return {false, QUERY_MESSAGE_FORM_NOT_LOADED};

  // The record holds tenths of a millimetre; times 100 matches the loaded sizes, e.g. 800 becomes
  // 80000.
  LONG width = job.dmPaperWidth * 100;
  LONG length = job.dmPaperLength * 100;
  const LONG loadedWidth = loaded.width;
  const LONG loadedLength = roll ? context->model->maxLength : loaded.length;
  // If the paper does not fit as given, width and length are swapped once to try it turned.
  if (loadedWidth < width || loadedLength < length) {
    const LONG turned = width;
    width = length;
    length = turned;
  }
  if (loadedWidth < width || loadedLength < length) return {false, QUERY_MESSAGE_FORM_TOO_BIG};
  // Otherwise only an exact match prints: an 80 × 50 mm job on loaded 100 × 150 mm cut paper is
  // refused.
  if (roll || smallerPrints || (width == loadedWidth && length == loadedLength)) return {true, 0};
  return {false, QUERY_MESSAGE_FORM_NOT_LOADED};
}

// The refusal written into the caller's buffer: the job's form name ahead of a form message.
void VerdictWrite(PDEVQUERYPRINT_INFO info, const PrinterContext* context, DWORD message) {
  // Only the two form messages name the form, and only when a context exists to read it from.
  const bool namesForm = context != NULL && (message == QUERY_MESSAGE_FORM_NOT_LOADED || message == QUERY_MESSAGE_FORM_TOO_BIG);
  if (!namesForm) {
    const QueryMessageArgument number = {NULL, message};
    // cchNeeded gets the full size even when the caller's buffer is too short for the text.
    info->cchNeeded = QueryMessageFormat(g_uiLibrary.module, info->pszErrorStr, info->cchErrorStr, kPlainMessage, &number, 1);
    return;
  }
  // The extra zeroed unit gives the "%s" text an end even when the record's name fills its field.
  WCHAR formName[CCHFORMNAME + 1] = {};  // the record's name need not end inside its field
  memcpy(formName, context->settings.dmPublic.dmFormName, sizeof context->settings.dmPublic.dmFormName);
  const QueryMessageArgument arguments[2] = {{formName, 0}, {NULL, message}};
  info->cchNeeded = QueryMessageFormat(g_uiLibrary.module, info->pszErrorStr, info->cchErrorStr, kFormMessage, arguments, 2);
}

}  // namespace

extern "C" BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
  if (pDQPInfo == NULL) return FALSE;
  // Cleared first so an early return never leaves a stale size.
  pDQPInfo->cchNeeded = 0;
  if (pDQPInfo->pDevMode == NULL) {
    VerdictWrite(pDQPInfo, NULL, QUERY_MESSAGE_INVALID_DATA);
    return FALSE;
  }
  DWORD error = 0;
  PrinterContext* context = CreatePrinterContext(pDQPInfo->hPrinter, pDQPInfo->pDevMode, &error, PRINTER_CONTEXT_READ_VALUES);
  if (context == NULL) {
    // The creation error number is used directly as the message to load.
    VerdictWrite(pDQPInfo, NULL, error);
    return FALSE;
  }
  const JobVerdict verdict = JobJudge(context);
  if (!verdict.canPrint) VerdictWrite(pDQPInfo, context, verdict.message);
  // Destroyed only after VerdictWrite, which reads the form name from the context.
  DestroyPrinterContext(context);
  return verdict.canPrint ? TRUE : FALSE;
}
