/*
 * Provides the colour tests' helpers. A log session makes the process look like the spooler, so
 * the driver log opens. It then returns the captured lines with their stamps removed. The profile
 * installer copies a host folder's files to where the mapped profile folder lies.
 */
#include "colour_test_support.h"

#include <algorithm>
#include <filesystem>

#include "debug/driver_log.h"

namespace kelo::testing {

DriverLogSession::DriverLogSession() {
  // The image path must end in the spooler's name, or DriverLogOpen refuses to open the log.
  KeloPlatformSetProcessImage("C:\\Windows\\System32\\spoolsv.exe");
  EXPECT_TRUE(DriverLogOpen());
}

DriverLogSession::~DriverLogSession() {
  DriverLogClose();
  // The destructor clears the image path after closing, so later tests see no spooler.
  KeloPlatformSetProcessImage(nullptr);
}

std::vector<std::string> DriverLogSession::Messages() const {
  std::vector<std::string> messages;
  for (const std::string& text : capture_.Texts()) {
    // Everything up to the first ']' is dropped. A line without a ']' is kept whole.
    const size_t stamp = text.find(']');
    messages.push_back(stamp == std::string::npos ? text : text.substr(stamp + 1));
  }
  return messages;
}

bool DriverLogSession::Logged(const std::string& message) const {
  const auto messages = Messages();
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

void ProfilesInstall(const std::string& hostFolder) {
  for (const auto& entry : std::filesystem::directory_iterator(hostFolder)) {
    const std::string windowsPath = std::string(kProfileFolder) + "\\" + entry.path().filename().string();
    char host[4096];
    // The target string takes as many bytes as the mapping call reports.
    const std::string target(host, KeloPlatformMapPath(windowsPath.c_str(), host, sizeof host));
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace kelo::testing
