// The page record of the job stream: the header's bytes as they travel, its data length, the
// virtual printer's own reading of it, and the longest page bound to the shipped model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "job/page_record.h"
#include "kelosim/page_header.h"
#include "model/model_record.h"

namespace {

// Reads a little-endian 32-bit value from any byte offset with no alignment requirement; for
// example, bytes 01 02 00 00 give 0x0201.
DWORD U32At(const BYTE* bytes, size_t offset) {
  return static_cast<DWORD>(bytes[offset]) | static_cast<DWORD>(bytes[offset + 1]) << 8 | static_cast<DWORD>(bytes[offset + 2]) << 16 |
         static_cast<DWORD>(bytes[offset + 3]) << 24;
}

TEST(PageRecord, TheHeaderTravelsAsTheStreamFormatLaysItOut) {
  struct Case {
    LONG width, height;
    DWORD dataLength;
  };
  // Data length is width × height × 3 bytes, rounded up to a multiple of 128; for example, 4 × 4
  // gives 48, which becomes 128.
  const Case cases[] = {
      {4, 4, 128},            // 48 bytes of picture, 80 of padding
      {1200, 1800, 6480000},  // already a multiple of 128
      {1200, 600, 2160000},   // a landscape page of PW 600, PL 1200
      {44, 1, 256},           // 132 bytes of picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    PageHeader header;
    ASSERT_TRUE(PageHeaderInit(&header, c.width, c.height));
    header.PageKinds = 0x0102;
    header.ScaleMode = -1;
    BYTE bytes[PAGE_HEADER_SIZE];
    // Filling with 0xEE first means any byte that PageHeaderEncode leaves unwritten fails the zero
    // checks below.
    memset(bytes, 0xEE, sizeof bytes);
    PageHeaderEncode(&header, bytes);
    // Offsets 0 to 19 hold the same values whatever the page size.
    EXPECT_EQ(U32At(bytes, 0), 0xA5A5A5A5u);
    EXPECT_EQ(U32At(bytes, 4), 0x5A5A5A5Au);
    EXPECT_EQ(U32At(bytes, 8), 1u);
    EXPECT_EQ(U32At(bytes, 12), 128u);
    EXPECT_EQ(U32At(bytes, 16), 56u);
    EXPECT_EQ(U32At(bytes, 20), static_cast<DWORD>(c.width));
    EXPECT_EQ(U32At(bytes, 24), static_cast<DWORD>(c.height));
    EXPECT_EQ(U32At(bytes, 28), c.dataLength);
    EXPECT_EQ(U32At(bytes, 32), 1u);
    EXPECT_EQ(U32At(bytes, 36), 3u);
    EXPECT_EQ(U32At(bytes, 56), 0x0102u);
    // A ScaleMode of -1 travels as its two's-complement bytes.
    EXPECT_EQ(U32At(bytes, 68), 0xFFFFFFFFu);
    for (size_t offset : {40, 44, 48, 52, 60, 64}) EXPECT_EQ(U32At(bytes, offset), 0u) << offset;
    // Everything from offset 72 to the end of the header is zero.
    for (size_t i = 72; i < PAGE_HEADER_SIZE; ++i) EXPECT_EQ(bytes[i], 0) << i;
  }
}

// Both calls must fail without writing: the length stays 77 and the header's Magic1 stays
// 0x11111111.
TEST(PageRecord, AnEmptyOrOverlongPictureHasNoDataLength) {
  struct Case {
    LONG width, height;
  };
  // 65536 x 65536 pixels would need 12 GiB.
  for (const Case& c : {Case{0, 4}, Case{4, 0}, Case{-4, 4}, Case{4, -1}, Case{65536, 65536}}) {
    DWORD length = 77;
    EXPECT_FALSE(PageDataLengthFor(c.width, c.height, &length)) << c.width << " x " << c.height;
    EXPECT_EQ(length, 77u);
    PageHeader header;
    memset(&header, 0x11, sizeof header);
    EXPECT_FALSE(PageHeaderInit(&header, c.width, c.height));
    EXPECT_EQ(header.Magic1, 0x11111111u) << "the header stays untouched";
  }
}

TEST(PageRecord, HeadersAreReadAtAnyAlignmentAndCheckedForBothMagicValues) {
  PageHeader header;
  ASSERT_TRUE(PageHeaderInit(&header, 640, 480));
  header.Copies = 3;
  // The 3-byte offset puts the header at a misaligned address. The memcmp then requires every byte
  // of the decoded struct to match.
  std::vector<BYTE> stream(PAGE_HEADER_SIZE + 3);
  PageHeaderEncode(&header, stream.data() + 3);
  PageHeader read;
  PageHeaderDecode(stream.data() + 3, &read);
  EXPECT_EQ(memcmp(&read, &header, sizeof header), 0);
  EXPECT_TRUE(PageHeaderHasMagic(&read));
  // Swapping the two magic values fails the check, so each value must sit in its own field.
  read.Magic2 = 0xA5A5A5A5u;
  EXPECT_FALSE(PageHeaderHasMagic(&read));
  read.Magic2 = PAGE_MAGIC2;
  read.Magic1 = 0x5A5A5A5Au;
  EXPECT_FALSE(PageHeaderHasMagic(&read));
}

TEST(PageRecord, TheVirtualPrintersOwnReadingAgrees) {
  PageHeader header;
  ASSERT_TRUE(PageHeaderInit(&header, 1200, 1800));
  header.Copies = 2;
  header.Quality = 4;
  header.CutPos = 1;
  header.CutMode = 4;
  header.cutPages = 5;
  header.PageKinds = 0x21;
  header.MediaType = 3;
  header.ScaleMode = 1;
  // The driver encodes the header and the virtual printer decodes it with its own code. The
  // expected empty string from PageHeaderCheck is its answer under the given limits.
  kelo::sim::PacketBytes bytes;
  PageHeaderEncode(&header, bytes.data());
  const kelo::sim::PageHeader peer = kelo::sim::PageHeaderDecode(bytes);
  EXPECT_EQ(kelo::sim::PageHeaderCheck(peer, kelo::sim::PageLimits{4096, 65536}), "");
  EXPECT_EQ(peer.width, 1200);
  EXPECT_EQ(peer.height, 1800);
  EXPECT_EQ(peer.dataLength, kelo::sim::PageDataLengthFor(1200, 1800));
  EXPECT_EQ(peer.copies, 2);
  EXPECT_EQ(peer.quality, 4);
  EXPECT_EQ(peer.cutPos, 1);
  EXPECT_EQ(peer.cutMode, 4);
  EXPECT_EQ(peer.cutPages, 5);
  EXPECT_EQ(peer.pageKinds, 0x21u);
  // The header's MediaType is read back by the virtual printer as material.
  EXPECT_EQ(peer.material, 3);
  EXPECT_EQ(peer.scaleMode, 1);
}

TEST(PageRecord, TheLongestPageIsTheShippedModelsLargestPicture) {
  // If the file is missing, data is empty, the load yields null, and the ASSERT reports the file
  // name.
  std::ifstream file(KELO_MODEL_DATA_FILE, std::ios::binary);
  const std::vector<BYTE> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // ModelRecordFree is the deleter, so the record is freed on every return path.
  std::unique_ptr<ModelRecord, void (*)(ModelRecord*)> model(ModelRecordLoadBytes(data.data(), data.size()), ModelRecordFree);
  ASSERT_TRUE(model) << KELO_MODEL_DATA_FILE;
  EXPECT_EQ(model->maxWidth, PAGE_MODEL_MAX_WIDTH_UM);
  EXPECT_EQ(model->maxLength, PAGE_MODEL_MAX_LENGTH_UM);
  EXPECT_EQ(model->rasterResolutionX, PAGE_MODEL_DPI);
  EXPECT_EQ(model->rasterResolutionY, PAGE_MODEL_DPI);

  // Each side in whole pixels at the resolution, up to a multiple of 4; 3 bytes a pixel,
  // up to a multiple of 128.
  const auto side = [&](LONG micrometres) {
    // Micrometres to inches, times dpi, rounded. For example, 105918 µm at 300 dpi gives 1251
    // pixels, which is padded to 1252.
    const long pixels = std::lround(micrometres / 25400.0 * model->rasterResolutionX);
    return static_cast<unsigned long long>((pixels + 3) / 4 * 4);
  };
  // The X resolution serves for both sides because the checks above require X and Y to equal
  // PAGE_MODEL_DPI.
  const unsigned long long picture = side(model->maxWidth) * side(model->maxLength) * 3;
  EXPECT_EQ(PAGE_DATA_LENGTH_MAX, (picture + 127) / 128 * 128);
}

}  // namespace
