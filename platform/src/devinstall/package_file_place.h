// Putting a staged package's files where its INF sends them. A file already there with the
// same bytes stays; one that a running process has loaded is replaced at the next start of
// the machine (a pending rename), as Windows does with a file in use.
#pragma once

#include <string>

#include "win32/base.h"

namespace kelo::platform {

enum class PlaceResult { kPlaced, kUnchanged, kAtRestart, kFailed };

// Copies the host file `source` to the Windows path `target`. kFailed with the last error set.
PlaceResult PackageFilePlace(const std::string& source, const std::string& target);

}  // namespace kelo::platform
