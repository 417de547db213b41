/*
 * Translates Windows paths of the machine into host paths and back. Drive paths are split into
 * components with "." and ".." resolved; drive Z is the host's own tree with case kept, any other
 * drive lives under ROOT/<letter> with its components case-folded. PathMapToWindows reverses this
 * for paths under the root and puts every other host path on Z.
 */
#include "machine/path_map.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "kelo_platform.h"
#include "machine/root.h"
#include "text/utf.h"

namespace kelo::platform {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Splits on either separator and resolves "." and ".." without climbing above the start.
std::vector<std::u16string_view> Components(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  // Runs up to i == size so the last component is handled as if a separator followed it.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    std::u16string_view part = path.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      // ".." at the top is dropped: "C:\..\x" gives just [x].
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

std::string Join(std::string base, const std::vector<std::u16string_view>& parts, bool foldCase) {
  for (auto part : parts) {
    std::u16string component(part);
    if (foldCase) {
      for (auto& unit : component) unit = Utf16FoldCase(unit);
    }
    base += '/';
    base += Utf8FromUtf16(component);
  }
  return base;
}

}  // namespace

std::optional<std::string> PathMapToHost(std::u16string_view path) {
  // Both prefixes are four units long.
  if (path.starts_with(u"\\\\?\\") || path.starts_with(u"\\??\\")) path.remove_prefix(4);
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    const char16_t drive = Utf16FoldCase(path[0]);
    auto parts = Components(path.substr(2));
    if (drive == u'z') {
      std::string host = Join("", parts, false);
      // "Z:" and "Z:\" give no components and so the host root "/".
      return host.empty() ? std::string("/") : host;
    }
    // Example: "C:\temp\..\x" gives ROOT/c/x.
    return Join(RootPath() + '/' + static_cast<char>(drive), parts, true);
  }
  if (!path.empty() && IsSeparator(path[0])) return std::nullopt;  // UNC shares, device namespace, rootless
  std::u16string relative(path);
  // Relative paths keep "." and ".." for the host to resolve; only the separators change.
  for (auto& unit : relative) {
    if (unit == u'\\') unit = u'/';
  }
  return Utf8FromUtf16(relative);
}

std::optional<std::string> PathMapToHost(std::string_view windowsPath) { return PathMapToHost(Utf16FromUtf8(windowsPath)); }

std::u16string PathMapToWindows(std::string_view hostPath) {
  const std::string root = RootPath();
  std::u16string result;
  std::string_view rest = hostPath;
  // Matches ROOT followed by one character, then the end or a '/': with root /r, "/r/c/x" is C:\x,
  // "/r/c" is C:\, "/r/cd" becomes Z:\r\cd.
  if (hostPath.size() >= root.size() + 2 && hostPath.starts_with(root) && hostPath[root.size()] == '/' &&
      (hostPath.size() == root.size() + 2 || hostPath[root.size() + 2] == '/')) {
    // The single character after the root becomes the drive, upper-cased.
    result = std::u16string(1, static_cast<char16_t>(std::toupper(static_cast<unsigned char>(hostPath[root.size() + 1])))) + u":";
    rest = hostPath.substr(root.size() + 2);
  } else {
    result = u"Z:";
  }
  std::u16string tail = Utf16FromUtf8(rest);
  for (auto& unit : tail) {
    if (unit == u'/') unit = u'\\';
  }
  // An empty tail would leave a bare "C:", so the drive's root is given instead.
  if (tail.empty()) tail = u"\\";
  return result + tail;
}

}  // namespace kelo::platform

KELO_IMPORT size_t KeloPlatformMapPath(const char* windowsPath, char* hostPath, size_t hostPathSize) {
  if (!windowsPath || !hostPath || hostPathSize == 0) return 0;
  auto host = kelo::platform::PathMapToHost(std::string_view(windowsPath));
  // Fails when the path has no host place or does not fit with its terminator; the return is the
  // length without the terminator.
  if (!host || host->size() >= hostPathSize) return 0;
  std::memcpy(hostPath, host->c_str(), host->size() + 1);
  return host->size();
}
