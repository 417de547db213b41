// What keloui holds from its load to its unload: its own module (for its string resources)
// and the two sheet functions of the property-sheet extension.
#pragma once

#include "win32.h"

#define EXTENSION_LIBRARY_NAME W("keloext.dll")

typedef struct _UiLibrary {
  HINSTANCE module;
  HMODULE extension;
  PFNPROPSHEETUI KeloGetPrnExt;  // document sheets
  PFNPROPSHEETUI KeloGetPrn;     // printer sheets
} UiLibrary;

// Written once at process attach, read only afterwards.
extern UiLibrary g_uiLibrary;

// Loads the extension by name and binds both sheet functions. FALSE, with nothing kept,
// when the library or either function is missing.
BOOL UiLibraryBindExtension(void);
// Frees the extension.
void UiLibraryReleaseExtension(void);
