/*
 * Splits a Windows command line by the rules in its header. A Reader walks the UTF-16 text;
 * ProgramName takes argv[0] with the simpler quote rules, and Argument takes each later argument
 * after the blanks between them are skipped. Because Peek returns NUL past the end, Argument can
 * look ahead without its own bounds checks.
 */
#include "process/command_line.h"

namespace kelo::platform {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Walks the command line; a look past its end finds NUL, which ends every part.
class Reader {
 public:
  explicit Reader(std::u16string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  char16_t Peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : u'\0'; }
  void Advance(size_t by = 1) { at_ += by; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) Advance();
  }

 private:
  std::u16string_view text_;
  size_t at_ = 0;
};

std::u16string ProgramName(Reader& reader) {
  std::u16string name;
  bool quoted = false;
  for (; !reader.AtEnd(); reader.Advance()) {
    const char16_t c = reader.Peek();
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      name += c;
    }
  }
  return name;
}

std::u16string Argument(Reader& reader) {
  std::u16string argument;
  bool quoted = false;
  for (;;) {
    size_t backslashes = 0;
    // Counts a run of backslashes. What they mean depends on the character that follows them.
    while (reader.Peek() == u'\\') {
      ++backslashes;
      reader.Advance();
    }
    bool keepCharacter = true;
    if (reader.Peek() == u'"') {
      if (backslashes % 2 == 0) {
        if (quoted && reader.Peek(1) == u'"') {
          reader.Advance();  // "" inside quotes: the second quote is kept as a character
        } else {
          keepCharacter = false;
          quoted = !quoted;
        }
      }
      // For example, three backslashes and a quote give one backslash and a literal quote, while
      // four backslashes and a quote give two backslashes and toggle quoting. Before any other
      // character the count is kept whole.
      backslashes /= 2;
    }
    argument.append(backslashes, u'\\');
    // A run of backslashes at the end, or before a blank outside quotes, is still appended before
    // the argument is returned.
    if (reader.AtEnd() || (!quoted && IsBlank(reader.Peek()))) return argument;
    if (keepCharacter) argument += reader.Peek();
    reader.Advance();
  }
}

}  // namespace

std::vector<std::u16string> CommandLineSplit(std::u16string_view commandLine) {
  Reader reader(commandLine);
  std::vector<std::u16string> argv;
  // Only an empty line gives an empty argv. A line that starts with a blank gives an empty program
  // name.
  if (reader.AtEnd()) return argv;
  argv.push_back(ProgramName(reader));
  for (;;) {
    reader.SkipBlanks();
    if (reader.AtEnd()) return argv;
    argv.push_back(Argument(reader));
  }
}

}  // namespace kelo::platform
