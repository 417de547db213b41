// DrvEscape: the three escapes an application may send the driver.
#include <string.h>

#include "pdev.h"

namespace {

DWORD LittleEndian32(const BYTE* bytes) {
  return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
         static_cast<DWORD>(bytes[3]) << 24;
}

ULONG QueryEscapeSupport(const PDEV* pdev, ULONG cjIn, const BYTE* in) {
  if (in == NULL || cjIn != sizeof(DWORD)) return 0;
  switch (LittleEndian32(in)) {
    case QUERYESCSUPPORT:
    case PASSTHROUGH: return 1;
    case SETCOPYCOUNT: return pdev->model->maxCopies > 1 ? 1 : 0;
    default: return 0;
  }
}

// The copy count of every following page, at most the model's; echoed in up to 4 bytes.
// A count whose low 16 bits are 0 would ask for no copies at all and is refused like 0.
ULONG CopyCountSet(PDEV* pdev, ULONG cjIn, const BYTE* in, ULONG cjOut, BYTE* out) {
  if (in == NULL || cjIn < sizeof(DWORD)) return 0;
  DWORD copies = LittleEndian32(in) & 0xFFFF;
  if (copies == 0) return 0;
  if (copies > pdev->model->maxCopies) copies = pdev->model->maxCopies;
  pdev->settings.dmPublic.dmCopies = static_cast<short>(copies);
  if (out != NULL && cjOut != 0) {
    const BYTE echo[sizeof(DWORD)] = {static_cast<BYTE>(copies), static_cast<BYTE>(copies >> 8), 0, 0};
    memcpy(out, echo, cjOut < sizeof echo ? cjOut : sizeof echo);
  }
  return 1;
}

// Bytes an application sends to the printer as they are: a 16-bit little-endian count,
// then that many bytes. Returns the count when all of them were written.
ULONG PassThrough(const PDEV* pdev, ULONG cjIn, const BYTE* in) {
  if (in == NULL || cjIn <= 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD count = static_cast<DWORD>(in[0]) | static_cast<DWORD>(in[1]) << 8;
  if (count == 0 || cjIn - 2 < count) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  DWORD written = 0;
  if (!WritePrinter(pdev->printer, const_cast<BYTE*>(in + 2), count, &written) || written != count) return 0;
  return count;
}

}  // namespace

extern "C" ULONG APIENTRY DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  PDEV* pdev = PdevFromSurface(pso);
  if (pdev == NULL) return 0;
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  switch (iEsc) {
    case QUERYESCSUPPORT: return QueryEscapeSupport(pdev, cjIn, in);
    case SETCOPYCOUNT: return CopyCountSet(pdev, cjIn, in, cjOut, static_cast<BYTE*>(pvOut));
    case PASSTHROUGH: return PassThrough(pdev, cjIn, in);
    default: SetLastError(ERROR_INVALID_FUNCTION); return 0;
  }
}
