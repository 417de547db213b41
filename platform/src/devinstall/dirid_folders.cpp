/*
 * Maps a DIRID written as unsigned decimal text to a fixed Windows folder through a small constant
 * table.
 */
#include "devinstall/dirid_folders.h"

#include <charconv>

namespace kelo::platform {
namespace {

struct Dirid {
  unsigned number;
  std::string_view folder;
};

constexpr Dirid kDirids[] = {
    {10, "C:\\Windows"},
    {11, "C:\\Windows\\System32"},
    {12, "C:\\Windows\\System32\\drivers"},
    {17, "C:\\Windows\\INF"},
    {66000, kPrinterDriverFolder},
    {66001, "C:\\Windows\\System32\\spool\\prtprocs\\x64"},
    {66002, "C:\\Windows\\System32"},
    {66003, "C:\\Windows\\System32\\spool\\drivers\\color"},
};

}  // namespace

std::optional<std::string> DiridFolder(std::string_view dirid) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(dirid.data(), dirid.data() + dirid.size(), number);
  // Empty text, a leading sign or space, trailing characters such as "10x", and values too large
  // for unsigned all give nothing.
  if (dirid.empty() || error != std::errc() || end != dirid.data() + dirid.size()) return std::nullopt;
  // A number parsed but absent from the table also gives nothing.
  for (const Dirid& known : kDirids) {
    if (known.number == number) return std::string(known.folder);
  }
  return std::nullopt;
}

}  // namespace kelo::platform
