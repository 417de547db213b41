/*
 * Converts the page-print header between packet bytes and the PageHeader structure. It also builds
 * a default header for a picture size and validates received headers against limits. The data
 * length is the RGB picture size rounded up to whole packets. PageHeaderCheck recomputes it the
 * same way to catch mismatches.
 */
#include "kelosim/page_header.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace kelo::sim {
namespace {

// The header is 18 little-endian 32-bit words; the structure holds them in wire order.
constexpr std::size_t kPageWords = kPageFieldsSize / 4;
// The memcpy between the word array and the structure below needs a trivially copyable type.
static_assert(std::is_trivially_copyable_v<PageHeader>);

}  // namespace

PageHeader PageHeaderDecode(const PacketBytes& bytes) {
  std::array<std::uint32_t, kPageWords> words;
  // Only the first kPageWords words of the packet are read; later bytes are ignored.
  for (std::size_t i = 0; i < kPageWords; ++i) words[i] = WireLoadU32(&bytes[4 * i]);
  PageHeader header;
  std::memcpy(&header, words.data(), sizeof header);
  return header;
}

PacketBytes PageHeaderEncode(const PageHeader& header) {
  std::array<std::uint32_t, kPageWords> words;
  std::memcpy(words.data(), &header, sizeof header);
  // Zero-filled, so packet bytes past the header words are zero.
  PacketBytes bytes{};
  for (std::size_t i = 0; i < kPageWords; ++i) WireStoreU32(&bytes[4 * i], words[i]);
  return bytes;
}

PageHeader PageHeaderMake(std::int32_t width, std::int32_t height, std::int32_t copies) {
  // Fields not set below stay zero.
  PageHeader header{};
  header.magic1 = kMagic1;
  header.magic2 = kMagic2;
  header.cmd = static_cast<std::uint32_t>(Command::kPrintPage);
  header.pLen = kPacketSize;
  header.paramLength = kPageParamLength;
  header.width = width;
  header.height = height;
  header.dataLength = static_cast<std::uint32_t>(PageDataLengthFor(width, height));
  header.copies = copies;
  header.bytesPerPixel = kPageBytesPerPixel;
  header.quality = 4;
  header.cutMode = 4;
  return header;
}

std::uint64_t PagePictureSize(std::int64_t width, std::int64_t height) {
  // Non-positive sizes give 0, which keeps negative values out of the unsigned product.
  if (width <= 0 || height <= 0) return 0;
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * kPageBytesPerPixel;
}

std::uint64_t PageDataLengthFor(std::int64_t width, std::int64_t height) {
  // Rounds up to a multiple of kPacketSize. With 128-byte packets and 3 bytes a pixel, a 10x10
  // picture is 300 bytes and gives 384.
  return (PagePictureSize(width, height) + kPacketSize - 1) / kPacketSize * kPacketSize;
}

// Returns an empty string when the header passes, or a message naming the first check that fails.
std::string PageHeaderCheck(const PageHeader& header, const PageLimits& limits) {
  if (header.pLen != kPacketSize) return "pLen " + std::to_string(header.pLen) + " is not 128";
  if (header.paramLength != kPageParamLength) {
    return "parameter length " + std::to_string(header.paramLength) + " is not 56";
  }
  if (header.width < 1 || header.width > limits.maxWidth) {
    return "width " + std::to_string(header.width) + " outside 1.." + std::to_string(limits.maxWidth);
  }
  if (header.height < 1 || header.height > limits.maxHeight) {
    return "height " + std::to_string(header.height) + " outside 1.." + std::to_string(limits.maxHeight);
  }
  if (header.bytesPerPixel != kPageBytesPerPixel) {
    return "bytes per pixel " + std::to_string(header.bytesPerPixel) + " is not 3";
  }
  if (header.copies < 1 || header.copies > kPageMaxCopies) {
    return "copies " + std::to_string(header.copies) + " outside 1.." + std::to_string(kPageMaxCopies);
  }
  // Checked last, once width and height are known to be in range.
  std::uint64_t expected = PageDataLengthFor(header.width, header.height);
  if (header.dataLength != expected) {
    return "data length " + std::to_string(header.dataLength) + " is not " + std::to_string(expected) + " for " +
           std::to_string(header.width) + "x" + std::to_string(header.height);
  }
  return {};
}

}  // namespace kelo::sim
