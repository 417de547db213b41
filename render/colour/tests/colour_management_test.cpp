// Colour management: the profile choice, the transform through the shipped profiles, the
// failures that leave the picture untransformed, and whole pages on several threads at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "colour/colour_transform.h"
#include "colour/colour_adjust.h"
#include "colour/profile_choice.h"
#include "colour_test_support.h"

namespace {

using kelo::testing::kProfileFolder;

// An empty name yields the folder plus a trailing backslash, which the quality test expects.
std::string InFolder(const std::string& name) { return std::string(kProfileFolder) + "\\" + name; }

class ColourManagementTest : public kelo::testing::MachineTest {
 protected:
  ProfilePaths Choose(DWORD cmsMode, LONG mediaType, const char* cmsProfile, LONG quality) {
    ProfilePaths paths;
    // The 0x55 fill means a field the choice leaves unwritten cannot pass as an empty string.
    std::memset(&paths, 0x55, sizeof paths);
    ProfilesChoose(cmsMode, mediaType, cmsProfile, quality, &paths);
    return paths;
  }

  // The pixels through the profile; the result code in `*result`.
  std::vector<BYTE> Transform(const std::vector<BYTE>& pixels, const std::string& profile, int* result) {
    // The 0xA5 fill marks bytes the transform never wrote, which the failure tests compare
    // against.
    std::vector<BYTE> out(pixels.size(), 0xA5);
    *result = ColourTransform(out.data(), pixels.data(), static_cast<DWORD>(pixels.size() / 3), profile.c_str(), 0);
    return out;
  }
};

struct ChoiceCase {
  DWORD cmsMode;
  LONG mediaType;
  LONG quality;
  const char* file;
};

TEST_F(ColourManagementTest, ChoosesTheTableProfileByMaterialAndQuality) {
  const ChoiceCase cases[] = {
      {0, 6, 3, "Gloss_Synthetic_PET_245_Normal_RZT300_v1.icc"},
      {0, 3, 4, "zuna_glossy_high.icm"},
      {0, 3, 3, "zuna_glossy_high.icm"},
      {0, 12, 1, "zuna_plain_draft.icm"},
      {0, 1, 1, "zuna_plain_draft.icm"},
      {0, 0, 2, "zuna_plain_normal.icm"},
      {0, 2, 2, "zuna_transparent_normal.icm"},
      {0, 4, 1, "zuna_matt_draft.icm"},
      {0, 5, 4, "Gloss_Paper_160_Best_RZT300_v1.icc"},
      {0, 9, 2, "zuna_matt_normal.icm"},
      {0, 11, 3, "Satin_Synthetic_PP_198_Normal_RZT300_v1.icc"},
      // A custom choice without a path falls back to the table as well.
      {2, 7, 4, "Gloss_Synthetic_PP_285_Best_RZT300_v1.icc"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.file);
    // Mode 2 passes an empty custom path; the other modes pass null.
    const ProfilePaths paths = Choose(c.cmsMode, c.mediaType, c.cmsMode == 2 ? "" : nullptr, c.quality);
    EXPECT_STREQ(paths.output, InFolder(c.file).c_str());
    // The input profile is the same for every material and quality.
    EXPECT_STREQ(paths.input, InFolder("zuna_input.icc").c_str());
  }
}

TEST_F(ColourManagementTest, AQualityOutsideTheTableNamesNoProfileFile) {
  // Qualities 0, 5 and -3 all lie outside 1..4.
  for (LONG quality : {0, 5, -3}) {
    const ProfilePaths paths = Choose(0, 3, nullptr, quality);
    EXPECT_STREQ(paths.output, InFolder("").c_str());
    int result = 0;
    Transform(std::vector<BYTE>(12, 128), paths.output, &result);
    EXPECT_EQ(result, COLOUR_TRANSFORM_NOT_SUPPORTED);
  }
}

TEST_F(ColourManagementTest, AReadableCustomProfileIsUsedUnchanged) {
  kelo::testing::DriverLogSession log;
  std::filesystem::create_directories(HostPath("c:\\labels"));
  std::filesystem::copy_file(KELO_TEST_CMYK_PROFILE, HostPath("c:\\labels\\mine.icc"));
  // The file is created in lower case and asked for in mixed case. The path comes back exactly as
  // it was passed.
  const ProfilePaths paths = Choose(2, 6, "C:\\Labels\\Mine.icc", 3);
  EXPECT_STREQ(paths.output, "C:\\Labels\\Mine.icc");
  EXPECT_STREQ(paths.input, InFolder("zuna_input.icc").c_str());
  // A usable custom path logs nothing.
  EXPECT_TRUE(log.Messages().empty());
}

TEST_F(ColourManagementTest, AnUnreadableCustomProfileIsLoggedAndTheTableUsed) {
  kelo::testing::DriverLogSession log;
  // The fallback for material 6 at quality 3 is the same entry as the first table case.
  const ProfilePaths paths = Choose(2, 6, "c:\\nowhere\\gone.icc", 3);
  EXPECT_STREQ(paths.output, InFolder("Gloss_Synthetic_PET_245_Normal_RZT300_v1.icc").c_str());
  EXPECT_TRUE(log.Logged("[ERORR] Profile c:\\nowhere\\gone.icc Can't Access Set to default\n"));
}

TEST_F(ColourManagementTest, ACustomPathWithoutItsEndIsCutAtTheField) {
  // The 512 characters overrun the path field, and the test expects the table entry for material 1
  // at quality 1.
  std::string unterminated(512, 'x');
  const ProfilePaths paths = Choose(2, 1, unterminated.c_str(), 1);
  EXPECT_STREQ(paths.output, InFolder("zuna_plain_draft.icm").c_str());
}

TEST_F(ColourManagementTest, EveryMaterialAndQualityFindsAShippedProfile) {
  kelo::testing::ProfilesInstall(KELO_PROFILE_FOLDER);
  const std::vector<BYTE> patch = {128, 128, 128, 200, 100, 50};
  // 12 materials × 4 qualities gives 48 transforms, and every one must succeed.
  for (LONG media = 1; media <= 12; ++media) {
    for (LONG quality = 1; quality <= 4; ++quality) {
      const ProfilePaths paths = Choose(0, media, nullptr, quality);
      SCOPED_TRACE(paths.output);
      int result = -9;
      Transform(patch, paths.output, &result);
      EXPECT_EQ(result, COLOUR_TRANSFORM_OK);
    }
  }
}

TEST_F(ColourManagementTest, AShippedProfileChangesThePictureMeasurably) {
  kelo::testing::ProfilesInstall(KELO_PROFILE_FOLDER);
  // The patch holds five pixels: grey, orange, blue, white and black.
  const std::vector<BYTE> patch = {128, 128, 128, 200, 100, 50, 50, 120, 200, 255, 255, 255, 0, 0, 0};
  const std::vector<BYTE> source = patch;
  int result = -9;
  const std::vector<BYTE> plain = Transform(patch, InFolder("zuna_plain_normal.icm"), &result);
  ASSERT_EQ(result, COLOUR_TRANSFORM_OK);
  const std::vector<BYTE> glossy = Transform(patch, InFolder("zuna_glossy_normal.icm"), &result);
  ASSERT_EQ(result, COLOUR_TRANSFORM_OK);
  const std::vector<BYTE> plainDraft = Transform(patch, InFolder("zuna_plain_draft.icm"), &result);
  ASSERT_EQ(result, COLOUR_TRANSFORM_OK);
  EXPECT_EQ(patch, source);  // the source is read only

  // The distance is the sum of the absolute channel differences of one pixel.
  auto distance = [](const std::vector<BYTE>& a, const std::vector<BYTE>& b, size_t pixel) {
    int sum = 0;
    for (size_t c = 3 * pixel; c < 3 * pixel + 3; ++c) sum += std::abs(a[c] - b[c]);
    return sum;
  };
  // Only the first three pixels must move. White and black are checked against limits below.
  for (size_t pixel = 0; pixel < 3; ++pixel) {
    SCOPED_TRACE(pixel);
    EXPECT_GE(distance(plain, patch, pixel), 9);
    EXPECT_GE(distance(plain, glossy, pixel), 6) << "materials differ";
    EXPECT_GE(distance(plain, plainDraft, pixel), 3) << "qualities differ";
  }
  for (const auto& out : {plain, glossy, plainDraft}) {
    EXPECT_LE(std::abs(out[0] - out[1]) + std::abs(out[1] - out[2]), 4) << "grey stays grey";
    // A sum of at least 756 means the three channels average 252 or more.
    EXPECT_GE(out[9] + out[10] + out[11], 3 * 252) << "paper white stays unprinted";
    EXPECT_LE(out[12] + out[13] + out[14], 3 * 3) << "black stays full ink";
  }
}

TEST_F(ColourManagementTest, AMissingProfileLeavesThePictureUntransformed) {
  kelo::testing::DriverLogSession log;
  int result = 0;
  // No profiles are installed in this test, so the named file is missing.
  const std::vector<BYTE> out = Transform(std::vector<BYTE>(12, 77), InFolder("zuna_glossy_high.icm"), &result);
  EXPECT_EQ(result, COLOUR_TRANSFORM_NOT_SUPPORTED);
  EXPECT_EQ(out, std::vector<BYTE>(12, 0xA5));
  const auto messages = log.Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "InProfile: cmsCreate_sRGBProfile");
  // Null profile and transform pointers print as 16 zeros.
  EXPECT_TRUE(messages[1].starts_with("InProfile:") && messages[1].ends_with(" OutProfile:0000000000000000 Transform:0000000000000000\n"))
      << messages[1];
  EXPECT_EQ(messages[2], " Not Supported Profile!!");
}

TEST_F(ColourManagementTest, ACmykProfileGivesNoTransform) {
  kelo::testing::DriverLogSession log;
  std::filesystem::create_directories(HostPath("c:\\labels"));
  std::filesystem::copy_file(KELO_TEST_CMYK_PROFILE, HostPath("c:\\labels\\cmyk.icc"));
  const ProfilePaths paths = Choose(2, 1, "c:\\labels\\cmyk.icc", 2);
  ASSERT_STREQ(paths.output, "c:\\labels\\cmyk.icc");
  int result = 0;
  const std::vector<BYTE> out = Transform(std::vector<BYTE>(12, 77), paths.output, &result);
  EXPECT_EQ(result, COLOUR_TRANSFORM_NOT_SUPPORTED);
  EXPECT_EQ(out, std::vector<BYTE>(12, 0xA5));
  const auto messages = log.Messages();
  ASSERT_EQ(messages.size(), 3u);
  // The profile opened; only the colour space is wrong.
  EXPECT_EQ(messages[1].find("OutProfile:0000000000000000"), std::string::npos) << messages[1];
  EXPECT_TRUE(messages[1].ends_with(" Transform:0000000000000000\n")) << messages[1];
  EXPECT_EQ(messages[2], " Not Supported Profile!!");
}

TEST_F(ColourManagementTest, AFileThatIsNoProfileGivesNoTransform) {
  std::filesystem::create_directories(HostPath("c:\\labels"));
  std::ofstream(HostPath("c:\\labels\\text.icc")) << "not a colour profile at all, just some words";
  int result = 0;
  Transform(std::vector<BYTE>(12, 77), "c:\\labels\\text.icc", &result);
  EXPECT_EQ(result, COLOUR_TRANSFORM_NOT_SUPPORTED);
}

TEST_F(ColourManagementTest, PagesOnSeveralThreadsMatchOnePageAlone) {
  kelo::testing::ProfilesInstall(KELO_PROFILE_FOLDER);
  const LONG width = 256, height = 64;
  std::vector<BYTE> surface(3 * width * height);
  // The pattern is truncated to a byte, giving varied, repeatable pixels.
  for (size_t i = 0; i < surface.size(); ++i) surface[i] = static_cast<BYTE>((i * 37) ^ (i >> 7));
  KeloprnExtT ext{};
  ext.ColorR = 12;
  ext.Bright = -15;
  ext.Contrast = 40;
  const std::string profile = InFolder("Matte_Paper_242_Best_RZT300_v1.icc");
  auto page = [&]() {
    std::vector<BYTE> out;
    BYTE* picture = ColourAdjust(surface.data(), width, height, &ext);
    if (picture == nullptr) return out;
    out.assign(surface.size(), 0);
    // Any failure returns an empty page, which the size assertion below catches.
    if (ColourTransform(out.data(), picture, static_cast<DWORD>(width * height), profile.c_str(), 0) != 0) out.clear();
    std::free(picture);
    return out;
  };

  // The threads start together, so the first use of the shared clamp table is concurrent.
  constexpr int kThreads = 6;
  std::vector<std::vector<BYTE>> results(kThreads);
  // The latch holds all six threads until each has arrived, then releases them together.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t]() {
      start.arrive_and_wait();
      results[t] = page();
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<BYTE> alone = page();
  ASSERT_EQ(alone.size(), surface.size());
  // Each concurrent page must equal the page made alone, byte for byte.
  for (const auto& result : results) EXPECT_TRUE(result == alone);
}

}  // namespace
