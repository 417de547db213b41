// What `kelo print` was asked for: the files, the printer and the options that travel in the
// document settings record, read from the command line and checked before anything is opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace kelo::cli {

enum class PictureSizing { kFit, kActual };

struct PrintRequest {
  std::vector<std::string> files;
  std::string printer;  // empty: the only printer of the render driver
  std::string form;     // a form of the printer's form list by name; empty: the default
  PictureSizing sizing = PictureSizing::kFit;
  int copies = 0;                     // 0: the printer's default
  std::optional<short> orientation;   // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE
  std::optional<short> mediaType;     // 1..11
  std::optional<short> printQuality;  // -1 draft .. -4 high
  bool mirror = false;
  bool rotate180 = false;
  bool mono = false;
  std::optional<unsigned> cmsMode;  // 0 by material, 1 none, 2 custom
  std::string cmsProfile;           // the custom profile's path (cmsMode 2)
};

// The options `kelo print` knows.
std::span<const KnownOption> PrintOptionsKnown();

// The request the parsed options describe; false with `error` for a value it cannot take.
bool PrintRequestRead(const ParsedOptions& options, PrintRequest* request, std::string* error);

// The material code of a number 1..11 or of a material's name (case and spaces or hyphens
// alike); nothing when it names none.
std::optional<short> MaterialFind(std::string_view text);

}  // namespace kelo::cli
