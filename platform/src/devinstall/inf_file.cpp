/*
 * Turns INF bytes into merged, keyed sections in stages. InfFileLoad reads at most kMaxInfBytes
 * bytes and hands them to InfFileParse, which decodes them to UTF-8. Split then cuts the text into
 * lines, drops comments, joins continued lines and groups the lines under their headers, and
 * LineParse turns each line into a key and fields. [Strings] is parsed first, without
 * substitution, into a lower-cased map that every other section's %strkey% is then taken from.
 * Each failure fills an InfProblem with a SetupAPI error and a message naming the file and line;
 * InfProblemReport passes one on as debugger output and the last error.
 */
#include "devinstall/inf_file.h"

#include <fstream>
#include <iterator>
#include <map>

#include "text/utf.h"
#include "win32/debug.h"
#include "win32/setupapi.h"

namespace kelo::platform {
namespace {

// 1 << 20 is 1,048,576 bytes; InfFileLoad asks for one byte more so that a longer file shows
// itself by filling the whole buffer.
constexpr size_t kMaxInfBytes = 1 << 20;
// Split refuses a longer name, counted after trimming, with ERROR_SECTION_NAME_TOO_LONG.
constexpr size_t kMaxSectionName = 255;  // the longest section name SetupAPI takes

struct RawLine {
  int number;
  std::string text;  // comment and continuation marks removed
};

// Headers that repeat still give separate RawSections here; InfFileParse merges them.
struct RawSection {
  std::string name;
  std::vector<RawLine> lines;
};

// Only 'A' to 'Z' change ('A' is 65, 'a' is 97). Bytes of multibyte UTF-8 are 0x80 or more and
// pass unchanged, so names compare byte for byte outside ASCII.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Only spaces and tabs count as blanks. Split drops a trailing '\r' itself before this runs.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The text as UTF-8: UTF-8 (its mark dropped) or UTF-16LE after its mark.
std::optional<std::string> Decode(std::string_view bytes) {
  // Bytes FF FE mark UTF-16LE; the mark is skipped and each following pair is read low byte first,
  // so 41 00 gives u'A'.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // An odd total leaves half a code unit, and the loop would read bytes[i + 1] past the end.
    // This is the only input Decode refuses.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string wide;
    for (size_t i = 2; i < bytes.size(); i += 2) {
      wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return Utf8FromUtf16(wide);
  }
  // Other text is taken as UTF-8 without any check; only the EF BB BF mark is removed.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return std::string(bytes);
}

// The physical line without its comment; whether it ends inside a quoted string.
bool StripComment(std::string_view line, std::string* kept) {
  // Every '"' flips the state, so a ';' inside quotes is kept and a doubled "" flips twice. The
  // quote marks stay in the kept text for LineParse.
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) break;
    *kept += c;
  }
  return quoted;
}

// Sections of logical lines: comments gone, continued lines joined.
bool Split(const std::string& text, const std::string& fileName, std::vector<RawSection>* sections, InfProblem* problem) {
  // Every Split failure reports the file name, the line number and the SetupAPI error of its kind.
  auto fail = [&](int line, DWORD error, const std::string& what) {
    *problem = {error, fileName + " line " + std::to_string(line) + ": " + what};
    return false;
  };
  std::vector<std::string> physical;
  // Using <= gives text ending in '\n' a last empty line and empty text one empty line; "a\nb"
  // gives "a" and "b".
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    physical.push_back(std::move(line));
    start = end + 1;
  }
  for (size_t i = 0; i < physical.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::string logical;
    for (;;) {
      std::string part;
      if (physical[i].find('\0') != std::string::npos) return fail(number, ERROR_GENERAL_SYNTAX, "a NUL character");
      // An unclosed quote is refused on its own physical line, so a quoted string can never run on
      // to the next line.
      if (StripComment(physical[i], &part)) return fail(static_cast<int>(i) + 1, ERROR_GENERAL_SYNTAX, "a quoted string is not closed");
      std::string_view trimmed = Trim(part);
      // The backslash is tested after the comment is cut, so "x ; note \" does not continue. On
      // the file's last line it stays as text. "CopyFiles=a,\" followed by "b" becomes
      // "CopyFiles=a, b".
      if (trimmed.ends_with('\\') && i + 1 < physical.size()) {
        trimmed.remove_suffix(1);
        logical += std::string(trimmed) + " ";
        ++i;
        continue;
      }
      logical += trimmed;
      break;
    }
    const std::string_view line = Trim(logical);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') return fail(number, ERROR_BAD_SECTION_NAME_LINE, "a section name without its ']'");
      const std::string name(Trim(line.substr(1, line.size() - 2)));
      if (name.empty() || name.find_first_of("[]") != std::string::npos) {
        return fail(number, ERROR_BAD_SECTION_NAME_LINE, "a section name line '" + std::string(line) + "'");
      }
      // A repeated name still opens a new RawSection; lines before any header are refused below.
      if (name.size() > kMaxSectionName) return fail(number, ERROR_SECTION_NAME_TOO_LONG, "a section name over 255 characters");
      sections->push_back({name, {}});
      continue;
    }
    if (sections->empty()) return fail(number, ERROR_EXPECTED_SECTION_NAME, "a line before the first section");
    sections->back().lines.push_back({number, std::string(line)});
  }
  return true;
}

using Strings = std::map<std::string, std::string>;  // keys in lower case

// One line's key and fields; %strkey% replaced from `strings` unless it is null.
bool LineParse(const RawLine& raw, const Strings* strings, const std::string& fileName, InfLine* line, InfProblem* problem) {
  // Every LineParse failure is ERROR_GENERAL_SYNTAX with the number of the line's first physical
  // line.
  auto fail = [&](const std::string& what) {
    *problem = {ERROR_GENERAL_SYNTAX, fileName + " line " + std::to_string(raw.number) + ": " + what};
    return false;
  };
  line->number = raw.number;
  // parts starts with one empty field. quotedParts records which fields held quotes, so that ""
  // counts as a value that is there but empty.
  std::vector<std::string> parts(1);
  std::vector<bool> quotedParts(1, false);
  bool quoted = false;
  bool keyDone = false;
  std::string pendingSpace;  // blanks kept only between words of a field
  const std::string& text = raw.text;
  // Held blanks go in only when the field already has text or quotes, so leading and trailing
  // blanks vanish: " a  b ,c" gives "a  b" and "c".
  auto append = [&](std::string_view piece) {
    if (!parts.back().empty() || quotedParts.back()) parts.back() += pendingSpace;
    pendingSpace.clear();
    parts.back() += piece;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        append("\"");
        ++i;
        continue;
      }
      if (!quoted) {
        // Opening a quote flushes held blanks first, so 'a "b"' gives "a b"; an empty quoted field
        // is still marked as present.
        append("");
        quotedParts.back() = true;
      }
      quoted = !quoted;
      continue;
    }
    // '%' is read both inside and outside quotes, but only when a map is given; the [Strings] pass
    // keeps percent signs as plain text.
    if (c == '%' && strings) {
      const size_t end = text.find('%', i + 1);
      if (end == std::string::npos) return fail("a '%' without its closing '%'");
      if (end == i + 1) {
        append("%");
      } else {
        std::string key = text.substr(i + 1, end - i - 1);
        for (char& k : key) k = AsciiLower(k);
        const auto found = strings->find(key);
        // The key is looked up in lower case and reported as written. The value is appended whole
        // and not scanned again, so a comma or '%' in it never splits the field.
        if (found == strings->end()) return fail("no string %" + text.substr(i + 1, end - i - 1) + "% in [Strings]");
        append(found->second);
      }
      i = end;
      continue;
    }
    if (quoted) {
      append(std::string_view(&text[i], 1));
      continue;
    }
    if (c == ' ' || c == '\t') {
      pendingSpace += c;
      continue;
    }
    // Only the first unquoted '=' ends the key; a later one is field text, so "a = b=c" gives the
    // key a and the field "b=c".
    if (c == '=' && !keyDone) {
      if (parts.size() != 1) return fail("a key with a ','");
      line->key = parts[0];
      parts = {std::string()};
      quotedParts = {false};
      pendingSpace.clear();
      keyDone = true;
      continue;
    }
    if (c == ',') {
      parts.emplace_back();
      quotedParts.push_back(false);
      pendingSpace.clear();
      continue;
    }
    append(std::string_view(&text[i], 1));
  }
  if (line->key && line->key->empty()) return fail("an empty key");
  // "key =" has no fields; a lone value is one field.
  if (parts.size() == 1 && parts[0].empty() && !quotedParts[0]) parts.clear();
  // 'key = ""' keeps one empty field because it was quoted; "a," gives two fields, the second one
  // empty.
  line->fields = std::move(parts);
  return true;
}

}  // namespace

bool InfNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Returns the first match. After InfFileParse each name is there only once, because repeats are
// merged.
const InfSection* InfFile::Find(std::string_view name) const {
  for (const auto& section : sections) {
    if (InfNamesEqual(section.name, name)) return &section;
  }
  return nullptr;
}

// A line of 0 or less leaves out " line N", for problems of the whole file: "x.inf: no [Version]
// section".
InfProblem InfLineProblem(const InfFile& inf, int line, DWORD error, const std::string& text) {
  return {error, inf.fileName + (line > 0 ? " line " + std::to_string(line) : std::string()) + ": " + text};
}

// fileName is set before anything can fail, so each message names the file. A failure in the
// second pass leaves *inf with the lines parsed up to the bad one.
bool InfFileParse(std::string_view bytes, std::string fileName, InfFile* inf, InfProblem* problem) {
  inf->fileName = std::move(fileName);
  inf->sections.clear();
  const auto text = Decode(bytes);
  if (!text) {
    *problem = {ERROR_GENERAL_SYNTAX, inf->fileName + ": UTF-16 text of an odd length"};
    return false;
  }
  std::vector<RawSection> raw;
  if (!Split(*text, inf->fileName, &raw, problem)) return false;

  // [Strings] first: its values are the texts of %strkey%, never substituted themselves.
  Strings strings;
  // Every [Strings] section counts; a key given twice keeps its last value.
  for (const auto& section : raw) {
    if (!InfNamesEqual(section.name, "Strings")) continue;
    for (const auto& rawLine : section.lines) {
      InfLine line;
      if (!LineParse(rawLine, nullptr, inf->fileName, &line, problem)) return false;
      // "a = x, y" is refused here, while 'a = "x, y"' is one field.
      if (!line.key || line.fields.size() != 1) {
        *problem = InfLineProblem(*inf, rawLine.number, ERROR_GENERAL_SYNTAX, "a [Strings] line is not 'key = text'");
        return false;
      }
      std::string key = *line.key;
      for (char& k : key) k = AsciiLower(k);
      strings[key] = line.fields[0];
    }
  }
  for (const auto& section : raw) {
    InfSection* joined = nullptr;
    for (auto& known : inf->sections) {
      if (InfNamesEqual(known.name, section.name)) joined = &known;
    }
    // The pointer is used only within this pass of the loop, before a later emplace_back can move
    // the vector's elements.
    if (!joined) joined = &inf->sections.emplace_back(InfSection{section.name, {}});
    // [Strings] is parsed again, still without substitution, so its lines also show up in inf.
    const bool isStrings = InfNamesEqual(section.name, "Strings");
    for (const auto& rawLine : section.lines) {
      InfLine line;
      if (!LineParse(rawLine, isStrings ? nullptr : &strings, inf->fileName, &line, problem)) return false;
      joined->lines.push_back(std::move(line));
    }
  }
  return true;
}

bool InfFileLoad(const std::string& hostPath, InfFile* inf, InfProblem* problem) {
  const size_t slash = hostPath.rfind('/');
  // Only the part after the last '/' names the file in messages.
  const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  std::ifstream file(hostPath, std::ios::binary);
  if (!file) {
    *problem = {ERROR_FILE_NOT_FOUND, name + ": no such file"};
    return false;
  }
  std::string bytes;
  // A single read into max + 1 bytes; gcount trims the buffer to what was really read.
  bytes.resize(kMaxInfBytes + 1);
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(file.gcount()));
  if (bytes.size() > kMaxInfBytes) {
    *problem = {ERROR_GENERAL_SYNTAX, name + ": larger than 1 MiB"};
    return false;
  }
  return InfFileParse(bytes, name, inf, problem);
}

// Writes "devinstall: TEXT" to the debugger and sets the problem's error as the last error.
// Returning FALSE lets a BOOL function end with return InfProblemReport(problem).
BOOL InfProblemReport(const InfProblem& problem) {
  OutputDebugStringA(("devinstall: " + problem.text + "\n").c_str());
  SetLastError(problem.error);
  return FALSE;
}

}  // namespace kelo::platform
