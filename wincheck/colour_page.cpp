// Converts one test page through the render driver's colour management for each profile
// given and writes each converted page to a file, so that the Windows build (under Wine) and
// the Linux build can be compared byte for byte. Paths are Windows paths ("Z:\..." names the
// host's own tree in both).
//   colour_page OUTPUT_FOLDER PROFILE...   (writes OUTPUT_FOLDER\<profile file name>.rgb)
#include <cstdio>
#include <string>
#include <vector>

#include "colour/colour_transform.h"
#include "win32.h"

namespace {

// Every channel value of 0, 3, 6 ... 255 in every combination: 86^3 colours that reach every
// cell of the colour engine's tables and both ends of each channel.
constexpr int kLevelStep = 3;
constexpr int kLevels = 255 / kLevelStep + 1;

std::vector<BYTE> TestPageMake() {
  std::vector<BYTE> page;
  page.reserve(static_cast<size_t>(kLevels) * kLevels * kLevels * 3);
  for (int red = 0; red < kLevels; ++red) {
    for (int green = 0; green < kLevels; ++green) {
      for (int blue = 0; blue < kLevels; ++blue) {
        page.push_back(static_cast<BYTE>(red * kLevelStep));
        page.push_back(static_cast<BYTE>(green * kLevelStep));
        page.push_back(static_cast<BYTE>(blue * kLevelStep));
      }
    }
  }
  return page;
}

std::string FileName(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool FileWrite(const std::string& path, const std::vector<BYTE>& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, NULL);
  CloseHandle(file);
  return wrote && written == content.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: colour_page OUTPUT_FOLDER PROFILE...\n");
    return 2;
  }
  const std::vector<BYTE> page = TestPageMake();
  const DWORD pixelCount = static_cast<DWORD>(page.size() / 3);
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    std::vector<BYTE> converted(page.size());
    const int result = ColourTransform(converted.data(), page.data(), pixelCount, argv[i], 0);
    const std::string output = std::string(argv[1]) + "\\" + FileName(argv[i]) + ".rgb";
    if (result != COLOUR_TRANSFORM_OK || !FileWrite(output, converted)) {
      std::printf("colour_page: %s: %s\n", argv[i], result != COLOUR_TRANSFORM_OK ? "no transform" : "output not written");
      ++failures;
    }
  }
  std::printf("colour_page: %d profiles converted, %d failed\n", argc - 2 - failures, failures);
  return failures == 0 ? 0 : 1;
}
