#include "device_caps.h"

#include <string.h>

namespace {

constexpr ULONG kGdiInfoVersion = 0x500;

// The scale of the settings in percent. A merged record always holds 1 or more; a damaged
// one must not divide by zero.
ULONG Scale(const PDEV* pdev) {
  const short scale = pdev->settings.dmPublic.dmScale;
  return scale > 0 ? static_cast<ULONG>(scale) : 100;
}

// Millimetres at the scale of a length inside the user margins; 0 when nothing is left.
ULONG MillimetresAtScale(LONGLONG extent, ULONG scale) {
  return extent > 0 ? static_cast<ULONG>(extent / (static_cast<LONGLONG>(scale) * 10)) : 0;
}

// The smallest m with m × m >= 2 × r × r: the length of a pixel's diagonal.
ULONG DiagonalAspect(ULONG resolution) {
  const ULONGLONG target = 2ULL * resolution * resolution;
  ULONGLONG m = 0;
  for (ULONGLONG step = 1ULL << 20; step != 0; step >>= 1) {  // resolutions are 16-bit
    if ((m + step) * (m + step) < target) m += step;
  }
  return static_cast<ULONG>(target == 0 ? 0 : m + 1);
}

}  // namespace

void GdiInfoFill(const PDEV* pdev, GDIINFO* info) {
  memset(info, 0, sizeof *info);
  const ModelRecord* model = pdev->model;
  const KeloprnExtT* ext = &pdev->settings.ext;
  const PageGeometry* geometry = &pdev->geometry;
  const ULONG scale = Scale(pdev);
  const LONG resolution = static_cast<LONG>(pdev->resolution);

  info->ulVersion = kGdiInfoVersion;
  info->ulTechnology = (model->flags & MODEL_FLAG_RASTER) != 0 ? DT_RASPRINTER : DT_PLOTTER;
  info->ulHorzSize = MillimetresAtScale(PageExtentInsideMargins(geometry->printableWidth, ext->Margin[2], ext->Margin[3]), scale);
  info->ulVertSize = MillimetresAtScale(PageExtentInsideMargins(geometry->printableLength, ext->Margin[0], ext->Margin[1]), scale);
  // A surface the margins leave nothing of is reported as empty; DrvEnableSurface refuses it.
  info->ulHorzRes = pdev->surfaceWidth > 0 ? static_cast<ULONG>(pdev->surfaceWidth) : 0;
  info->ulVertRes = pdev->surfaceHeight > 0 ? static_cast<ULONG>(pdev->surfaceHeight) : 0;
  info->cBitsPixel = 24;
  info->cPlanes = 1;
  info->ulNumColors = model->penCount;
  info->ulLogPixelsX = scale * pdev->resolution / 100;
  info->ulLogPixelsY = info->ulLogPixelsX;
  info->ulAspectX = pdev->resolution;
  info->ulAspectY = pdev->resolution;
  info->ulAspectXY = DiagonalAspect(pdev->resolution);
  info->xStyleStep = 1;
  info->yStyleStep = 1;
  info->denStyleStep = resolution / 25;
  info->ptlPhysOffset.x = px(resolution, geometry->printableX);
  info->ptlPhysOffset.y = px(resolution, geometry->printableY);
  info->szlPhysSize.cx = px(resolution, geometry->paperWidth);
  info->szlPhysSize.cy = px(resolution, geometry->paperLength);
  info->ciDevice = model->colourInfo;
  info->ulDevicePelsDPI = model->devPelsDpi * scale / 100;
  info->ulPrimaryOrder = PRIMARY_ORDER_CBA;
  info->ulHTPatternSize = model->htPatternSize;
  info->ulHTOutputFormat = HT_FORMAT_4BPP;
  info->flHTFlags = HT_FLAG_HAS_BLACK_DYE;
}

BOOL DevInfoFill(PDEV* pdev, DEVINFO* info) {
  memset(info, 0, sizeof *info);
  const DWORD flags = pdev->model->flags;
  info->flGraphicsCaps = GCAPS_ALTERNATEFILL | GCAPS_HORIZSTRIKE | GCAPS_VERTSTRIKE | GCAPS_VECTORFONT | GCAPS_HALFTONE;
  if ((flags & MODEL_FLAG_COLOUR) != 0) info->flGraphicsCaps |= GCAPS_OPAQUERECT;
  if ((flags & MODEL_FLAG_BEZIERS) != 0) info->flGraphicsCaps |= GCAPS_BEZIERS;
  if ((flags & MODEL_FLAG_WINDING_FILL) != 0) info->flGraphicsCaps |= GCAPS_WINDINGFILL;
  info->iDitherFormat = BMF_24BPP;

  if (pdev->palette != NULL) {
    EngDeletePalette(pdev->palette);
    pdev->palette = NULL;
  }
  pdev->palette = EngCreatePalette(PAL_BGR, 0, NULL, 0, 0, 0);
  if (pdev->palette == NULL) return FALSE;
  info->hpalDefault = pdev->palette;
  return TRUE;
}
