/*
 * Decodes a bitmap icon image by giving its colour half to DibDecode and then settling each
 * pixel's alpha. When the decoded pixels carry any alpha they are kept as they are; otherwise the
 * 1-bit mask after the colour rows makes each pixel fully transparent or fully opaque.
 */
#include "resources/icon_image.h"

#include <cstring>

#include "gdi/dib_decode.h"
#include "win32/gdi.h"

namespace kelo::platform {

std::optional<IconImage> IconImageDecode(std::span<const BYTE> image) {
  if (image.size() < sizeof(BITMAPINFOHEADER)) return std::nullopt;
  BITMAPINFOHEADER header;
  std::memcpy(&header, image.data(), sizeof header);
  // The height covers colours and mask together, so it must split into two equal halves.
  if (header.biHeight <= 0 || header.biHeight % 2 != 0 || header.biWidth <= 0) return std::nullopt;

  // The colour part alone: the same bitmap with half the height, whose rows come first.
  std::vector<BYTE> colours(image.begin(), image.end());
  header.biHeight /= 2;
  // The stored size counts the mask as well, which the halved header no longer describes.
  header.biSizeImage = 0;
  std::memcpy(colours.data(), &header, sizeof header);
  auto picture = DibDecode(colours);
  if (!picture) return std::nullopt;

  // Up to 8 bits a colour table precedes the rows: biClrUsed entries, or 2^bitCount when it is 0,
  // four bytes each.
  const size_t tableBytes =
      header.biBitCount <= 8 ? 4 * static_cast<size_t>(header.biClrUsed ? header.biClrUsed : 1u << header.biBitCount) : 0;
  const size_t colourStride = (static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  const size_t maskStride = (static_cast<size_t>(header.biWidth) + 31) / 32 * 4;
  const size_t rows = static_cast<size_t>(header.biHeight);
  // For a 32×32 image at 4 bits: table 64 bytes, colour stride 16, so the mask starts at 40 + 64 +
  // 512 = 616 and needs 4 × 32 = 128 bytes.
  const size_t maskAt = header.biSize + tableBytes + colourStride * rows;
  // Dividing avoids overflow; maskStride is at least 4 since the width is positive. Without a full
  // mask every pixel ends up opaque.
  const bool hasMask = maskAt <= image.size() && (image.size() - maskAt) / maskStride >= rows;

  bool hasAlpha = false;
  for (uint32_t pixel : picture->pixels) hasAlpha = hasAlpha || (pixel >> 24) != 0;
  IconImage out{picture->width, picture->height, std::move(picture->pixels)};
  // Any nonzero alpha means the image has its own transparency, and the mask is ignored.
  if (hasAlpha) return out;
  for (size_t y = 0; y < rows; ++y) {
    // Mask rows are bottom-up like the colour rows.
    const BYTE* maskRow = hasMask ? image.data() + maskAt + (rows - 1 - y) * maskStride : nullptr;
    for (size_t x = 0; x < static_cast<size_t>(out.width); ++x) {
      const bool transparent = maskRow && (maskRow[x / 8] >> (7 - x % 8)) & 1;
      uint32_t& pixel = out.pixels[y * static_cast<size_t>(out.width) + x];
      pixel = transparent ? 0 : (pixel | 0xFF000000);
    }
  }
  return out;
}

}  // namespace kelo::platform
