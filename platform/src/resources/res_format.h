// The compiled resource file (.res): one header per resource, each naming a type, a name
// and a language, followed by the resource's bytes; everything DWORD-aligned.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win32/base.h"

namespace kelo::platform {

// A resource type or name: a number (ordinal) or a string, never both.
struct ResName {
  WORD ordinal = 0;
  std::u16string text;  // empty for an ordinal

  bool IsOrdinal() const { return text.empty(); }
  static ResName Ordinal(WORD id) { return {id, {}}; }
  static ResName Text(std::u16string name) { return {0, std::move(name)}; }
};

// Ordinals equal by number; strings equal without regard to the case of ASCII letters, as
// the resource compiler stores them upper-cased and programs may spell them either way.
bool ResNameEquals(const ResName& a, const ResName& b);

struct ResEntry {
  ResName type;
  ResName name;
  WORD language = 0;
  std::span<const BYTE> data;  // inside the parsed bytes
};

// Every resource in bytes, in file order, without the empty entry that opens the file.
// Nothing when any header or resource reaches past the end or is malformed: a damaged file
// is refused whole rather than served in part.
std::optional<std::vector<ResEntry>> ResParse(std::span<const BYTE> bytes);

}  // namespace kelo::platform
