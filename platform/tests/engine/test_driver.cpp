// A printer graphics driver for the engine tests, written as one for Windows would be. It
// lets the engine draw each page into a 24-bit bitmap of kWidth x kHeight pixels (an odd
// width, so that the engine pads its rows), writes each page to the spooler as the line
// "PAGE w h\n" followed by the rows top first, 3 bytes a pixel in blue-green-red order, and
// reports every call to C:\testdrv\calls.txt, one line each:
//   enabledriver VERSION          disabledriver
//   enablepdev DEVICE SETTINGS    SETTINGS is the settings' device name, or "none"
//   completepdev                  disablepdev
//   enablesurface                 disablesurface
//   startdoc DOCUMENT JOB         enddoc FLAGS abort=0|1
//   startpage abort=0|1           sendpage abort=0|1
//   escape CODE
//   bitblt ROP4 / copybits / stretchblt MODE / textout GLYPHS / lineto X1 Y1 X2 Y2
// The drawing calls it hooks pass everything on to the engine's own. The resolution is 96
// dots per inch, or the settings' print quality when that is a positive number of dots.
// The file C:\testdrv\hooks, when present, holds the HOOK_ flags it associates its surface
// with in place of its usual ones. Escape 0x4000 copies its input reversed into its output
// and answers the input's size plus one.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win32.h"

namespace {

// 37 pixels at 3 bytes make 111 bytes a row, which the engine pads to a 112-byte stride. The
// fixture's kPageWidth and kPageHeight hold the same two numbers.
constexpr LONG kWidth = 37;
constexpr LONG kHeight = 23;
constexpr ULONG kTestEscape = 0x4000;
// These are the five drawing calls the driver table exports wrappers for. Hooks() falls back to
// them when no hooks file exists.
constexpr FLONG kUsualHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_LINETO | HOOK_COPYBITS;

// DrvEnablePDEV allocates this and returns it as the DHPDEV. DrvCompletePDEV updates hdev,
// DrvEnableSurface sets surface, and DrvDisablePDEV frees it with its palette. printer is the
// hDriver handle that DrvSendPage passes to WritePrinter.
struct Pdev {
  HDEV hdev;
  HANDLE printer;
  HSURF surface;
  HPALETTE palette;
};

// The printf format attribute makes the compiler check every Log format string against its
// arguments.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf gets one byte less than the buffer so that strcat always has room for the newline. A
  // long message is cut to 510 characters, then '\n' and the terminator fill the last two bytes.
  std::vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  std::strcat(line, "\n");
  // Making the folder on each call lets the first line be written on a fresh machine. When the
  // folder already exists the call fails, and its result is not checked.
  CreateDirectoryA("C:\\testdrv", nullptr);
  // OPEN_ALWAYS recreates the log after the fixture's DriverCallsClear removes it. The seek to the
  // end makes every write an append. Shared read and write access lets the test read the log while
  // the driver writes.
  HANDLE file = CreateFileA("C:\\testdrv\\calls.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_END);
  WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  CloseHandle(file);
}

// A null name, or a conversion that fails (for instance a name that does not fit in size bytes),
// writes "none" instead.
void Narrow(const WCHAR* wide, char* narrow, int size) {
  if (!wide || !WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, size, nullptr, nullptr)) {
    std::snprintf(narrow, static_cast<size_t>(size), "none");
  }
}

// The file is read each time a surface is enabled. strtoul with base 0 accepts hex "0x..." or
// decimal text, and text that is no number gives 0, meaning no hooks. The zeroed array keeps the
// at most 31 bytes read terminated.
FLONG Hooks() {
  HANDLE file = CreateFileA("C:\\testdrv\\hooks", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kUsualHooks;
  char text[32] = {};
  DWORD read = 0;
  ReadFile(file, text, sizeof text - 1, &read, nullptr);
  CloseHandle(file);
  return static_cast<FLONG>(std::strtoul(text, nullptr, 0));
}

// A null surface gives null, so DrvStartDoc and DrvSendPage can fail rather than dereference it.
Pdev* PdevOf(SURFOBJ* pso) { return pso ? reinterpret_cast<Pdev*>(pso->dhpdev) : nullptr; }

// This converts an entry point of any signature to the PFN that a DRVFN entry holds, passing
// through a plain function pointer type.
template <typename F>
PFN Entry(F function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo,
                              DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver) {
  char device[128], settings[128];
  Narrow(pwszDeviceName, device, sizeof device);
  Narrow(pdm ? pdm->dmDeviceName : nullptr, settings, sizeof settings);
  Log("enablepdev %s %s", device, settings);
  // Print quality is used only when DM_PRINTQUALITY is in dmFields and the value is positive.
  // Negative values, which name quality levels, and missing settings fall back to 96.
  const LONG dpi = pdm && (pdm->dmFields & DM_PRINTQUALITY) && pdm->dmPrintQuality > 0 ? pdm->dmPrintQuality : 96;
  auto* pdev = new Pdev{hdev, hDriver, nullptr, nullptr};
  GDIINFO info{};
  info.ulVersion = 0x500;
  info.ulTechnology = DT_RASPRINTER;
  // The size in millimetres is pixels times 25.4 over dpi, done in integers. At 96 dpi, 37*254/960
  // = 9 and 23*254/960 = 6.
  info.ulHorzSize = static_cast<ULONG>(kWidth * 254 / (dpi * 10));
  info.ulVertSize = static_cast<ULONG>(kHeight * 254 / (dpi * 10));
  info.ulHorzRes = kWidth;
  info.ulVertRes = kHeight;
  info.cBitsPixel = 24;
  info.cPlanes = 1;
  info.ulNumColors = 4;
  info.ulLogPixelsX = info.ulLogPixelsY = static_cast<ULONG>(dpi);
  info.ulAspectX = info.ulAspectY = static_cast<ULONG>(dpi);
  // This is the diagonal, dpi times about the square root of two. At 96 dpi, 96*1414/1000 = 135.
  info.ulAspectXY = static_cast<ULONG>(dpi * 1414 / 1000);
  // The printable area starts 5 and 7 pixels into paper that is 10 and 14 pixels larger, leaving
  // equal margins on opposite sides.
  info.ptlPhysOffset = {5, 7};
  info.szlPhysSize = {kWidth + 10, kHeight + 14};
  // At most cjCaps bytes are copied, so a smaller caller buffer receives only the leading part of
  // GDIINFO.
  std::memcpy(pdevcaps, &info, cjCaps < sizeof info ? cjCaps : sizeof info);
  DEVINFO devInfo{};
  devInfo.flGraphicsCaps = GCAPS_HALFTONE | GCAPS_OPAQUERECT;
  devInfo.iDitherFormat = BMF_24BPP;
  // The palette is kept in Pdev so DrvDisablePDEV can delete it.
  devInfo.hpalDefault = pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  std::memcpy(pdi, &devInfo, cjDevInfo < sizeof devInfo ? cjDevInfo : sizeof devInfo);
  // The driver supplies no pattern surfaces; every slot the engine offers is set to null.
  for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
  return reinterpret_cast<DHPDEV>(pdev);
}

VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Log("completepdev");
  // DrvEnableSurface later passes this hdev to EngAssociateSurface.
  reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  Log("disablepdev");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  EngDeletePalette(pdev->palette);
  delete pdev;
}

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  Log("enablesurface");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  // BMF_NOZEROINIT leaves the contents undefined, which is harmless because DrvStartPage erases
  // each page to white.
  HBITMAP bitmap = EngCreateBitmap({kWidth, kHeight}, 0, BMF_24BPP, BMF_NOZEROINIT, nullptr);
  if (!bitmap) return nullptr;
  pdev->surface = reinterpret_cast<HSURF>(bitmap);
  // If association fails, the bitmap is deleted and null is returned, so the engine gets no
  // half-made surface.
  if (!EngAssociateSurface(pdev->surface, pdev->hdev, Hooks())) {
    EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
  }
  return pdev->surface;
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  Log("disablesurface");
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
}

BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  char name[128];
  Narrow(pwszDocName, name, sizeof name);
  Log("startdoc %s %u", name, static_cast<unsigned>(dwJobId));
  // The document starts only when the surface carries a Pdev.
  return PdevOf(pso) != nullptr;
}

BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  // Logging EngCheckAbort here lets a test tell a finished document from an aborted one.
  Log("enddoc %u abort=%d", static_cast<unsigned>(fl), EngCheckAbort(pso));
  return TRUE;
}

BOOL APIENTRY DrvStartPage(SURFOBJ* pso) {
  const BOOL aborted = EngCheckAbort(pso);
  Log("startpage abort=%d", aborted);
  // An aborted job gets no erase, and the page start fails.
  if (aborted) return FALSE;
  RECTL all = {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  return EngEraseSurface(pso, &all, 0xFFFFFF);
}

BOOL APIENTRY DrvSendPage(SURFOBJ* pso) {
  const BOOL aborted = EngCheckAbort(pso);
  Log("sendpage abort=%d", aborted);
  Pdev* pdev = PdevOf(pso);
  // A page that cannot be sent writes nothing to the spooler, not even its header.
  if (aborted || !pdev) return FALSE;
  char header[32];
  // For this driver the header reads "PAGE 37 23\n", which is 11 bytes.
  const int headerSize =
      std::snprintf(header, sizeof header, "PAGE %d %d\n", static_cast<int>(pso->sizlBitmap.cx), static_cast<int>(pso->sizlBitmap.cy));
  DWORD written = 0;
  if (!WritePrinter(pdev->printer, header, static_cast<DWORD>(headerSize), &written)) return FALSE;
  for (LONG y = 0; y < pso->sizlBitmap.cy; ++y) {
    // pvScan0 is always the top row, and lDelta is negative for bottom-up bitmaps, so the loop
    // walks top first in either layout.
    BYTE* row = static_cast<BYTE*>(pso->pvScan0) + y * pso->lDelta;
    // Only cx*3 = 111 bytes go out per row, dropping the padding byte, which matches the w*h*3
    // bytes DriverPagesParse expects.
    if (!WritePrinter(pdev->printer, row, static_cast<DWORD>(pso->sizlBitmap.cx * 3), &written)) return FALSE;
  }
  return TRUE;
}

ULONG APIENTRY DrvEscape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  Log("escape %u", static_cast<unsigned>(iEsc));
  // Any other escape code answers 0.
  if (iEsc != kTestEscape) return 0;
  const auto* in = static_cast<const BYTE*>(pvIn);
  auto* out = static_cast<BYTE*>(pvOut);
  // Only the smaller of cjIn and cjOut is copied. Input "abc" with cjOut 2 writes "cb" and still
  // returns 4.
  for (ULONG i = 0; i < cjIn && i < cjOut; ++i) out[i] = in[cjIn - 1 - i];
  return cjIn + 1;
}

BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc,
                        POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  // The four hex digits show the ROP4, for example "CCCC" for a source copy.
  Log("bitblt %04X", static_cast<unsigned>(rop4));
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  Log("copybits");
  return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                            POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  Log("stretchblt %u", static_cast<unsigned>(iMode));
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                         BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  // A null string object is logged as 0 glyphs.
  Log("textout %u", static_cast<unsigned>(pstro ? pstro->cGlyphs : 0));
  return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

BOOL APIENTRY DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds, MIX mix) {
  Log("lineto %d %d %d %d", static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2));
  return EngLineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

// Only DRVQUERY_USERMODE is answered. The needed size is stored before the buffer check, so a
// caller probing with a null buffer still learns it is 4 bytes.
__attribute__((visibility("default"))) BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) return FALSE;
  *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) return FALSE;
  *static_cast<DWORD*>(pBuffer) = 1;
  return TRUE;
}

__attribute__((visibility("default"))) VOID APIENTRY DrvDisableDriver(VOID) { Log("disabledriver"); }

__attribute__((visibility("default"))) BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  Log("enabledriver %X", static_cast<unsigned>(iEngineVersion));
  // The table is static so the pointer handed to the engine stays valid after the call returns. It
  // holds sixteen entry points.
  static DRVFN table[] = {
      {INDEX_DrvDisableDriver, Entry(DrvDisableDriver)},
      {INDEX_DrvEnablePDEV, Entry(DrvEnablePDEV)},
      {INDEX_DrvCompletePDEV, Entry(DrvCompletePDEV)},
      {INDEX_DrvDisablePDEV, Entry(DrvDisablePDEV)},
      {INDEX_DrvEnableSurface, Entry(DrvEnableSurface)},
      {INDEX_DrvDisableSurface, Entry(DrvDisableSurface)},
      {INDEX_DrvStartDoc, Entry(DrvStartDoc)},
      {INDEX_DrvEndDoc, Entry(DrvEndDoc)},
      {INDEX_DrvStartPage, Entry(DrvStartPage)},
      {INDEX_DrvSendPage, Entry(DrvSendPage)},
      {INDEX_DrvEscape, Entry(DrvEscape)},
      {INDEX_DrvBitBlt, Entry(DrvBitBlt)},
      {INDEX_DrvCopyBits, Entry(DrvCopyBits)},
      {INDEX_DrvStretchBlt, Entry(DrvStretchBlt)},
      {INDEX_DrvTextOut, Entry(DrvTextOut)},
      {INDEX_DrvLineTo, Entry(DrvLineTo)},
  };
  // The size is checked after logging, so a refused enable still appears as "enabledriver" in the
  // log.
  if (cj < sizeof(DRVENABLEDATA)) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = sizeof table / sizeof table[0];
  pded->pdrvfn = table;
  return TRUE;
}

}  // extern "C"
