#include "page/page_pipeline.h"

#include <stdlib.h>
#include <string.h>

#include "colour/colour_adjust.h"
#include "colour/colour_transform.h"
#include "colour/profile_choice.h"
#include "debug/debug_options.h"
#include "debug/debug_picture.h"
#include "debug/driver_log.h"
#include "page/margin_canvas.h"
#include "page/page_header_fill.h"
#include "page/picture_turn.h"
#include "page_geometry.h"

namespace {

// The working picture between the steps: top-down, red-green-blue, no row padding.
struct Picture {
  BYTE* pixels;
  LONG width;
  LONG height;
};

// A step's result replaces the picture, whose buffer is freed; FALSE when the step could
// not allocate its result (the picture is then kept for the caller to free).
BOOL PictureReplace(Picture* picture, BYTE* next, LONG width, LONG height) {
  if (next == NULL) return FALSE;
  free(picture->pixels);
  *picture = {next, width, height};
  return TRUE;
}

// A debug picture of a working picture, written as a bottom-up blue-green-red copy. A copy
// that cannot be allocated leaves this debug picture out; the page goes on.
void PictureDebugWrite(BOOL on, const Picture& picture) {
  if (!on) return;
  BYTE* copy = PictureBottomUpBgr(picture.pixels, picture.width, picture.height);
  if (copy == NULL) return;
  DebugPictureWrite(copy, static_cast<DWORD>(picture.width) * 3, picture.width, picture.height);
  free(copy);
}

// Step 10: through the ICC profile of the material and quality, or the user's. A transform
// that fails leaves the picture as it was.
BOOL PictureColourManage(Picture* picture, DocumentSettings* settings) {
  const KeloprnExtT* ext = &settings->ext;
  if (ext->CmsMode == 1) {
    DriverLog("CMS Transform Skip\n");
    return TRUE;
  }
  const LONG quality = -settings->dmPublic.dmPrintQuality;
  ProfilePaths paths;
  ProfilesChoose(ext->CmsMode, static_cast<LONG>(settings->dmPublic.dmMediaType), ext->CmsProfile, quality, &paths);
  DriverLog("Profile:%s Mode:%d Type:%d PrintQuality:%d\n", paths.output, static_cast<int>(ext->CmsMode),
            static_cast<int>(settings->dmPublic.dmMediaType), static_cast<int>(quality));
  DriverLog("InputProfile %s", paths.input);
  BYTE* managed = static_cast<BYTE*>(malloc(PictureBytes(picture->width, picture->height)));
  if (managed == NULL) return FALSE;
  const DWORD pixelCount = static_cast<DWORD>(picture->width) * static_cast<DWORD>(picture->height);
  if (ColourTransform(managed, picture->pixels, pixelCount, paths.output, ext->CmsMode) == 0) {
    PictureReplace(picture, managed, picture->width, picture->height);
  } else {
    free(managed);
  }
  PictureDebugWrite(g_debugOptions.SaveCMS, *picture);
  return TRUE;
}

// Step 11: the picture on the PW x PL printable area with the user's margins.
BOOL PictureMarginsPlace(Picture* picture, const PageInput* page, LONG pageWidth, LONG pageLength) {
  const DWORD* margin = page->settings->ext.Margin;
  const BOOL none = margin[0] == 0 && margin[1] == 0 && margin[2] == 0 && margin[3] == 0;
  if (none) {
    DriverLog("Margin None\n");
    // Without margins the surface is the printable area. Should the two ever differ, the
    // picture still goes onto a canvas of the header's size, so that the data block never
    // reads past the picture.
    if (picture->width == pageWidth && picture->height == pageLength) return TRUE;
    return PictureReplace(picture, MarginCanvasBuild(picture->pixels, picture->width, picture->height, pageWidth, pageLength, 0, 0),
                          pageWidth, pageLength);
  }
  DriverLog("Apply Margin\n");
  const LONG x = MarginPixels(page->resolution, margin[2]);
  const LONG y = MarginPixels(page->resolution, margin[0]);
  DriverLog("Paper x:%d y:%d Pos x:%d y:%d Pic x:%d y:%d\n", static_cast<int>(pageWidth), static_cast<int>(pageLength), static_cast<int>(x),
            static_cast<int>(y), static_cast<int>(picture->width), static_cast<int>(picture->height));
  if (!PictureReplace(picture, MarginCanvasBuild(picture->pixels, picture->width, picture->height, pageWidth, pageLength, x, y), pageWidth,
                      pageLength)) {
    return FALSE;
  }
  PictureDebugWrite(g_debugOptions.SaveMargin, *picture);
  return TRUE;
}

// Steps 7 to 12; the device picture, or FALSE when memory ran out (the picture so far is
// then in `picture` for the caller to free).
BOOL PictureBuild(const PageInput* page, LONG pageWidth, LONG pageLength, Picture* picture) {
  DocumentSettings* settings = page->settings;
  KeloprnExtT* ext = &settings->ext;
  const LONG width = page->surfaceWidth;
  const LONG height = page->surfaceHeight;

  DriverLog("Color Adjust\n");
  ext->Mono = settings->dmPublic.dmColor == DMCOLOR_COLOR ? 0 : 1;
  if (!PictureReplace(picture, ColourAdjust(page->surface, width, height, ext), width, height)) return FALSE;
  PictureDebugWrite(g_debugOptions.SaveColor, *picture);

  if (ext->Img_180) {
    DriverLog("Apply 180\n");
    if (!PictureReplace(picture, PictureTurn180(picture->pixels, width, height), width, height)) return FALSE;
    PictureDebugWrite(g_debugOptions.SaveImg180, *picture);
  }
  if (ext->Mirror) {
    DriverLog("Apply Mirror\n");
    if (!PictureReplace(picture, PictureMirror(picture->pixels, width, height), width, height)) return FALSE;
    PictureDebugWrite(g_debugOptions.SaveMirror, *picture);
  }
  if (!PictureColourManage(picture, settings)) return FALSE;
  if (!PictureMarginsPlace(picture, page, pageWidth, pageLength)) return FALSE;

  // The header gives every orientation but portrait the landscape order, so every such page
  // is turned: header and data always agree.
  if (settings->dmPublic.dmOrientation != DMORIENT_PORTRAIT) {
    if (!PictureReplace(picture, PictureTurnClockwise(picture->pixels, pageWidth, pageLength), pageLength, pageWidth)) return FALSE;
    PictureDebugWrite(g_debugOptions.SaveLandScape, *picture);
  }
  return TRUE;
}

// Step 13: the device picture as the page data, padded with zeros to the header's length in
// the same buffer, in one write. FALSE with the last error when it could not be written.
BOOL PageDataWrite(HANDLE printer, Picture* picture, DWORD dataLength) {
  const SIZE_T pictureBytes = PictureBytes(picture->width, picture->height);
  BYTE* data = static_cast<BYTE*>(realloc(picture->pixels, dataLength));
  if (data == NULL) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  picture->pixels = data;
  memset(data + pictureBytes, 0, dataLength - pictureBytes);
  DriverLog("Send Start Data:%08x\n", static_cast<unsigned>(dataLength));
  DWORD written = 0;
  BOOL sent = WritePrinter(printer, data, dataLength, &written);
  if (sent && written != dataLength) {
    SetLastError(ERROR_WRITE_FAULT);
    sent = FALSE;
  }
  const DWORD error = GetLastError();  // the log line must not hide why the write failed
  DriverLog("Send Done\n");
  if (!sent) SetLastError(error);
  return sent;
}

}  // namespace

BOOL PagePipelineRun(const PageInput* page) {
  DocumentSettings* settings = page->settings;
  DriverLog("One Page Completed\n");

  const LONG pageWidth = pxs(page->resolution, page->printableWidth);
  const LONG pageLength = pxs(page->resolution, page->printableLength);
  PageHeader header;
  if (PictureBytes(page->surfaceWidth, page->surfaceHeight) == 0 || !PageHeaderFill(settings, pageWidth, pageLength, &header)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  DriverLog("Scale Mode %d\n", static_cast<int>(settings->ext.ScaleMode));
  DriverLog("Send Header %d\n", static_cast<int>(settings->ext.Img_180));
  BYTE headerBytes[PAGE_HEADER_SIZE];
  PageHeaderEncode(&header, headerBytes);
  DWORD written = 0;
  WritePrinter(page->printer, headerBytes, PAGE_HEADER_SIZE, &written);

  if (g_debugOptions.SaveOriginal) {
    DebugPictureWrite(page->surface, static_cast<DWORD>(page->surfaceWidth) * 3, page->surfaceWidth, page->surfaceHeight);
  }
  Picture picture = {NULL, 0, 0};
  if (!PictureBuild(page, pageWidth, pageLength, &picture)) {
    free(picture.pixels);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const BOOL sent = PageDataWrite(page->printer, &picture, header.DataLength);
  free(picture.pixels);
  return sent;
}
