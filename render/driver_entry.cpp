// The driver's exports: what kind of driver it is, and the function table it hands the
// engine. The model cache lives from DrvEnableDriver to DrvDisableDriver.
#include "model/model_cache.h"
#include "win32.h"

namespace {

template <typename F>
PFN Entry(F function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// In this order, with the engine's indices. The engine takes the table as writable; it
// never writes it.
DRVFN g_functions[] = {
    {INDEX_DrvDisableDriver, Entry(DrvDisableDriver)},
    {INDEX_DrvEnablePDEV, Entry(DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, Entry(DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, Entry(DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Entry(DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Entry(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(DrvDisableSurface)},
    {INDEX_DrvLineTo, Entry(DrvLineTo)},
    {INDEX_DrvBitBlt, Entry(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Entry(DrvStretchBlt)},
    {INDEX_DrvCopyBits, Entry(DrvCopyBits)},
    {INDEX_DrvTextOut, Entry(DrvTextOut)},
    {INDEX_DrvSendPage, Entry(DrvSendPage)},
    {INDEX_DrvStartPage, Entry(DrvStartPage)},
    {INDEX_DrvStartDoc, Entry(DrvStartDoc)},
    {INDEX_DrvEndDoc, Entry(DrvEndDoc)},
    {INDEX_DrvEscape, Entry(DrvEscape)},
};
static_assert(sizeof g_functions / sizeof g_functions[0] == 17);

constexpr ULONG kLowestEngineVersion = DDI_DRIVER_VERSION_NT4;

}  // namespace

extern "C" BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded != NULL) *pcbNeeded = sizeof(DWORD);
  if (pBuffer == NULL || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = TRUE;  // a user-mode driver
  return TRUE;
}

extern "C" BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < kLowestEngineVersion) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (pded == NULL || cj < sizeof(DRVENABLEDATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = sizeof g_functions / sizeof g_functions[0];
  pded->pdrvfn = g_functions;
  ModelCacheCreate();
  return TRUE;
}

extern "C" VOID APIENTRY DrvDisableDriver(VOID) { ModelCacheFree(); }
