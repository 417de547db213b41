#include "page_geometry.h"

#include "model/printer_value.h"

namespace {

// Lengths are worked in 64 bits: a printer data value may hold any 32-bit number, and
// differences of those must not overflow.
struct Size64 {
  LONGLONG width;
  LONGLONG length;
};

struct Rect64 {
  LONGLONG left;
  LONGLONG top;
  LONGLONG right;
  LONGLONG bottom;
};

LONGLONG Min(LONGLONG a, LONGLONG b) { return a < b ? a : b; }
LONGLONG Max(LONGLONG a, LONGLONG b) { return a > b ? a : b; }

LONG Saturated(LONGLONG value) {
  if (value > 0x7FFFFFFFLL) return 0x7FFFFFFF;
  if (value < -0x7FFFFFFFLL - 1) return -0x7FFFFFFF - 1;
  return static_cast<LONG>(value);
}

// A quarter turn clockwise of a page: (x, y) goes to (length - y, x). The corners are mapped
// as they are, so an empty area keeps its (negative) extents.
void TurnClockwise(Size64* paper, Rect64* area) {
  const Rect64 a = *area;
  *area = {paper->length - a.bottom, a.left, paper->length - a.top, a.right};
  *paper = {paper->length, paper->width};
}

// A quarter turn anticlockwise: (x, y) goes to (y, width - x).
void TurnAnticlockwise(Size64* paper, Rect64* area) {
  const Rect64 a = *area;
  *area = {a.top, paper->width - a.right, a.bottom, paper->width - a.left};
  *paper = {paper->length, paper->width};
}

// The paper the printer offers for the form, cut to what the device can print.
Size64 AvailablePaper(const ModelRecord* model, const Size64& form, const InstalledPaper* installed, DWORD propertyFlags) {
  Size64 available;
  if (installed->length == 0) {
    // Roll paper: as wide as the roll, as long as the device goes.
    available = {installed->width, model->maxLength};
  } else {
    BOOL swap;
    if ((model->flags & MODEL_FLAG_TRAY_SIZE) != 0 && (form.width == model->maxWidth || form.length == model->maxWidth)) {
      swap = form.width != model->maxWidth;
    } else {
      swap = (propertyFlags & PRINTER_PROP_FEED_WIDTH_FIRST) == 0;
    }
    available = swap ? Size64{form.length, form.width} : form;
  }
  available.width = Min(available.width, model->maxWidth);
  available.length = Min(available.length, model->maxLength);
  return available;
}

}  // namespace

void PageGeometryCompute(const ModelRecord* model, const SettingsPaper* form, const InstalledPaper* installed, DWORD propertyFlags,
                         short orientation, PageGeometry* geometry) {
  const Size64 formSize = {form->size.cx, form->size.cy};
  const Size64 available = AvailablePaper(model, formSize, installed, propertyFlags);

  Size64 paper = formSize;
  Rect64 area = {form->imageableArea.left, form->imageableArea.top, form->imageableArea.right, form->imageableArea.bottom};
  BOOL turn = FALSE;
  if (formSize.width <= available.width && formSize.length <= available.length) {
    // On roll paper a long form may be laid across the roll to save paper.
    turn = installed->length == 0 && (propertyFlags & PRINTER_PROP_ROTATE_TO_SAVE_ROLL) != 0 && formSize.length > formSize.width &&
           available.width >= formSize.length;
  } else if (formSize.length <= available.width && formSize.width <= available.length) {
    turn = TRUE;
  } else {
    paper = available;
  }

  const BOOL landscape = orientation == DMORIENT_LANDSCAPE;
  BOOL turnBack;
  if (turn) {
    if (landscape) {
      TurnClockwise(&paper, &area);
    } else {
      TurnAnticlockwise(&paper, &area);
    }
    turnBack = !landscape;
  } else {
    turnBack = landscape;
  }

  area.left = Max(area.left, model->marginLeft);
  area.top = Max(area.top, model->marginTop);
  area.right = Min(area.right, paper.width - model->marginRight);
  area.bottom = Min(area.bottom, paper.length - model->marginBottom);

  if (turnBack) TurnClockwise(&paper, &area);

  geometry->paperWidth = Saturated(paper.width);
  geometry->paperLength = Saturated(paper.length);
  geometry->printableX = Saturated(area.left);
  geometry->printableY = Saturated(area.top);
  geometry->printableWidth = Saturated(area.right - area.left);
  geometry->printableLength = Saturated(area.bottom - area.top);
}

namespace {

LONGLONG PixelsUnsaturated(LONG resolution, LONGLONG micrometres) {
  return (static_cast<LONGLONG>(resolution) * (micrometres / 100) + 127) / 254;
}

}  // namespace

LONG px(LONG resolution, LONGLONG micrometres) { return Saturated(PixelsUnsaturated(resolution, micrometres)); }

LONG pxs(LONG resolution, LONGLONG micrometres) {
  // Two's complement: the mask rounds negative values down as well.
  return Saturated((PixelsUnsaturated(resolution, micrometres) + 3) & ~3LL);
}

LONGLONG PageExtentInsideMargins(LONG printable, DWORD marginBefore, DWORD marginAfter) {
  return static_cast<LONGLONG>(printable) - (static_cast<LONGLONG>(marginBefore) + marginAfter) * 10;
}

void PageSurfaceSize(const PageGeometry* geometry, const KeloprnExtT* ext, LONG resolution, LONG* width, LONG* height) {
  *width = pxs(resolution, PageExtentInsideMargins(geometry->printableWidth, ext->Margin[2], ext->Margin[3]));
  *height = pxs(resolution, PageExtentInsideMargins(geometry->printableLength, ext->Margin[0], ext->Margin[1]));
}
