/*
 * Finds one key in INI text in a single forward pass. Lines break at CR or LF, so a CRLF yields an
 * empty line, which is skipped. Each line is trimmed of spaces and tabs, and a line starting with
 * ';' is a comment. A '[' line switches inSection by a case-insensitive name match. The first
 * matching key wins, even when its section appears again later.
 */
#include "profile/ini_lookup.h"

#include "text/utf.h"

namespace kelo::platform {
namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string_view Unquote(std::u16string_view value) {
  // One matching pair of quotes is stripped: "'a'" gives a, while a value starting with one quote
  // and ending with the other is kept whole.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::optional<std::u16string_view> IniLookup(std::u16string_view text, std::u16string_view section, std::u16string_view key) {
  section = Trim(section);
  key = Trim(key);
  bool inSection = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const size_t close = line.find(u']');
      // With no ']', the rest of the line is taken as the section name.
      const std::u16string_view name = Trim(line.substr(1, close == std::u16string_view::npos ? std::u16string_view::npos : close - 1));
      inSection = Utf16EqualsIgnoringCase(name, section);
      continue;
    }
    if (!inSection) continue;
    const size_t equals = line.find(u'=');
    if (!Utf16EqualsIgnoringCase(Trim(line.substr(0, equals)), key)) continue;
    // A matching key with no '=' returns an empty value, which is distinct from nullopt for a
    // missing key.
    if (equals == std::u16string_view::npos) return std::u16string_view();
    return Unquote(Trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

}  // namespace kelo::platform
