// What the tests' stand-in for the property-sheet extension reports: every sheet call it
// receives, and what the host's block held when a sheet was set up.
#pragma once

#include <string>

#include "sheet/dlg_sheet_data.h"

#include "test_extension_ids.h"
#define TEST_EXTENSION_TITLE u"RZ-T300"

// The host's members and the extension's part as KeloGetPrnExt or KeloGetPrn saw them at
// set-up, with copies of what the pointers showed.
struct TestExtensionSheet {
  bool seen = false;
  bool extensionPartZero = false;
  const DlgSheetData* block = nullptr;
  HANDLE hPrinter = nullptr;
  WORD builtinFormCount = 0;
  LONG maxWidth = 0;
  LONG maxLength = 0;
  const DEVMODEW* pdmIn = nullptr;
  const DEVMODEW* pdmOut = nullptr;
  const DocumentSettings* dmOutput = nullptr;
  DocumentSettings output{};  // *dmOutput at set-up
  bool hostContextSet = false;
  std::u16string printerName;
};

// The exports the tests reach through GetProcAddress.
typedef const TestExtensionSheet* (*TestExtensionSheetProc)(void);
