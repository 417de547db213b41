/*
 * Binds the extension's two sheet functions into the process-wide g_uiLibrary and later releases
 * them. Binding is all or nothing: on failure the library is freed and g_uiLibrary is left as it
 * was.
 */
#include "ui_library.h"

UiLibrary g_uiLibrary;

namespace {

PFNPROPSHEETUI SheetFunction(HMODULE library, LPCSTR name) {
  // Going through a plain function pointer type converts the FARPROC without a direct cast between
  // unrelated function types.
  return reinterpret_cast<PFNPROPSHEETUI>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

BOOL UiLibraryBindExtension(void) {
  HMODULE extension = LoadLibraryW(EXTENSION_LIBRARY_NAME);
  if (extension == NULL) return FALSE;
  const PFNPROPSHEETUI document = SheetFunction(extension, "KeloGetPrnExt");
  const PFNPROPSHEETUI device = SheetFunction(extension, "KeloGetPrn");
  if (document == NULL || device == NULL) {
    FreeLibrary(extension);
    return FALSE;
  }
  g_uiLibrary.extension = extension;
  g_uiLibrary.KeloGetPrnExt = document;
  g_uiLibrary.KeloGetPrn = device;
  return TRUE;
}

void UiLibraryReleaseExtension(void) {
  // Every field is reset, so a second call finds no module and frees nothing.
  if (g_uiLibrary.extension != NULL) FreeLibrary(g_uiLibrary.extension);
  g_uiLibrary.extension = NULL;
  g_uiLibrary.KeloGetPrnExt = NULL;
  g_uiLibrary.KeloGetPrn = NULL;
}
