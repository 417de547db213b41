/*
 * Checks how HostPath maps paths: drive paths go under the machine's root with case folded,
 * slashes unified, dot segments and doubled separators removed, and '..' unable to climb above the
 * drive. Z: and relative paths keep their case, and paths without a drive come back empty.
 */
#include <gtest/gtest.h>

#include "kelo_test_support.h"

namespace {

class PathMapTest : public kelo::testing::MachineTest {};

TEST_F(PathMapTest, DrivePathsMapUnderTheRootCaseFolded) {
  const struct {
    const char* windows;
    const char* host;  // relative to the root
  } cases[] = {
      {"c:\\temp\\kelocfgv1.g", "/c/temp/kelocfgv1.g"},
      {"C:\\Temp\\KeloCfgV1.G", "/c/temp/kelocfgv1.g"},
      {"C:/Temp/x", "/c/temp/x"},
      {"\\\\?\\C:\\Windows\\System32", "/c/windows/system32"},
      {"c:\\temp\\..\\..\\..\\etc\\passwd", "/c/etc/passwd"},
      {"c:\\.\\a\\\\b\\", "/c/a/b"},
      {"D:\\", "/d"},
  };
  for (const auto& c : cases) {
    // Three '..' segments from c:\temp still stop at the drive, so the result stays under root()
    // as /c/etc/passwd.
    EXPECT_EQ(HostPath(c.windows), root() + c.host) << c.windows;
  }
}

TEST_F(PathMapTest, HostTreeAndRelativePathsKeepTheirCase) {
  // Z: is the host's own tree, mapped from / and not from root().
  EXPECT_EQ(HostPath("Z:\\home\\Me\\File.txt"), "/home/Me/File.txt");
  EXPECT_EQ(HostPath("z:\\"), "/");
  EXPECT_EQ(HostPath("Dir\\Name.dll"), "Dir/Name.dll");
}

TEST_F(PathMapTest, PathsWithoutAPlaceAreRefused) {
  EXPECT_EQ(HostPath("\\\\server\\share\\x"), "");
  EXPECT_EQ(HostPath("\\rootless"), "");
}

}  // namespace
