// The files `kelo driver add` puts on the machine: each host file copied under its lower-case
// name into a folder of the machine. A file that another installed driver or monitor uses is
// never replaced by other contents, and an installation that fails takes back every copy.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelo::cli {

class DriverFileSet {
 public:
  // The driver and monitor being installed: files that only they use may be replaced.
  DriverFileSet(std::string_view driverName, std::string_view monitorName);
  // Takes back every copy unless Keep was called.
  ~DriverFileSet();
  DriverFileSet(const DriverFileSet&) = delete;
  DriverFileSet& operator=(const DriverFileSet&) = delete;

  // Copies a host file into a Windows folder of the machine; its Windows name ("x.so" is
  // "x.dll"), or "" with the reason in *error.
  std::string Install(std::string_view hostFile, const std::string& windowsFolder, std::string* error);
  // The installation succeeded: the copies stay.
  void Keep();

 private:
  struct Replaced {
    std::string target;
    std::string previous;  // the replaced file, kept aside until Keep
  };
  // Learns which installed driver or monitor other than ours uses each Windows path (lower
  // case) into users_; false with *error when the spooler cannot list them.
  bool UsersRead(std::string* error);

  std::string driverName_;
  std::string monitorName_;
  bool usersRead_ = false;
  std::map<std::string, std::string> users_;
  std::vector<std::string> created_;
  std::vector<Replaced> replaced_;
  bool kept_ = false;
};

}  // namespace kelo::cli
