/*
 * Registers a driver and a print queue with the spooler and returns an open handle to that queue,
 * or NULL after printing which step failed. The driver is added first because the queue names it.
 * A queue that already exists is reused instead of being treated as a failure. The handle from
 * AddPrinterW is closed, so the returned handle always comes from OpenPrinterW.
 */
#include "check_printer.h"

#include <cstdio>
#include <string>

namespace kelo::wincheck {

HANDLE CheckPrinterAdd(const wchar_t* printerName, const wchar_t* portName, const wchar_t* driverFile) {
  std::wstring driverName = std::wstring(printerName) + L" driver";
  std::wstring file(driverFile);
  DRIVER_INFO_3W driver = {};
  driver.cVersion = 3;
  driver.pName = driverName.data();
  driver.pDriverPath = file.data();
  driver.pDataFile = file.data();
  driver.pConfigFile = file.data();
  if (!AddPrinterDriverExW(NULL, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES)) {
    std::printf("AddPrinterDriverExW failed with error %lu\n", GetLastError());
    return NULL;
  }
  std::wstring name(printerName);
  std::wstring port(portName);
  // These are writable arrays because the PRINTER_INFO_2W fields take non-const pointers.
  wchar_t processor[] = L"WinPrint";
  wchar_t dataType[] = L"RAW";
  PRINTER_INFO_2W printer = {};
  printer.pPrinterName = name.data();
  printer.pPortName = port.data();
  printer.pDriverName = driverName.data();
  printer.pPrintProcessor = processor;
  printer.pDatatype = dataType;
  HANDLE added = AddPrinterW(NULL, 2, reinterpret_cast<BYTE*>(&printer));
  if (added == NULL && GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
    std::printf("AddPrinterW failed with error %lu\n", GetLastError());
    return NULL;
  }
  if (added != NULL) ClosePrinter(added);
  HANDLE opened = NULL;
  if (!OpenPrinterW(name.data(), &opened, NULL)) {
    std::printf("OpenPrinterW failed with error %lu\n", GetLastError());
    return NULL;
  }
  return opened;
}

}  // namespace kelo::wincheck
