/*
 * Copies a built module into a machine's system folder under a new name, taking it from the
 * build's module directory when it exists there and otherwise from the test modules' directory.
 */
#include "module_install.h"

#include <filesystem>

namespace kelo::testing {

void ResourceModuleInstall(const std::string& systemDirectory, const std::string& builtName, const std::string& installedName) {
  const std::filesystem::path built = std::filesystem::path(KELO_MODULE_DIR) / (builtName + ".so");
  const std::filesystem::path source =
      std::filesystem::exists(built) ? built : std::filesystem::path(KELO_TEST_MODULE_DIR) / (builtName + ".so");
  const std::filesystem::path system = systemDirectory;
  std::filesystem::create_directories(system);
  std::filesystem::copy_file(source, system / (installedName + ".so"), std::filesystem::copy_options::overwrite_existing);
}

}  // namespace kelo::testing
