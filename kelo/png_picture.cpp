#include "png_picture.h"

#include <png.h>

namespace kelo::cli {
namespace {

// Opens the file's header into `image`; false with `error` (the image is then freed).
bool HeaderRead(const std::string& path, png_image* image, std::string* error) {
  *image = png_image{};
  image->version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(image, path.c_str())) {
    *error = "cannot read " + path + " as a PNG picture: " + image->message;
    png_image_free(image);
    return false;
  }
  const size_t rowBytes = (static_cast<size_t>(image->width) * 3 + 3) / 4 * 4;
  if (image->width == 0 || image->height == 0 || image->width > kDibPictureMaxSide || image->height > kDibPictureMaxSide ||
      rowBytes * image->height > kDibPictureMaxBytes) {
    *error = path + ": a picture of " + std::to_string(image->width) + " x " + std::to_string(image->height) +
             " pixels is more than kelo print takes";
    png_image_free(image);
    return false;
  }
  return true;
}

}  // namespace

BITMAPINFO DibPicture::Info() const {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<size_t>(height));
  return info;
}

bool DibPictureProbe(const std::string& path, LONG* width, LONG* height, std::string* error) {
  png_image image;
  if (!HeaderRead(path, &image, error)) return false;
  *width = static_cast<LONG>(image.width);
  *height = static_cast<LONG>(image.height);
  png_image_free(&image);
  return true;
}

bool DibPictureRead(const std::string& path, DibPicture* picture, std::string* error) {
  png_image image;
  if (!HeaderRead(path, &image, error)) return false;
  picture->width = static_cast<LONG>(image.width);
  picture->height = static_cast<LONG>(image.height);
  picture->rowBytes = (static_cast<size_t>(image.width) * 3 + 3) / 4 * 4;
  picture->rows.assign(picture->rowBytes * image.height, 0xFF);
  image.format = PNG_FORMAT_BGR;
  const png_color paper = {0xFF, 0xFF, 0xFF};
  // The row stride counts components; for 8-bit samples that is bytes.
  if (!png_image_finish_read(&image, &paper, picture->rows.data(), static_cast<png_int_32>(picture->rowBytes), nullptr)) {
    *error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace kelo::cli
