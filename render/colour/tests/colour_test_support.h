// Helpers of the colour tests: the driver log captured as the spooler service writes it, and
// the driver package's profiles installed in a test machine.
#pragma once

#include <string>
#include <vector>

#include "kelo_test_support.h"

namespace kelo::testing {

// Opens the driver log posing as the spooler service and captures its lines for its lifetime.
class DriverLogSession {
 public:
  DriverLogSession();
  ~DriverLogSession();
  DriverLogSession(const DriverLogSession&) = delete;
  DriverLogSession& operator=(const DriverLogSession&) = delete;

  // Every line logged so far, each without its "[mm:ss.mmm]" stamp.
  std::vector<std::string> Messages() const;
  // Whether some line, without its stamp, equals `message`.
  bool Logged(const std::string& message) const;

 private:
  DebugCapture capture_;
};

// The spooler's driver directory for x64 drivers plus "\3": where the profiles are found.
inline constexpr char kProfileFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// Copies every file the profile generator wrote into the current machine's profile folder.
void ProfilesInstall(const std::string& hostFolder);

}  // namespace kelo::testing
