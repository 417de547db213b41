// The printer `kelo print` prints on and what it needs to know of its driver.
#pragma once

#include <string>

namespace kelo::cli {

struct RenderPrinter {
  std::u16string name;
  std::u16string driverName;
  std::u16string dataFile;  // the driver's data file, a Windows path
};

// The printer `name`, or without a name the only printer whose graphics driver is the
// render driver (keloprn.dll); false with `error` when there is no such printer, none or
// several, or its driver cannot be read.
bool RenderPrinterFind(const std::string& name, RenderPrinter* printer, std::string* error);

}  // namespace kelo::cli
