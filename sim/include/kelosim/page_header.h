// The header of a page record: a PrintPage packet whose payload holds the page parameters,
// followed on the wire by exactly `dataLength` bytes of picture and padding.
//
// The printer takes a page only when its header is one the render driver can have written
// and this printer can print: pLen 128, parameter length 56, width and height from 1 to the
// printer's limits, 3 bytes per pixel, copies from 1 to 32767, and a data length of exactly
// width x height x 3 rounded up to a multiple of 128. Anything else is refused before a byte
// of the data is read or a buffer is sized (connection.h says how).
//
// This reading is the printer's own, kept apart from the system's (common/job/page_record.h)
// on purpose: two independent readings catch a mistake on either side. The system's page
// record test TheVirtualPrintersOwnReadingAgrees ties the two together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kelosim/packet.h"

namespace kelo::sim {

struct PageHeader {
  std::uint32_t magic1;
  std::uint32_t magic2;
  std::uint32_t cmd;
  std::uint32_t pLen;
  std::uint32_t paramLength;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t dataLength;
  std::int32_t copies;
  std::int32_t bytesPerPixel;
  std::int32_t quality;
  std::int32_t cutPos;
  std::int32_t cutMode;
  std::int32_t cutPages;
  std::uint32_t pageKinds;
  std::int32_t material;
  std::int32_t reserved;
  std::int32_t scaleMode;
};
inline constexpr std::size_t kPageFieldsSize = 72;  // the rest of the 128 bytes is zero
static_assert(sizeof(PageHeader) == kPageFieldsSize && kPageFieldsSize <= kPacketSize);
static_assert(offsetof(PageHeader, paramLength) == 16);
static_assert(offsetof(PageHeader, width) == 20);
static_assert(offsetof(PageHeader, height) == 24);
static_assert(offsetof(PageHeader, dataLength) == 28);
static_assert(offsetof(PageHeader, copies) == 32);
static_assert(offsetof(PageHeader, bytesPerPixel) == 36);
static_assert(offsetof(PageHeader, quality) == 40);
static_assert(offsetof(PageHeader, cutPos) == 44);
static_assert(offsetof(PageHeader, cutMode) == 48);
static_assert(offsetof(PageHeader, cutPages) == 52);
static_assert(offsetof(PageHeader, pageKinds) == 56);
static_assert(offsetof(PageHeader, material) == 60);
static_assert(offsetof(PageHeader, reserved) == 64);
static_assert(offsetof(PageHeader, scaleMode) == 68);

inline constexpr std::uint32_t kPageParamLength = 56;  // bytes 16 to 71
inline constexpr std::int32_t kPageBytesPerPixel = 3;
inline constexpr std::int32_t kPageMaxCopies = 32767;

// The largest picture this printer prints, in pixels.
struct PageLimits {
  std::int32_t maxWidth;
  std::int32_t maxHeight;
};

PageHeader PageHeaderDecode(const PacketBytes& bytes);
// The 128 header bytes for `header`: its 72 bytes of fields, then zeros.
PacketBytes PageHeaderEncode(const PageHeader& header);
// A header as the render driver writes it for a width x height picture and `copies` copies.
PageHeader PageHeaderMake(std::int32_t width, std::int32_t height, std::int32_t copies = 1);

// Bytes of picture: width x height x 3 (0 for a non-positive size).
std::uint64_t PagePictureSize(std::int64_t width, std::int64_t height);
// The data length of a width x height picture: its size rounded up to a multiple of 128.
std::uint64_t PageDataLengthFor(std::int64_t width, std::int64_t height);

// Why the printer refuses `header` (see the top of this file), or empty when it takes it.
std::string PageHeaderCheck(const PageHeader& header, const PageLimits& limits);

}  // namespace kelo::sim
