// The head of an HTTP/1.1 message as SSDP and a device description server read it: a start
// line, header lines and an empty line, every line ended by CR LF (a bare LF is taken too).
//
// Reaction to a head that breaks these rules: HttpHeadParse gives nothing, and the caller
// ignores the datagram or answers 400. That covers a missing empty line, a header line
// without a colon or with an empty name, a start line or header with a NUL or other control
// byte, and more than kHttpHeadMaxFields header lines (a header flood). Text after the
// empty line is not looked at.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelo::sim {

inline constexpr std::size_t kHttpHeadMaxFields = 64;

struct HttpHead {
  std::string startLine;
  std::vector<std::pair<std::string, std::string>> fields;  // name as written, value trimmed
};

// Where the head in `text` ends (just past its empty line), or npos while it has not ended.
std::size_t HttpHeadEnd(std::string_view text);
std::optional<HttpHead> HttpHeadParse(std::string_view text);
// Whether two header names are the same in any letter case.
bool HttpNamesEqual(std::string_view a, std::string_view b);
// The value of the first header named `name` in any letter case; empty when there is none.
std::string_view HttpHeadValue(const HttpHead& head, std::string_view name);

struct HttpRequestLine {
  std::string method;
  std::string target;
  std::string version;
};

// "METHOD TARGET HTTP/1.x" with single blanks; nothing for any other start line.
std::optional<HttpRequestLine> HttpRequestLineParse(std::string_view startLine);

}  // namespace kelo::sim
