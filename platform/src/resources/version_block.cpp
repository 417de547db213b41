/*
 * Walks a version resource held in memory. NodeRead decodes one node's header, key, value and
 * child area, ChildFind scans sibling nodes for a key, and VersionBlockQuery reads the root and
 * then descends one path segment at a time. Every length read from the bytes is checked or clipped
 * against the span it came from, so a damaged tree gives nothing rather than a read past the
 * block.
 */
#include "resources/version_block.h"

#include <cstring>

#include "text/utf.h"

namespace kelo::platform {
namespace {

// Rounds up to the next multiple of 4: 38 becomes 40, and 40 stays 40.
size_t AlignDword(size_t offset) { return (offset + 3) & ~size_t{3}; }

struct Node {
  std::u16string key;
  bool text = false;
  std::span<const BYTE> value;
  std::span<const BYTE> children;  // the rest of the node after its value
};

WORD WordAt(std::span<const BYTE> bytes, size_t at) {
  WORD value;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// The node that starts bytes; its length is clipped to bytes, never trusted beyond them.
std::optional<Node> NodeRead(std::span<const BYTE> bytes, size_t& length) {
  if (bytes.size() < 6) return std::nullopt;
  length = WordAt(bytes, 0);
  if (length < 6 || length > bytes.size()) return std::nullopt;
  const auto node = bytes.first(length);
  const WORD valueLength = WordAt(node, 2);
  Node out;
  out.text = WordAt(node, 4) == 1;
  size_t at = 6;
  for (;;) {
    if (node.size() - at < 2) return std::nullopt;
    const WORD unit = WordAt(node, at);
    at += 2;
    if (unit == 0) break;
    out.key.push_back(static_cast<char16_t>(unit));
  }
  // Example: key "VS_VERSION_INFO" is 15 units plus the terminator, 32 bytes after the 6-byte
  // header, so it ends at 38 and the value starts at 40.
  at = std::min(AlignDword(at), node.size());
  // A text value's length counts UTF-16 units and a binary one's counts bytes, so a text length of
  // 5 means 10 bytes.
  const size_t valueBytes = out.text ? 2 * static_cast<size_t>(valueLength) : valueLength;
  if (node.size() - at < valueBytes) return std::nullopt;
  out.value = node.subspan(at, valueBytes);
  out.children = node.subspan(std::min(AlignDword(at + valueBytes), node.size()));
  return out;
}

std::optional<Node> ChildFind(std::span<const BYTE> children, std::u16string_view key) {
  while (!children.empty()) {
    size_t length = 0;
    auto child = NodeRead(children, length);
    if (!child) return std::nullopt;
    if (Utf16EqualsIgnoringCase(child->key, key)) return child;
    // Siblings follow one another at DWORD-aligned lengths; a child that cannot be read ends the
    // search with nothing instead of being skipped.
    children = children.subspan(std::min(AlignDword(length), children.size()));
  }
  return std::nullopt;
}

}  // namespace

std::optional<VersionValue> VersionBlockQuery(std::span<const BYTE> block, std::u16string_view path) {
  size_t length = 0;
  auto node = NodeRead(block, length);
  if (!node) return std::nullopt;
  size_t at = 0;
  while (at < path.size()) {
    while (at < path.size() && path[at] == u'\\') ++at;
    if (at == path.size()) break;
    // Runs of backslashes are skipped, so "\\A\\B" and "\A\B" name the same node, and "\" alone
    // names the root.
    const size_t end = std::min(path.find(u'\\', at), path.size());
    node = ChildFind(node->children, path.substr(at, end - at));
    if (!node) return std::nullopt;
    at = end;
  }
  if (node->value.empty()) return std::nullopt;
  VersionValue value{node->value.data(), static_cast<UINT>(node->value.size())};
  if (node->text) {
    const auto* units = reinterpret_cast<const char16_t*>(node->value.data());
    const size_t count = node->value.size() / 2;
    size_t characters = 0;
    while (characters < count && units[characters] != 0) ++characters;
    value.length = static_cast<UINT>(characters < count ? characters + 1 : count);
  }
  return value;
}

}  // namespace kelo::platform
