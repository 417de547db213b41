/*
 * Turns a packed device-independent bitmap into top-down 32-bit pixels. Decode checks the header's
 * size, planes, extent and kind, then takes the colour masks (from after a 40-byte header, or
 * defaults for the depth) and, for 8 bits or fewer, the colour table, moving the offset `at` past
 * each. The rows come either from that offset or from a separate span. Each pixel becomes
 * 0x00RRGGBB through the table, the byte order of 24-bit rows, or the masks' channels. DibDecode
 * and DibDecodeParts differ only in where the rows come from.
 */
#include "gdi/dib_decode.h"

#include <bit>
#include <cstring>

#include "engine/coordinate_limit.h"
#include "win32/gdi.h"

namespace kelo::platform {
namespace {

// Reads a T at byte offset `at` through memcpy, so the offset need not be aligned. It checks no
// bounds, so each caller first makes sure that `at + sizeof(T)` lies within `bytes`.
template <typename T>
T ReadAt(std::span<const BYTE> bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// A colour channel picked out by its mask and widened to 8 bits.
struct Channel {
  DWORD mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(DWORD m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
  // True when the set bits form one run of at most 8. Shifted down, a run is 2^n - 1, and ANDing
  // it with itself plus one gives 0: 0x7C00 >> 10 = 0x1F, and 0x1F & 0x20 = 0.
  bool Contiguous() const { return mask != 0 && ((mask >> shift) & ((mask >> shift) + 1)) == 0 && bits <= 8; }
  // Scales the channel from 0..max to 0..255 with rounding. For 5 bits max is 31, so 31 gives
  // (7905 + 15) / 31 = 255 and 16 gives 4095 / 31 = 132. Contiguous keeps bits at 1 to 8, so max
  // is never 0.
  uint32_t Of(DWORD pixel) const {
    const uint32_t value = (pixel & mask) >> shift;
    const uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
  }
};

// `rows` null: the rows follow the header and colours in `packed`.
std::optional<DibPixels> Decode(std::span<const BYTE> packed, const std::span<const BYTE>* rows) {
  if (packed.size() < sizeof(BITMAPINFOHEADER)) return std::nullopt;
  const auto header = ReadAt<BITMAPINFOHEADER>(packed, 0);
  if (header.biSize < sizeof header || header.biSize > packed.size() || header.biPlanes != 1 || header.biWidth <= 0 ||
      header.biHeight == 0 || header.biWidth > kCoordinateLimit || header.biHeight > kCoordinateLimit ||
      header.biHeight < -kCoordinateLimit) {
    return std::nullopt;
  }
  const WORD depth = header.biBitCount;
  const bool masked = header.biCompression == BI_BITFIELDS && (depth == 16 || depth == 32);
  if (header.biCompression != BI_RGB && !masked) return std::nullopt;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return std::nullopt;

  size_t at = header.biSize;
  DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (depth == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  if (masked) {
    // The masks follow a plain 40-byte header; the larger headers hold them at the same place.
    if (packed.size() < sizeof header + sizeof masks) return std::nullopt;
    std::memcpy(masks, packed.data() + sizeof header, sizeof masks);
    if (header.biSize == sizeof header) at += sizeof masks;
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous()) return std::nullopt;

  std::vector<uint32_t> table;
  if (depth <= 8) {
    // A biClrUsed of 0 means a full table of 2^depth entries. The room check divides the size by 4
    // rather than multiplying the count, so a huge biClrUsed cannot overflow.
    const DWORD entries = header.biClrUsed ? header.biClrUsed : (1u << depth);
    if (entries > (1u << depth) || (packed.size() - at) / 4 < entries) return std::nullopt;
    // Each entry is blue, green, red and a spare byte; dropping the spare byte leaves the
    // 0x00RRGGBB the pixels use.
    for (DWORD i = 0; i < entries; ++i) table.push_back(ReadAt<uint32_t>(packed, at + 4 * i) & 0x00FFFFFF);
    at += 4 * static_cast<size_t>(entries);
  }

  DibPixels out;
  out.width = header.biWidth;
  out.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // Rows are padded to whole 4-byte words: 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12 bytes.
  const size_t stride = (static_cast<size_t>(out.width) * depth + 31) / 32 * 4;
  const std::span<const BYTE> lines = rows ? *rows : packed.subspan(at);
  if (lines.size() / stride < static_cast<size_t>(out.height)) return std::nullopt;
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));

  for (LONG row = 0; row < out.height; ++row) {
    // A positive height stores the bottom row first, so with height 4 output row 0 comes from
    // source row 3.
    const LONG sourceRow = header.biHeight > 0 ? out.height - 1 - row : row;
    const BYTE* line = lines.data() + static_cast<size_t>(sourceRow) * stride;
    uint32_t* target = out.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(out.width);
    for (LONG x = 0; x < out.width; ++x) {
      uint32_t colour = 0;
      if (depth <= 8) {
        const size_t bit = static_cast<size_t>(x) * depth;
        // Pixels fill each byte from the high bits down. At 4 bits, x = 3 gives bit 12, byte 1,
        // shift 8 - 4 - 4 = 0, the low nibble; at 1 bit, x = 0 shifts by 7.
        const unsigned index = (line[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        colour = index < table.size() ? table[index] : 0;  // an index past a short table is black
      } else if (depth == 24) {
        const BYTE* p = line + 3 * static_cast<size_t>(x);
        colour = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
      } else {
        const DWORD pixel = depth == 16 ? ReadAt<WORD>({line, stride}, 2 * static_cast<size_t>(x))
                                        : ReadAt<DWORD>({line, stride}, 4 * static_cast<size_t>(x));
        colour = blue.Of(pixel) | (green.Of(pixel) << 8) | (red.Of(pixel) << 16);
        if (depth == 32 && !masked) colour |= pixel & 0xFF000000;  // icons keep their alpha there
      }
      target[x] = colour;
    }
  }
  return out;
}

}  // namespace

std::optional<DibPixels> DibDecode(std::span<const BYTE> packed) { return Decode(packed, nullptr); }

std::optional<DibPixels> DibDecodeParts(std::span<const BYTE> info, std::span<const BYTE> rows) { return Decode(info, &rows); }

}  // namespace kelo::platform
