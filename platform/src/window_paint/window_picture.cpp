/*
 * Renders a Picture into pixels and moves images to and from PNG files through cairo image
 * surfaces in the RGB24 format. PictureRender draws the frame, fills its client area with the
 * dialog face, then paints each element depth first, clipping children to their parent's
 * rectangle. ImageFromSurface is the one path from a surface to a PictureImage, and both rendering
 * and reading PNGs go through it. PictureImageWritePng goes the other way, copying rows straight
 * into a fresh surface before cairo encodes it.
 */
#include "window_paint/window_picture.h"

#include <cairo.h>

#include <cstddef>
#include <cstring>

#include "window_paint/classic_colours.h"
#include "window_paint/element_painters.h"
#include "window_paint/paint_canvas.h"

namespace kelo::platform::paint {
namespace {

// Every alternative of ElementKind must have a rect member for this visit to compile.
Rect RectOf(const ElementKind& kind) {
  return std::visit([](const auto& element) { return element.rect; }, kind);
}

void DrawElement(cairo_t* cr, const Element& element) {
  // The save and restore keep each painter's source, clip and font changes from reaching the next
  // element. FontSelect gives every painter the same starting font.
  cairo_save(cr);
  FontSelect(cr);
  std::visit([cr](const auto& kind) { Draw(cr, kind); }, element.kind);
  cairo_restore(cr);
  if (element.children.empty()) return;
  const Rect r = RectOf(element.kind);
  // The clip stays in place while the children draw, so nested children are cut to every
  // ancestor's rectangle.
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_clip(cr);
  for (const Element& child : element.children) DrawElement(cr, child);
  cairo_restore(cr);
}

// The image's pixels from a cairo image surface of the RGB24 format.
PictureImage ImageFromSurface(cairo_surface_t* surface) {
  // The flush makes pending drawing reach the memory that is read directly below.
  cairo_surface_flush(surface);
  PictureImage image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // Rows are addressed by stride, which may be wider than width * 4. Each RGB24 pixel is 32 bits
    // with the top byte unused, which the mask drops.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) image.pixels[static_cast<size_t>(y) * image.width + x] = row[x] & 0xFFFFFF;
  }
  return image;
}

}  // namespace

PictureImage PictureRender(const Picture& picture) {
  const Rect& frame = picture.frame.rect;
  // A frame of zero or negative size gives the default 0 by 0 image without creating a surface.
  if (frame.width <= 0 || frame.height <= 0) return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width, frame.height);
  cairo_t* cr = cairo_create(surface);
  // The translation lands the frame's top-left corner on pixel 0,0, so the frame and the elements
  // keep their own coordinates.
  cairo_translate(cr, -frame.x, -frame.y);
  FontSelect(cr);
  Draw(cr, picture.frame);
  // The face is filled after the frame so that elements sit on it.
  FillRect(cr, FrameClientRect(frame), kFace);
  for (const Element& element : picture.elements) DrawElement(cr, element);
  // The context is destroyed before the pixels are read.
  cairo_destroy(cr);
  PictureImage image = ImageFromSurface(surface);
  cairo_surface_destroy(surface);
  return image;
}

bool PictureImageWritePng(const PictureImage& image, const std::string& hostPath) {
  if (image.width <= 0 || image.height <= 0) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  // Direct access to the data requires a flush first, and the mark_dirty call after the copy tells
  // cairo the memory changed.
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < image.height; ++y) {
    // Each PictureImage row is width 32-bit pixels, copied into a stride-spaced surface row.
    std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, &image.pixels[static_cast<size_t>(y) * image.width],
                static_cast<size_t>(image.width) * 4);
  }
  cairo_surface_mark_dirty(surface);
  const bool written = cairo_surface_write_to_png(surface, hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

std::optional<PictureImage> PictureImageReadPng(const std::string& hostPath) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(hostPath.c_str());
  std::optional<PictureImage> image;
  // On failure the returned optional stays empty. The png surface is destroyed on both paths.
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    // Whatever the file's own format, the pixels are taken as opaque RGB.
    cairo_surface_t* rgb =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_surface(cr, png, 0, 0);
    // Painting onto the RGB24 surface converts whatever the PNG decoded to into the layout
    // ImageFromSurface expects.
    cairo_paint(cr);
    cairo_destroy(cr);
    image = ImageFromSurface(rgb);
    cairo_surface_destroy(rgb);
  }
  cairo_surface_destroy(png);
  return image;
}

bool PictureWritePng(const Picture& picture, const std::string& hostPath) { return PictureImageWritePng(PictureRender(picture), hostPath); }

}  // namespace kelo::platform::paint
