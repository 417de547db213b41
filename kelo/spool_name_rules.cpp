/*
 * Checks printer and driver names against the spooler's rules so that a refusal can say why, and
 * quotes names for messages with control characters escaped. Both checks share NameProblem and
 * differ only in the length bound and the forbidden characters.
 */
#include "spool_name_rules.h"

#include <cstdio>

#include "wide_text.h"

namespace kelo::cli {
namespace {

// This covers the C0 controls below 0x20 and the range 0x7F to 0x9F, which is DEL and the C1
// controls.
bool IsControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

// Length is counted in UTF-16 units, so a character outside the Basic Multilingual Plane counts
// twice. The checks run in order: empty, too long, control character, forbidden character.
std::string NameProblem(std::string_view name, size_t longest, std::u16string_view forbidden, const char* forbiddenText) {
  const std::u16string wide = WideFromUtf8(name);
  if (wide.empty()) return "it is empty";
  if (wide.size() > longest) return "it is longer than " + std::to_string(longest) + " characters";
  for (char16_t unit : wide) {
    if (IsControl(unit)) return "it holds a control character (tab, line end, ...)";
  }
  if (wide.find_first_of(forbidden) != std::u16string::npos) return std::string("it holds ") + forbiddenText;
  return "";
}

}  // namespace

std::string PrinterNameProblem(std::string_view name) { return NameProblem(name, 220, u"\\,", "a backslash or a comma"); }

std::string DriverNameProblem(std::string_view name) { return NameProblem(name, 255, u"\\", "a backslash"); }

// The escaping works on bytes: only bytes below 0x20 and 0x7F are escaped, while UTF-8 bytes from
// 0x80 up pass through unchanged.
std::string NameShown(std::string_view name) {
  std::string shown = "\"";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') shown += "\\t";
    else if (c == '\n') shown += "\\n";
    else if (c == '\r') shown += "\\r";
    else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

}  // namespace kelo::cli
