// DrvPrinterEvent: a new printer queue learns its model name and gets the model's forms as
// printer forms, once.
#include <string.h>

#include "context/printer_context.h"

namespace {

// 34 units: 33 characters and a NUL, the same as a form name.
constexpr DWORD kModelValueUnits = 34;
constexpr int kFormNameUnits = 34;  // 33 characters and a NUL
WCHAR kModelValue[] = W("Model");

bool AlreadyInitialised(HANDLE printer, const WCHAR* modelName) {
  WCHAR stored[kModelValueUnits] = {};
  DWORD type = REG_NONE;
  DWORD needed = 0;
  // The last unit is forced to NUL after the read, so a value that was truncated or stored without
  // a terminator still compares as a string.
  const DWORD status = GetPrinterDataW(printer, kModelValue, &type, reinterpret_cast<LPBYTE>(stored), sizeof stored, &needed);
  stored[kModelValueUnits - 1] = 0;
  // Setup counts as done only when the stored Model value equals this queue's model name; any
  // other name, or none, runs the setup again.
  return status == ERROR_SUCCESS && lstrcmpW(stored, modelName) == 0;
}

// Every model form of a fixed length; a form the spooler already has, or refuses, is left.
void ModelFormsRegister(HANDLE printer, const ModelRecord* model) {
  for (WORD i = 0; i < model->forms.count; ++i) {
    const ModelForm& form = model->forms.entries[i];
    // Forms without a fixed length, those with a length of 0, are skipped.
    if (form.length == 0) continue;
    WCHAR name[kFormNameUnits] = {};
    // The model's name field may lack a NUL, so its length is bounded by the field size;
    // converting at most 33 characters leaves room for the NUL written next.
    const int length = static_cast<int>(strnlen(form.name, sizeof form.name));
    const int converted = MultiByteToWideChar(CP_ACP, 0, form.name, length, name, kFormNameUnits - 1);
    name[converted > 0 ? converted : 0] = 0;
    FORM_INFO_1W info = {};
    info.Flags = FORM_PRINTER;
    info.pName = name;
    info.Size = {form.width, form.length};
    // Right and bottom are the width and length less their margins, giving the printable rectangle
    // in the form's own coordinates.
    info.ImageableArea = {form.marginLeft, form.marginTop, form.width - form.marginRight, form.length - form.marginBottom};
    // The result is not checked: a form that exists already or is refused is left as it is.
    AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  }
}

BOOL PrinterInitialise(HANDLE printer) {
  PrinterContext* context = CreatePrinterContext(printer, NULL, NULL, PRINTER_CONTEXT_READ_VALUES);
  // Without a context the event still reports success.
  if (context == NULL) return TRUE;
  WCHAR* modelName = context->settings.dmPublic.dmDeviceName;
  BOOL result = TRUE;
  // The Model value is written before the forms and the forms are added only if it was stored: a
  // failed write runs the whole setup again next time, while a failed form is not retried.
  if (!AlreadyInitialised(printer, modelName)) {
    const DWORD bytes = static_cast<DWORD>((lstrlenW(modelName) + 1) * sizeof(WCHAR));
    if (SetPrinterDataW(printer, kModelValue, REG_SZ, reinterpret_cast<LPBYTE>(modelName), bytes) != ERROR_SUCCESS) {
      result = FALSE;
    } else {
      ModelFormsRegister(printer, context->model);
    }
  }
  DestroyPrinterContext(context);
  return result;
}

}  // namespace

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  // Every other event succeeds without doing anything.
  if (DriverEvent != PRINTER_EVENT_INITIALIZE) return TRUE;
  HANDLE printer = NULL;
  PRINTER_DEFAULTSW access = {NULL, NULL, PRINTER_ALL_ACCESS};
  // Full access is asked for because setup writes printer data and adds forms; if the printer
  // cannot be opened, the event still returns TRUE.
  if (!OpenPrinterW(pPrinterName, &printer, &access)) return TRUE;
  const BOOL result = PrinterInitialise(printer);
  ClosePrinter(printer);
  return result;
}
