// The resource reader's parts over the compiled probe script: the file format, and the
// pictures it holds, on the whole file and on damaged copies (exactly sized, so that a read
// past the end shows under the address sanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gdi/dib_decode.h"
#include "kelo_test_support.h"
#include "resource_probe_ids.h"
#include "resources/icon_image.h"
#include "resources/res_format.h"

namespace {

using namespace kelo::platform;

std::vector<BYTE> ProbeRes() {
  const std::string text = kelo::testing::ReadHostFile(PROBE_RES);
  return {text.begin(), text.end()};
}

// A copy in a buffer of exactly its size.
struct Exact {
  explicit Exact(const std::vector<BYTE>& bytes) : size(bytes.size()), data(new BYTE[bytes.size()]) {
    std::copy(bytes.begin(), bytes.end(), data.get());
  }
  std::span<const BYTE> Span() const { return {data.get(), size}; }
  size_t size;
  std::unique_ptr<BYTE[]> data;
};

const ResEntry* Find(const std::vector<ResEntry>& entries, WORD type, WORD name) {
  for (const auto& entry : entries) {
    if (ResNameEquals(entry.type, ResName::Ordinal(type)) && ResNameEquals(entry.name, ResName::Ordinal(name))) return &entry;
  }
  return nullptr;
}

TEST(ResourceReaderTest, ReadsEveryResourceOfTheCompiledScript) {
  const auto bytes = ProbeRes();
  ASSERT_FALSE(bytes.empty());
  auto entries = ResParse(bytes);
  ASSERT_TRUE(entries);
  // Dialog, two string blocks, two bitmaps, icon group and its two images, version, manifest.
  EXPECT_EQ(entries->size(), 10u);
  for (const auto& entry : *entries) EXPECT_EQ(entry.language, 0) << "all language-neutral";
  EXPECT_NE(Find(*entries, 5, IDD_PROBE), nullptr);
  EXPECT_NE(Find(*entries, 24, 1), nullptr);
}

TEST(ResourceReaderTest, NamesCompareByNumberOrWithoutCase) {
  EXPECT_TRUE(ResNameEquals(ResName::Text(u"PROBE"), ResName::Text(u"Probe")));
  EXPECT_FALSE(ResNameEquals(ResName::Text(u"PROBE"), ResName::Text(u"PROBES")));
  EXPECT_FALSE(ResNameEquals(ResName::Ordinal(5), ResName::Text(u"5")));
  EXPECT_TRUE(ResNameEquals(ResName::Ordinal(5), ResName::Ordinal(5)));
}

TEST(ResourceReaderTest, EveryTruncationIsRefusedOrEndsOnAWholeResource) {
  const auto bytes = ProbeRes();
  const auto whole = ResParse(bytes);
  ASSERT_TRUE(whole);
  // The offsets where a resource ends: a file cut there is a shorter, valid file.
  std::vector<size_t> ends;
  for (const auto& entry : *whole) ends.push_back(static_cast<size_t>(entry.data.data() + entry.data.size() - bytes.data()));
  for (size_t length = 1; length < bytes.size(); ++length) {
    const Exact cut(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length)));
    const auto parsed = ResParse(cut.Span());
    // A cut inside the padding after a resource leaves that resource whole.
    const bool atEnd = length == 32 || std::any_of(ends.begin(), ends.end(),
                                                   [&](size_t end) { return end <= length && length <= ((end + 3) & ~size_t{3}); });
    if (!atEnd) {
      EXPECT_FALSE(parsed) << "cut at " << length;
    }
  }
}

TEST(ResourceReaderTest, DamagedHeadersAreRefused) {
  const auto bytes = ProbeRes();
  const size_t first = 32;  // the first real resource's header, after the opening one
  const struct {
    const char* what;
    size_t offset;
    std::vector<BYTE> value;
  } cases[] = {
      {"data size beyond the end", first, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"header size beyond the end", first + 4, {0xFF, 0xFF, 0xFF, 0x00}},
      {"header too small for its fields", first + 4, {0x0C, 0x00, 0x00, 0x00}},
      {"header size wrapping the offset", first + 4, {0xF0, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    auto damaged = bytes;
    std::copy(c.value.begin(), c.value.end(), damaged.begin() + static_cast<ptrdiff_t>(c.offset));
    const Exact exact(damaged);
    EXPECT_FALSE(ResParse(exact.Span())) << c.what;
  }
  // A name string that runs to the end without its terminator.
  std::vector<BYTE> unterminated = {0, 0, 0, 0, 0x20, 0, 0, 0};
  for (int i = 0; i < 12; ++i) unterminated.insert(unterminated.end(), {'A', 0});
  const Exact exact(unterminated);
  EXPECT_FALSE(ResParse(exact.Span()));
}

TEST(ResourceReaderTest, BitmapsDecodeToTheirPixels) {
  const auto bytes = ProbeRes();
  const auto entries = ResParse(bytes);
  ASSERT_TRUE(entries);
  const ResEntry* bitmap = Find(*entries, 2, IDB_PALETTE8);
  ASSERT_NE(bitmap, nullptr);
  const auto pixels = DibDecode(bitmap->data);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 2);
  EXPECT_EQ(pixels->height, 2);
  // Top row colour 0 then 1, bottom row 1 then 0; colours (10, 20, 30) and (200, 100, 50).
  const std::vector<uint32_t> expected = {0x0A141E, 0xC86432, 0xC86432, 0x0A141E};
  EXPECT_EQ(pixels->pixels, expected);

  // Cut anywhere, the picture is refused rather than read past its end.
  const std::vector<BYTE> whole(bitmap->data.begin(), bitmap->data.end());
  for (size_t length = 0; length < whole.size(); ++length) {
    const Exact cut(std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
    EXPECT_FALSE(DibDecode(cut.Span())) << length;
  }
  // A colour table that claims more colours than the depth allows.
  auto damaged = whole;
  damaged[32] = 0x00;
  damaged[33] = 0x02;  // 512 colours at 8 bits
  EXPECT_FALSE(DibDecode(Exact(damaged).Span()));
}

TEST(ResourceReaderTest, IconImagesKeepTheirTransparency) {
  const auto bytes = ProbeRes();
  const auto entries = ResParse(bytes);
  ASSERT_TRUE(entries);
  // Image 1: 16x16 with alpha, left half opaque red, right half transparent.
  const ResEntry* small = Find(*entries, 3, 1);
  ASSERT_NE(small, nullptr);
  auto icon = IconImageDecode(small->data);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 16);
  EXPECT_EQ(icon->height, 16);
  EXPECT_EQ(icon->pixels[3 * 16 + 2], 0xFFFF0000u);
  EXPECT_EQ(icon->pixels[3 * 16 + 12] >> 24, 0u);
  // Image 2: 32x32 without alpha, its mask making the top half transparent, the bottom blue.
  const ResEntry* large = Find(*entries, 3, 2);
  ASSERT_NE(large, nullptr);
  icon = IconImageDecode(large->data);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 32);
  EXPECT_EQ(icon->height, 32);
  EXPECT_EQ(icon->pixels[5 * 32 + 5] >> 24, 0u);
  EXPECT_EQ(icon->pixels[20 * 32 + 5], 0xFF0000FFu);
}

}  // namespace
