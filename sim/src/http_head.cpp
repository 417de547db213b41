/*
 * Parses HTTP request heads as plain text. HttpHeadEnd finds where the head ends. HttpHeadParse
 * splits the head into the start line and a bounded list of name-value fields, and
 * HttpRequestLineParse splits the start line into method, target and version. Lines may end in LF
 * or CRLF, and control bytes in any line make the head invalid. HttpHeadValue looks a field up by
 * name, ignoring ASCII letter case.
 */
#include "kelosim/http_head.h"

#include <algorithm>

namespace kelo::sim {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Bytes below 0x20 other than a tab, and DEL, are never part of a well-formed line.
bool HasControlByte(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
  });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The next line of `text` from `*position` without its end; nothing when no LF follows.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t* position) {
  // Searches from *position, so repeated calls walk the text line by line.
  const std::size_t end = text.find('\n', *position);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(*position, end - *position);
  // Only one carriage return directly before the LF is dropped.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  *position = end + 1;
  return line;
}

}  // namespace

std::size_t HttpHeadEnd(std::string_view text) {
  std::size_t position = 0;
  while (std::optional<std::string_view> line = NextLine(text, &position)) {
    // Returns the offset just past the empty line. For example, "GET / HTTP/1.1\r\n\r\n" gives 18.
    if (line->empty()) return position;
  }
  return std::string_view::npos;
}

std::optional<HttpHead> HttpHeadParse(std::string_view text) {
  std::size_t position = 0;
  std::optional<std::string_view> start = NextLine(text, &position);
  // An empty start line is refused, not skipped.
  if (!start || start->empty() || HasControlByte(*start)) return std::nullopt;
  HttpHead head{std::string(*start), {}};
  while (std::optional<std::string_view> line = NextLine(text, &position)) {
    if (line->empty()) return head;
    // One field past kHttpHeadMaxFields makes the whole head invalid rather than cutting it short.
    if (head.fields.size() == kHttpHeadMaxFields || HasControlByte(*line)) return std::nullopt;
    const std::size_t colon = line->find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Blanks around the name and the value are trimmed, so "Host :  x " gives name Host and value
    // x.
    const std::string_view name = Trimmed(line->substr(0, colon));
    if (name.empty()) return std::nullopt;
    head.fields.emplace_back(std::string(name), std::string(Trimmed(line->substr(colon + 1))));
  }
  // Text without an empty line has no end of head and is refused.
  return std::nullopt;
}

bool HttpNamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Only ASCII letters are folded. Every other byte must match exactly.
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view HttpHeadValue(const HttpHead& head, std::string_view name) {
  for (const auto& [fieldName, value] : head.fields) {
    if (HttpNamesEqual(fieldName, name)) return value;
  }
  // An absent field and an empty value both give an empty view.
  return {};
}

std::optional<HttpRequestLine> HttpRequestLineParse(std::string_view startLine) {
  const std::size_t first = startLine.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = startLine.find(' ', first + 1);
  // Exactly two blanks are allowed. In "GET  / HTTP/1.1" a third blank is found, so the line is
  // refused.
  if (second == std::string_view::npos || startLine.find(' ', second + 1) != std::string_view::npos) return std::nullopt;
  HttpRequestLine request{std::string(startLine.substr(0, first)), std::string(startLine.substr(first + 1, second - first - 1)),
                          std::string(startLine.substr(second + 1))};
  if (request.method.empty() || request.target.empty()) return std::nullopt;
  // Only these two version strings are accepted, compared exactly.
  if (request.version != "HTTP/1.0" && request.version != "HTTP/1.1") return std::nullopt;
  return request;
}

}  // namespace kelo::sim
