// A printer driver's configuration library for the spooler tests, reduced to what the
// spooler calls when a printer is added: DrvPrinterEvent with the initialise event, which
// stores the printer data value "Model" and registers the printer form "Test Label".
// Any other event is answered TRUE and changes nothing.
#include "win32.h"

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, int DriverEvent, DWORD Flags, LPARAM) {
  constexpr int kPrinterEventInitialize = 3;
  if (DriverEvent != kPrinterEventInitialize) return TRUE;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(pPrinterName, &printer, &defaults)) return FALSE;
  WCHAR model[] = W("Test Model");
  WCHAR valueName[] = W("Model");
  const BOOL stored = SetPrinterDataW(printer, valueName, REG_SZ, reinterpret_cast<LPBYTE>(model), sizeof model) == ERROR_SUCCESS;
  WCHAR formName[] = W("Test Label");
  FORM_INFO_1W form = {FORM_PRINTER, formName, {50800, 30000}, {1000, 1000, 49800, 29000}};
  AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form));
  // The flags tell whether the spooler allowed a user interface; record them too.
  WCHAR flagsName[] = W("EventFlags");
  SetPrinterDataW(printer, flagsName, REG_DWORD, reinterpret_cast<LPBYTE>(&Flags), sizeof Flags);
  ClosePrinter(printer);
  return stored;
}
