// The page output's failures: a data write that fails fails the page after every step has
// run (the header's failed write did not stop it), and sides that describe no picture fail
// before anything is written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "debug/debug_options.h"
#include "kelo_test_support.h"
#include "page/page_pipeline.h"

namespace {

class PagePipelineTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::memset(&settings_, 0, sizeof settings_);
    settings_.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    settings_.dmPublic.dmColor = DMCOLOR_COLOR;
    settings_.dmPublic.dmPrintQuality = -4;
    settings_.ext.CmsMode = 1;
    saved_ = g_debugOptions;
    g_debugOptions = DebugOptions{};
    g_debugOptions.SaveLandScape = TRUE;
  }
  void TearDown() override {
    g_debugOptions = saved_;
    MachineTest::TearDown();
  }
  size_t DebugPictures() const {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(HostPath("c:\\temp"), error)) {
      if (entry.path().extension() == ".bmp") ++count;
    }
    return count;
  }

  DocumentSettings settings_;
  DebugOptions saved_{};
  // A 4 x 4 white surface on a 1/3 in square printable area (100 x 100 pixels at 300 dpi).
  std::vector<BYTE> surface_ = std::vector<BYTE>(4 * 4 * 3, 0xFF);
};

TEST_F(PagePipelineTest, AFailedDataWriteFailsThePageAfterEveryStepHasRun) {
  // No printer behind the handle: both writes fail; only the data's failure counts.
  const PageInput page = {reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7E57)), &settings_, 300, 8466, 8466, surface_.data(), 4, 4};
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(PagePipelineRun(&page));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // The landscape picture, the last step before the data, was written.
  EXPECT_EQ(DebugPictures(), 1u);
}

TEST_F(PagePipelineTest, SidesThatDescribeNoPictureFailBeforeAnythingIsDone) {
  const PageInput noArea = {reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7E57)), &settings_, 300, 0, 8466, surface_.data(), 4, 4};
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(PagePipelineRun(&noArea));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  const PageInput noSurface = {
      reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7E57)), &settings_, 300, 8466, 8466, surface_.data(), 0, 4};
  EXPECT_FALSE(PagePipelineRun(&noSurface));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(DebugPictures(), 0u);
}

}  // namespace
