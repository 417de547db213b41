// Installs the built resource modules into a test machine's system directory, as the driver
// package puts them there.
#pragma once

#include <string>

namespace kelo::testing {

// Copies the built module `builtName` (e.g. "zunaresgr" from the build's modules, or
// "partial_texts" from the tests') into the host folder of a machine's C:\Windows\System32 as
// `installedName`.
void ResourceModuleInstall(const std::string& systemDirectory, const std::string& builtName, const std::string& installedName);

}  // namespace kelo::testing
