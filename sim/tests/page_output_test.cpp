// Printed pages in the output folder: the exact bytes received, and a PNG of the picture.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <png.h>
#include <set>

#include "sim_fixture.h"

namespace kelo::sim::testing {
namespace {

using std::chrono::seconds;

// Decoded picture: width and height in pixels, and rgb with three bytes per pixel, the rows packed
// one after another with no row padding.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

// Decodes a PNG as 8-bit RGB with libpng; an empty picture when it cannot.
Picture PngRead(const std::string& path) {
  // The simplified libpng API needs a zeroed png_image with its version set before reading starts.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // An unreadable file gives a zero-sized picture, so ExpectPicture's width check fails and names
  // the file.
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // The format is chosen after the header is read, so libpng converts whatever the file stores to
  // 8-bit RGB, and PNG_IMAGE_SIZE then counts width times height times 3 bytes.
  image.format = PNG_FORMAT_RGB;
  Picture picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 asks for tightly packed rows; on failure the image state is released here
  // before the empty picture is returned.
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  return picture;
}

// Expected contents of a .bin file: the encoded header bytes directly followed by the page data,
// padding included.
std::vector<std::uint8_t> Concatenate(const PacketBytes& header, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> record(header.begin(), header.end());
  record.insert(record.end(), data.begin(), data.end());
  return record;
}

class PageOutputTest : public SimTest {
 protected:
  std::string File(const std::string& name) { return OutputDir() + "/" + name; }
  // Only file names are collected, in a set, so comparisons do not depend on the order in which
  // the directory is listed.
  std::set<std::string> OutputFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(OutputDir())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // Sends a page whose padding is not zero: the printer must keep it as received.
  std::vector<std::uint8_t> SendPage(HostClient& host, const PageHeader& header, std::uint8_t seed) {
    std::vector<std::uint8_t> data = PageData(header.width, header.height, seed);
    // Bytes past the picture are the padding up to the page's data length; each gets 0xE0 plus its
    // index modulo 16, so index 273 gets 0xE1, and no padding byte is zero.
    for (std::size_t i = PagePictureSize(header.width, header.height); i < data.size(); ++i) {
      data[i] = static_cast<std::uint8_t>(0xE0 + i % 16);
    }
    EXPECT_TRUE(host.SendPage(header, data));
    // The status exchange follows the page on the same connection, so its answer means the printer
    // has read the whole page.
    EXPECT_TRUE(host.Status());
    return data;
  }
  // Only the picture part of data is compared, its first width times height times 3 bytes; the
  // padding does not belong in the PNG.
  void ExpectPicture(const std::string& png, const PageHeader& header, const std::vector<std::uint8_t>& data) {
    Picture picture = PngRead(png);
    ASSERT_EQ(picture.width, static_cast<std::uint32_t>(header.width)) << png;
    ASSERT_EQ(picture.height, static_cast<std::uint32_t>(header.height)) << png;
    std::size_t size = PagePictureSize(header.width, header.height);
    ASSERT_EQ(picture.rgb.size(), size);
    EXPECT_TRUE(std::equal(picture.rgb.begin(), picture.rgb.end(), data.begin())) << png;
  }
};

// Two pages: the first has an odd size, so its data carries padding, and non-default cutPos and
// pageKinds that must reach the .bin; the second is 4 x 4 with 2 copies.
TEST_F(PageOutputTest, EachPrintedPageIsKeptAsItsBytesAndItsPicture) {
  HostClient host = Connect();
  PageHeader first = PageHeaderMake(13, 7);  // 273 bytes of picture, 111 of padding
  first.cutPos = 3;
  first.pageKinds = 0x12;
  PageHeader second = PageHeaderMake(4, 4, 2);
  std::vector<std::uint8_t> firstData = SendPage(host, first, 1);
  std::vector<std::uint8_t> secondData = SendPage(host, second, 2);
  EXPECT_TRUE(OutputFiles().empty());  // nothing is printed yet

  // At 60 pages a minute the first page takes 1 s and the second, with its 2 copies, 2 s more, so
  // after 3 s both are printed.
  Advance(seconds(3));
  // Advance only moves the clock; waiting for the output to go idle gives it time to finish
  // writing before the folder is listed.
  ASSERT_TRUE(printer_->output().WaitIdle(std::chrono::milliseconds(kSoonMs)));
  // One .bin and one .png per page, numbered from 1 in printing order, not one per copy.
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"page-0001.bin", "page-0001.png", "page-0002.bin", "page-0002.png"}));

  std::string bin = kelo::testing::ReadHostFile(File("page-0001.bin"));
  std::vector<std::uint8_t> expected = Concatenate(PageHeaderEncode(first), firstData);
  EXPECT_EQ(std::vector<std::uint8_t>(bin.begin(), bin.end()), expected);
  ExpectPicture(File("page-0001.png"), first, firstData);

  bin = kelo::testing::ReadHostFile(File("page-0002.bin"));
  expected = Concatenate(PageHeaderEncode(second), secondData);
  EXPECT_EQ(std::vector<std::uint8_t>(bin.begin(), bin.end()), expected);
  ExpectPicture(File("page-0002.png"), second, secondData);
}

TEST_F(PageOutputTest, PagesAppearOneByOneAsTheyArePrinted) {
  HostClient host = Connect();
  // Three 8 x 2 pages; after 1 s only the first has been printed and written.
  for (std::uint8_t seed = 0; seed < 3; ++seed) SendPage(host, PageHeaderMake(8, 2), seed);
  Advance(seconds(1));
  ASSERT_TRUE(printer_->output().WaitIdle(std::chrono::milliseconds(kSoonMs)));
  EXPECT_EQ(OutputFiles(), (std::set<std::string>{"page-0001.bin", "page-0001.png"}));
  Advance(seconds(2));
  ASSERT_TRUE(printer_->output().WaitIdle(std::chrono::milliseconds(kSoonMs)));
  // After 3 s in all, the three pages give six files, and the control status counts three pages
  // written.
  EXPECT_EQ(OutputFiles().size(), 6u);
  EXPECT_EQ(ControlStatus()["pages_written"], "3");
}

TEST_F(PageOutputTest, ALargePortraitLabelArrivesWhole) {
  // The default 1 MiB could not hold this page, and the connection would be dropped at its header.
  ControlOk("set memory 8M");
  HostClient host = Connect();
  PageHeader header = PageHeaderMake(1200, 1800);
  // 1200 x 1800 x 3 = 6480000, already a multiple of 128, so the data has no padding.
  ASSERT_EQ(header.dataLength, 6480000u);
  std::vector<std::uint8_t> data = SendPage(host, header, 7);
  Advance(seconds(1));
  ASSERT_TRUE(printer_->output().WaitIdle(std::chrono::milliseconds(kSoonMs)));
  std::string bin = kelo::testing::ReadHostFile(File("page-0001.bin"));
  // The file is the 128-byte encoded header followed by the data.
  ASSERT_EQ(bin.size(), 128u + 6480000u);
  // The data part is compared in place, after the header, rather than copied into another vector.
  EXPECT_TRUE(std::equal(data.begin(), data.end(), reinterpret_cast<const std::uint8_t*>(bin.data()) + 128));
  ExpectPicture(File("page-0001.png"), header, data);
}

TEST_F(PageOutputTest, APrinterStartedAgainOnTheSameFolderNumbersItsPagesAfterTheOnesThere) {
  // What an earlier run left: pages 1 and 2, and page 7 alone (the others taken away), plus
  // files that are no pages of the printer.
  std::filesystem::create_directories(OutputDir());
  // The earlier run's page files hold this text, so any overwrite shows.
  const std::string earlier = "earlier page";
  for (const char* name : {"page-0001.bin", "page-0001.png", "page-0002.bin", "page-0002.png", "page-0007.png"}) {
    std::ofstream(File(name)) << earlier;
  }
  // Names outside the page-NNNN pattern, with eleven digits, two digits, a non-digit, another
  // prefix or a hidden partial file, must not count for numbering; page-99999999999 would
  // otherwise push the next number far up.
  for (const char* name : {"page-99999999999.bin", "page-12.png", "page-00x9.bin", "notes-0042.bin", ".page-0050.bin.part"}) {
    std::ofstream(File(name)) << "other";
  }
  // Restarting makes the new printer find the folder already filled, where SetUp's printer started
  // on an empty one.
  StopPrinter();
  StartPrinter(TestConfig());
  HostClient host = Connect();
  const PageHeader header = PageHeaderMake(8, 2);
  const std::vector<std::uint8_t> first = SendPage(host, header, 1);
  const std::vector<std::uint8_t> second = SendPage(host, header, 2);
  Advance(seconds(3));
  ASSERT_TRUE(printer_->output().WaitIdle(std::chrono::milliseconds(kSoonMs)));

  for (const char* name : {"page-0001.bin", "page-0001.png", "page-0002.bin", "page-0002.png", "page-0007.png"}) {
    EXPECT_EQ(kelo::testing::ReadHostFile(File(name)), earlier) << name;
  }
  // Numbering goes on after the highest page, 7, even though page 7 has only its PNG, and its
  // missing .bin is not written.
  EXPECT_FALSE(std::filesystem::exists(File("page-0007.bin")));
  std::string bin = kelo::testing::ReadHostFile(File("page-0008.bin"));
  EXPECT_EQ(std::vector<std::uint8_t>(bin.begin(), bin.end()), Concatenate(PageHeaderEncode(header), first));
  ExpectPicture(File("page-0008.png"), header, first);
  bin = kelo::testing::ReadHostFile(File("page-0009.bin"));
  EXPECT_EQ(std::vector<std::uint8_t>(bin.begin(), bin.end()), Concatenate(PageHeaderEncode(header), second));
  // Five earlier page files, five other files and two new pages of two files each: nothing was
  // removed.
  EXPECT_EQ(OutputFiles().size(), 5u + 5u + 4u);
}

}  // namespace
}  // namespace kelo::sim::testing
