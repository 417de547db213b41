// The INF files of driver packages, read as far as printer packages use them: sections,
// "key = value, value" lines, quoted strings ("" for a quote), %strkey% from [Strings] (%%
// for a percent sign), ";" comments and "\" at a line's end to continue it. Text is UTF-8
// (with or without its byte-order mark) or UTF-16LE with its mark. Anything else is refused
// with the SetupAPI error of its kind and a text that names the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/base.h"
#include "win32/errors.h"

namespace kelo::platform {

struct InfLine {
  int number = 0;  // the first physical line, counted from 1
  std::optional<std::string> key;
  std::vector<std::string> fields;
};

struct InfSection {
  std::string name;
  std::vector<InfLine> lines;  // sections of one name are joined, in file order
};

struct InfProblem {
  DWORD error = ERROR_SUCCESS;
  std::string text;
};

class InfFile {
 public:
  // The section of this name (case ignored); null when there is none.
  const InfSection* Find(std::string_view name) const;

  std::string fileName;  // for messages
  std::vector<InfSection> sections;
};

// Reads INF text; false with *problem when it is not well formed.
bool InfFileParse(std::string_view bytes, std::string fileName, InfFile* inf, InfProblem* problem);

// Reads the INF file at a host path (at most 1 MiB); ERROR_FILE_NOT_FOUND when it is not there.
bool InfFileLoad(const std::string& hostPath, InfFile* inf, InfProblem* problem);

// A problem of a line: "NAME line N: TEXT".
InfProblem InfLineProblem(const InfFile& inf, int line, DWORD error, const std::string& text);

// Whether two INF names are equal without regard to ASCII case.
bool InfNamesEqual(std::string_view a, std::string_view b);

// Tells the problem on the debugger output and makes its error the last error; FALSE.
BOOL InfProblemReport(const InfProblem& problem);

}  // namespace kelo::platform
