/*
 * Reads PNG files into top-down 24-bit BGR rows for a device-independent bitmap, after checks that
 * explain a bad file before libpng sees it. PngFileCheck tests existence, type, size and
 * signature, then ChunksWalk follows the chunk lengths to the IEND chunk. HeaderRead runs that
 * check, opens the header with libpng's simplified API and rejects sizes past kDibPictureMaxSide
 * or kDibPictureMaxBytes. DibPictureProbe stops at the header and frees it, while DibPictureRead
 * keeps HeaderRead's png_image and finishes the read into its rows.
 */
#include "png_picture.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kelo::cli {
namespace {

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const unsigned char* bytes) {
  // Chunk lengths are stored most significant byte first; for example, the bytes 00 00 00 0D give
  // 13.
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Walks the file's chunks by their lengths, reading only their headers: a file that ends
// before its end chunk was cut short. False with `error`.
bool ChunksWalk(const std::string& path, std::ifstream& in, uint64_t size, std::string* error) {
  // Chunks start right after the 8-byte signature; each one opens with a 4-byte length and a
  // 4-byte type, read here together as one header.
  uint64_t at = kPngSignature.size();
  // A whole header must lie inside the file; a failed read or a chunk running past the end falls
  // through to the truncation error.
  while (at + 8 <= size) {
    unsigned char header[8];
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) break;
    const uint32_t length = BigEndian32(header);
    // PNG limits a chunk length to 2^31 - 1, so a larger value is reported as damage rather than
    // as truncation.
    if (length > 0x7FFFFFFFu) {
      *error = path + " is a damaged PNG picture: a chunk at byte " + std::to_string(at) + " claims " + std::to_string(length) + " bytes";
      return false;
    }
    // For example, a 13-byte chunk at byte 8 moves `at` to 8 + 12 + 13 = 33; lengths below 2^31
    // cannot wrap the 64-bit sum.
    at += 12 + static_cast<uint64_t>(length);  // length, type, data, check value
    // IEND counts only if its whole chunk, check value included, fits inside the file.
    if (std::memcmp(header + 4, "IEND", 4) == 0 && at <= size) return true;
  }
  *error = path + " is a truncated PNG picture: it ends after " + std::to_string(size) + " bytes, before the end of its data";
  return false;
}

// Tells why a file cannot be a picture before libpng is asked: missing, a folder, empty,
// another kind of file, or a PNG cut short. False with `error`.
bool PngFileCheck(const std::string& path, std::string* error) {
  std::error_code failure;
  const auto status = std::filesystem::status(path, failure);
  if (!std::filesystem::exists(status)) {
    *error = path + ": no such file";
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    *error = path + " is a directory, not a PNG picture";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  // Asked after opening, so a readable file of 0 bytes gets the 'empty' message rather than a
  // libpng error.
  const uint64_t size = std::filesystem::file_size(path, failure);
  if (failure || size == 0) {
    *error = path + (failure ? " cannot be read: " + failure.message() : " is empty (0 bytes), not a PNG picture");
    return false;
  }
  std::array<unsigned char, 8> start{};
  in.read(reinterpret_cast<char*>(start.data()), start.size());
  const size_t got = static_cast<size_t>(in.gcount());
  // Only the bytes actually read are compared. A short file that starts like a PNG passes this
  // check and gets the truncation message below instead of 'not a PNG'.
  if (std::memcmp(start.data(), kPngSignature.data(), got) != 0) {
    *error = path + " is not a PNG picture (it does not start as a PNG file does)";
    return false;
  }
  if (got < start.size()) {
    *error = path + " is a truncated PNG picture: it ends after " + std::to_string(size) + " bytes, inside its signature";
    return false;
  }
  // Clears any stream state the signature read left, so ChunksWalk can seek and read.
  in.clear();
  return ChunksWalk(path, in, size, error);
}

// Opens the file's header into `image`; false with `error` (the image is then freed).
bool HeaderRead(const std::string& path, png_image* image, std::string* error) {
  *image = png_image{};
  // The simplified API needs `version` set on a zeroed png_image before
  // png_image_begin_read_from_file.
  image->version = PNG_IMAGE_VERSION;
  if (!PngFileCheck(path, error)) return false;
  if (!png_image_begin_read_from_file(image, path.c_str())) {
    *error = path + " is a damaged PNG picture: " + image->message;
    png_image_free(image);
    return false;
  }
  // Three bytes a pixel, rounded up to a multiple of 4; for example, width 5 gives (15 + 3) / 4 *
  // 4 = 16.
  const size_t rowBytes = (static_cast<size_t>(image->width) * 3 + 3) / 4 * 4;
  // A side of 32767 passes the side test, yet its rows come to 98304 bytes each, so a 32767 x
  // 32767 picture fails the byte limit.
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
  // A negative height makes the DIB top-down, matching the order in which libpng writes the rows.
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
  // Filled with 0xFF, so the padding bytes at each row's end are set; the read overwrites the
  // pixel bytes.
  picture->rows.assign(picture->rowBytes * image.height, 0xFF);
  image.format = PNG_FORMAT_BGR;
  const png_color paper = {0xFF, 0xFF, 0xFF};
  // The row stride counts components; for 8-bit samples that is bytes.
  if (!png_image_finish_read(&image, &paper, picture->rows.data(), static_cast<png_int_32>(picture->rowBytes), nullptr)) {
    *error = path + " is a damaged PNG picture: " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace kelo::cli
