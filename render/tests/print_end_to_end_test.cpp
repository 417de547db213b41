// End to end, a printed label: `kelo print` draws a picture through the application
// side onto a printer of keloprn, the spooler service runs the job through kelomon, and the
// virtual printer `kelo sim` keeps the bytes it received. The received page is checked
// against the picture and the page rules.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "job/page_record.h"
#include "kelo_process.h"
#include "kelo_test_support.h"

namespace {

using kelo::testing::WaitForCondition;

class PrintEndToEnd : public kelo::testing::MachineTest {
 protected:
  void TearDown() override {
    for (pid_t pid : services_) kelo::testing::KeloStop(pid);
    MachineTest::TearDown();
  }

  pid_t Spawn(const std::vector<std::string>& args, const std::string& name) {
    const pid_t pid = kelo::testing::KeloSpawn(KELO_PROGRAM, args, root() + "/" + name + ".out", root() + "/" + name + ".err");
    EXPECT_GT(pid, 0);
    return pid;
  }

  // Runs a kelo command to its end; its exit code (-1 when it did not end in time).
  int Run(const std::vector<std::string>& args) { return kelo::testing::KeloRun(KELO_PROGRAM, args, root()).exitCode; }
  std::string RunErrors() const { return kelo::testing::ReadHostFile(root() + "/run.err"); }

  void ServiceStart(const std::vector<std::string>& args, const std::string& name) {
    const pid_t pid = Spawn(args, name);
    ASSERT_GT(pid, 0);
    services_.push_back(pid);
  }

  std::vector<pid_t> services_;
};

TEST_F(PrintEndToEnd, APictureReachesThePrinterAsOnePageOfItsOwnPixels) {
  const std::string printed = root() + "/printed";
  ASSERT_NO_FATAL_FAILURE(
      ServiceStart({"sim", "--quiet", "--port", "3", "--out", printed, "--control", root() + "/sim.control", "--speed", "60000"}, "sim"));
  ASSERT_TRUE(WaitForCondition([&] { return Run({"sim", "ctl", "--control", root() + "/sim.control", "status"}) == 0; }));
  ASSERT_EQ(Run({"driver", "add", "--name", "RZ-T300", "--driver-file", KELOPRN_LIBRARY, "--config-file", KELO_SPOOL_TEST_CONFIG,
                 "--data-file", KELO_MODEL_DATA_FILE, "--monitor", "RZT300 Mon", "--monitor-library", KELOMON_LIBRARY}),
            0)
      << RunErrors();
  ASSERT_EQ(Run({"printer", "add", "RZ-T300", "--driver", "RZ-T300", "--port", "USB003"}), 0) << RunErrors();
  ASSERT_NO_FATAL_FAILURE(ServiceStart({"spooler"}, "spooler"));

  // A 600 x 300 picture: the "Label 2(in)x1(in)" form's page at 300 dpi, so the picture
  // fits it exactly and every pixel arrives as drawn.
  constexpr LONG kWidth = 600, kHeight = 300;
  std::vector<png_byte> rgb;
  for (LONG row = 0; row < kHeight; ++row) {
    for (LONG column = 0; column < kWidth; ++column) {
      rgb.insert(rgb.end(), {static_cast<png_byte>(row), static_cast<png_byte>(column), static_cast<png_byte>(row ^ column)});
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  const std::string picture = root() + "/label.png";
  ASSERT_TRUE(png_image_write_to_file(&image, picture.c_str(), 0, rgb.data(), 0, nullptr));

  ASSERT_EQ(Run({"print", "--form", "Label 2(in)x1(in)", "--colour-management", "none", "--copies", "2", "--quality", "medium",
                 "--material", "matte-paper", picture}),
            0)
      << RunErrors();

  const std::string bin = printed + "/page-0001.bin";
  ASSERT_TRUE(WaitForCondition([&] { return std::filesystem::exists(printed + "/page-0001.png"); }))
      << kelo::testing::ReadHostFile(root() + "/spooler.err");
  const std::string received = kelo::testing::ReadHostFile(bin);
  ASSERT_GE(received.size(), static_cast<size_t>(PAGE_HEADER_SIZE));
  PageHeader header;
  PageHeaderDecode(reinterpret_cast<const BYTE*>(received.data()), &header);
  EXPECT_TRUE(PageHeaderHasMagic(&header));
  EXPECT_EQ(header.Cmd, 1u);
  EXPECT_EQ(header.Width, kWidth);
  EXPECT_EQ(header.Height, kHeight);
  // 600 x 300 x 3 = 540000, up to a multiple of 128.
  EXPECT_EQ(header.DataLength, 540032u);
  EXPECT_EQ(header.Copies, 2);
  EXPECT_EQ(header.Quality, 3);
  EXPECT_EQ(header.MediaType, 9);
  ASSERT_EQ(received.size(), PAGE_HEADER_SIZE + 540032u);
  for (size_t i = 0; i < rgb.size(); ++i) {
    ASSERT_EQ(static_cast<BYTE>(received[PAGE_HEADER_SIZE + i]), rgb[i]) << "byte " << i;
  }
  EXPECT_FALSE(std::filesystem::exists(printed + "/page-0002.bin"));
}

}  // namespace
