/*
 * Reads the parsed options of `kelo print` into a PrintRequest, turning each named value into the
 * code the document settings record takes and stopping at the first value it cannot take. kOptions
 * gives each option's name with a flag; the flag is set on exactly the options whose value
 * PrintRequestRead reads. kMaterials and kQualities are lookup tables in which an entry's position
 * gives its code. NumberRead, NameNormal and NamesList are the helpers for strict whole numbers,
 * for folding case and separators, and for the comma lists in error text.
 */
#include "print_request.h"

#include <array>
#include <charconv>

#include "win32.h"

namespace kelo::cli {
namespace {

// clang-format off
constexpr KnownOption kOptions[] = {{"printer", true},     {"form", true},    {"copies", true},  {"actual-size", false},         {"orientation", true},
                                    {"material", true},    {"quality", true}, {"mirror", false},              {"rotate-180", false},
                                    {"mono", false},       {"colour-management", true}};
// clang-format on

// The label materials by their dmMediaType code: the four basic kinds, then the seven of
// the printer's Label page.
// clang-format off
constexpr std::array<std::string_view, 11> kMaterials = {
    "plain",       "transparent",     "glossy",          "matt",           "gloss-paper", "gloss-synthetic-pet",
    "gloss-synthetic-pp", "premium-gloss-synthetic-pp", "matte-paper", "matte-synthetic", "satin-synthetic"};
// clang-format on

constexpr std::array<std::string_view, 4> kQualities = {"draft", "low", "medium", "high"};

// Takes only text that is wholly a base-10 int: "12" gives 12, while "12a", "+3", "" and numbers
// beyond int's range give nothing, because from_chars stops early or reports an error.
std::optional<int> NumberRead(std::string_view text) {
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string NameNormal(std::string_view text) {
  std::string name;
  // ASCII A to Z are lowered by adding 32, and spaces and underscores become hyphens, so "Gloss
  // Paper" and "gloss_paper" both give "gloss-paper"; all other bytes pass unchanged.
  for (char c : text) name += c == ' ' || c == '_' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return name;
}

template <size_t N>
std::string NamesList(const std::array<std::string_view, N>& names) {
  std::string list;
  for (std::string_view name : names) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

}  // namespace

std::span<const KnownOption> PrintOptionsKnown() { return kOptions; }

std::optional<short> MaterialFind(std::string_view text) {
  // Text that reads as a number is taken as the code itself and must lie in 1..11; "0" or "12"
  // give nothing rather than falling through to the name search.
  if (const auto number = NumberRead(text)) {
    if (*number >= 1 && *number <= static_cast<int>(kMaterials.size())) return static_cast<short>(*number);
    return std::nullopt;
  }
  const std::string name = NameNormal(text);
  // Otherwise the code is the normalised name's position plus one: "Matte Paper" becomes
  // "matte-paper" at index 8, so the code is 9.
  for (size_t i = 0; i < kMaterials.size(); ++i) {
    if (kMaterials[i] == name) return static_cast<short>(i + 1);
  }
  return std::nullopt;
}

bool PrintRequestRead(const ParsedOptions& options, PrintRequest* request, std::string* error) {
  *request = PrintRequest{};
  // Each word that is not an option is a file to print, in the order given.
  for (std::string_view file : options.words) request->files.emplace_back(file);
  if (request->files.empty()) {
    *error = "no file to print";
    return false;
  }
  // Called only after Has(name), so at() looks up an option the parse reported.
  auto value = [&](std::string_view name) { return options.values.at(name); };
  if (options.Has("printer")) {
    request->printer = value("printer");
    if (request->printer.empty()) {
      *error = "--printer needs a name";
      return false;
    }
  }
  if (options.Has("form")) {
    request->form = value("form");
    if (request->form.empty()) {
      *error = "--form needs a name";
      return false;
    }
  }
  if (options.Has("copies")) {
    const auto copies = NumberRead(value("copies"));
    // The cap is 0x7FFF (32767), the largest short, so the later cast of the count to the record's
    // short copies field keeps the value.
    if (!copies || *copies < 1 || *copies > 0x7FFF) {
      *error = "--copies takes a whole number from 1";
      return false;
    }
    request->copies = *copies;
  }
  if (options.Has("actual-size")) request->sizing = PictureSizing::kActual;
  if (options.Has("orientation")) {
    const std::string orientation = NameNormal(value("orientation"));
    if (orientation == "portrait") request->orientation = DMORIENT_PORTRAIT;
    else if (orientation == "landscape") request->orientation = DMORIENT_LANDSCAPE;
    else {
      *error = "--orientation is portrait or landscape";
      return false;
    }
  }
  if (options.Has("material")) {
    request->mediaType = MaterialFind(value("material"));
    if (!request->mediaType) {
      *error = "--material is 1 to 11 or one of " + NamesList(kMaterials);
      return false;
    }
  }
  if (options.Has("quality")) {
    const std::string quality = NameNormal(value("quality"));
    for (size_t i = 0; i < kQualities.size(); ++i) {
      // The table position i gives -1 - i: draft -1, low -2, medium -3, high -4, which are the
      // DMRES_ quality codes.
      if (kQualities[i] == quality) request->printQuality = static_cast<short>(-1 - static_cast<int>(i));
    }
    // The request was reset above, so printQuality is still empty here only when no name matched.
    if (!request->printQuality) {
      *error = "--quality is one of " + NamesList(kQualities);
      return false;
    }
  }
  // Options without values count by presence alone.
  request->mirror = options.Has("mirror");
  request->rotate180 = options.Has("rotate-180");
  request->mono = options.Has("mono");
  if (options.Has("colour-management")) {
    const std::string_view choice = value("colour-management");
    // "material" and "none" are matched exactly, without NameNormal, so "None" counts as a profile
    // path. Modes 0, 1 and 2 mean by material, none and custom.
    if (choice == "material") {
      request->cmsMode = 0;
    } else if (choice == "none") {
      request->cmsMode = 1;
    } else if (choice.empty()) {
      *error = "--colour-management is material, none or a profile file";
      return false;
    } else {
      // Any other non-empty text is kept verbatim as the profile's path.
      request->cmsMode = 2;
      request->cmsProfile = choice;
    }
  }
  return true;
}

}  // namespace kelo::cli
