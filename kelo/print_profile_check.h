// The profile file `kelo print --colour-management FILE` names, checked before the job is
// spooled: the render driver would otherwise print the job without colour management and
// say so only in its log.
#pragma once

#include <string>

namespace kelo::cli {

// Whether `driverPath` (the path as the driver is given it, a drive path) names a readable
// ICC profile the driver can convert sRGB into: RGB data, output or display class, and a
// saturation transform from sRGB with black-point compensation. False with `error` naming
// `shownPath` and the reason.
bool PrintProfileCheck(const std::string& driverPath, const std::string& shownPath, std::string* error);

}  // namespace kelo::cli
