// Build tool: turns the text source of the model data into the driver's binary data file.
//   model_data_gen SOURCE OUTPUT
// The file is a 256-byte header (signature "Plot") followed by the form table; every integer
// little-endian. A mistake in the source stops the build with its line number.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These sizes match MODEL_HEADER_SIZE, MODEL_FORM_SIZE and the 32-byte ModelForm name of the
// record layout that the loader reads.
constexpr size_t kHeaderSize = 256;
constexpr size_t kFormSize = 56;
constexpr size_t kNameSize = 32;

// Lengths are in micrometres, and the margins run left, top, right, bottom, which is the order
// Bytes writes them into the form table.
struct Form {
  std::string name;
  int32_t width = 0;
  int32_t length = 0;
  int32_t margins[4] = {};
};

// One source line cut into words; a quoted word keeps its blanks.
struct Line {
  int number = 0;
  std::vector<std::string> words;
};

// Every check throws this with the source line it concerns; main prints it as "SOURCE:line:
// message" and then writes nothing to OUTPUT.
class SourceError {
 public:
  SourceError(int line, std::string message) : line_(line), message_(std::move(message)) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

// Splits each line at blanks, tabs and carriage returns. A '#' outside quotes ends the line, while
// a quoted name runs to the next '"' and may hold blanks or '#'. Lines left with no words are
// dropped, but the rest keep their real numbers for error messages. Example: `form "A4 sheet"
// 210mm 297mm 5mm 5mm 5mm 5mm # note` gives eight words.
std::vector<Line> LinesRead(std::istream& in) {
  std::vector<Line> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    Line line{number, {}};
    size_t at = 0;
    while (at < text.size()) {
      const char c = text[at];
      if (c == '#') break;
      if (c == ' ' || c == '\t' || c == '\r') {
        ++at;
      } else if (c == '"') {
        const size_t end = text.find('"', at + 1);
        if (end == std::string::npos) throw SourceError(number, "unterminated quoted name");
        line.words.push_back(text.substr(at + 1, end - at - 1));
        at = end + 1;
      } else {
        // A bare word also stops at '#', so "10mm#x" yields "10mm".
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '#' && text[end] != '\r') ++end;
        line.words.push_back(text.substr(at, end - at));
        at = end;
      }
    }
    if (!line.words.empty()) lines.push_back(line);
  }
  return lines;
}

// A decimal number times `scale`, which must come out whole: "105.918" at 1000 is 105918.
int64_t DecimalScaled(const Line& line, const std::string& text, int64_t scale, bool allowNegative) {
  // digits collects every digit with the point dropped, and divisor grows by ten for each digit
  // after the point; the result is digits * scale / divisor and is refused unless that division is
  // exact. Example: "0.001in" gives digits 1, divisor 1000 and scaled 25400, which leaves 400 and
  // fails, while "0.005in" gives 127.
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) {
    if (!allowNegative) throw SourceError(line.number, "negative value: " + text);
    ++at;
  }
  int64_t digits = 0;
  int64_t divisor = 1;
  bool point = false;
  bool any = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      // The limits are tested before the next digit goes in, so digits stays below about 10^13 and
      // divisor at most 10^7; times the largest scale used here, 25400, the product stays well
      // inside int64.
      if (digits > 100000000000LL || divisor > 1000000) throw SourceError(line.number, "too many digits: " + text);
      digits = digits * 10 + (c - '0');
      if (point) divisor *= 10;
      any = true;
    } else {
      throw SourceError(line.number, "not a number: " + text);
    }
  }
  // An empty text, a lone "-" or a lone "." holds no digit and is refused here.
  if (!any) throw SourceError(line.number, "not a number: " + text);
  const int64_t scaled = digits * scale;
  if (scaled % divisor != 0) throw SourceError(line.number, "more decimal places than the unit allows: " + text);
  return negative ? -scaled / divisor : scaled / divisor;
}

// Both bounds are inclusive.
int64_t Checked(const Line& line, int64_t value, int64_t low, int64_t high) {
  if (value < low || value > high) {
    throw SourceError(line.number, "value " + std::to_string(value) + " outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return value;
}

// A length in micrometres: bare micrometres, or with the unit "mm" or "in".
int32_t Length(const Line& line, const std::string& text) {
  // A unit counts only when something precedes it, so "mm" on its own is parsed as a number and
  // refused. A bare number is micrometres, and "1in" is 25400.
  auto ends = [&](const char* unit) { return text.size() > 2 && text.compare(text.size() - 2, 2, unit) == 0; };
  int64_t micrometres;
  if (ends("mm")) {
    micrometres = DecimalScaled(line, text.substr(0, text.size() - 2), 1000, false);
  } else if (ends("in")) {
    micrometres = DecimalScaled(line, text.substr(0, text.size() - 2), 25400, false);
  } else {
    micrometres = DecimalScaled(line, text, 1, false);
  }
  // Checked keeps the value within 0..INT32_MAX, so the cast cannot change it.
  return static_cast<int32_t>(Checked(line, micrometres, 0, INT32_MAX));
}

// With scale 1, "5.0" is accepted as 5 but "5.5" is refused.
int64_t Integer(const Line& line, const std::string& text, int64_t high) {
  return Checked(line, DecimalScaled(line, text, 1, false), 0, high);
}

// A colour value in ten-thousandths: "0.6400" is 6400.
int32_t Deci4(const Line& line, const std::string& text) {
  // Negative values are allowed here; Put32 stores them as their 32-bit two's-complement bits.
  return static_cast<int32_t>(Checked(line, DecimalScaled(line, text, 10000, true), INT32_MIN, INT32_MAX));
}

// An 8-bit name the driver shows as it is: printable ASCII, room for its terminator.
std::string Name(const Line& line, const std::string& text) {
  // A length of 32 or more is refused, so the 32-byte field always keeps at least one zero byte
  // after the name.
  if (text.empty() || text.size() >= kNameSize) throw SourceError(line.number, "a name has 1 to 31 characters: " + text);
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) throw SourceError(line.number, "a name is printable ASCII: " + text);
  }
  return text;
}

// words[0] is the setting's key, hence count + 1.
void WordsExpect(const Line& line, size_t count) {
  if (line.words.size() != count + 1) {
    throw SourceError(line.number, "\"" + line.words[0] + "\" takes " + std::to_string(count) + " value(s)");
  }
}

// These bits are ORed into the flags word at header offset 68; their values equal the MODEL_FLAG_
// constants of the record.
const std::map<std::string, uint32_t> kFlags = {
    {"raster", 0x0001},       {"colour", 0x0002},     {"beziers", 0x0004},   {"quality-low", 0x0008},
    {"winding-fill", 0x0040}, {"roll-paper", 0x0080}, {"tray-size", 0x0100},
};

// COLORINFO order: red, green, blue, cyan, magenta, yellow, alignment white (x, y, Y each).
const std::map<std::string, int> kColours = {
    {"red", 0}, {"green", 1}, {"blue", 2}, {"cyan", 3}, {"magenta", 4}, {"yellow", 5}, {"alignment-white", 6},
};

// main feeds every line to LineTake, then calls Complete to check that nothing is missing, and
// only then calls Bytes to lay out the file.
class DataFile {
 public:
  void LineTake(const Line& line) {
    const std::string& key = line.words[0];
    if (key == "form") {
      FormTake(line);
      return;
    }
    // The duplicate check keys on the setting name, and for colour on the name plus the colour, so
    // each of the seven colours may be given once. It runs before any value is parsed.
    std::string slot = key;
    if (key == "colour") {
      if (line.words.size() < 2 || kColours.count(line.words[1]) == 0)
        throw SourceError(line.number, "colour of red, green, blue, cyan, magenta, yellow or alignment-white");
      slot += " " + line.words[1];
    }
    // emplace returns false when the slot is already present.
    if (!seen_.emplace(slot, line.number).second) throw SourceError(line.number, "\"" + slot + "\" given twice");
    if (key == "device-name") {
      WordsExpect(line, 1);
      deviceName_ = Name(line, line.words[1]);
    } else if (key == "flags") {
      for (size_t i = 1; i < line.words.size(); ++i) {
        auto flag = kFlags.find(line.words[i]);
        if (flag == kFlags.end()) throw SourceError(line.number, "unknown flag: " + line.words[i]);
        flags_ |= flag->second;
      }
    } else if (key == "max-width" || key == "max-length") {
      WordsExpect(line, 1);
      (key == "max-width" ? maxWidth_ : maxLength_) = Length(line, line.words[1]);
    } else if (key == "device-margins") {
      WordsExpect(line, 4);
      // Written at offsets 52..64 in the order given, matching the record's marginLeft through
      // marginBottom.
      for (int i = 0; i < 4; ++i) margins_[i] = Length(line, line.words[1 + i]);
    } else if (key == "tray-size") {
      WordsExpect(line, 2);
      trayWidth_ = Length(line, line.words[1]);
      trayLength_ = Length(line, line.words[2]);
    } else if (key == "plot-resolution") {
      WordsExpect(line, 1);
      plotResolution_ = static_cast<int32_t>(Integer(line, line.words[1], INT32_MAX));
    } else if (auto word = kWordFields.find(key); word != kWordFields.end()) {
      WordsExpect(line, 1);
      words_[word->second] = static_cast<uint16_t>(Integer(line, line.words[1], UINT16_MAX));
    } else if (key == "dev-pels-dpi" || key == "ht-pattern-size") {
      WordsExpect(line, 1);
      (key == "dev-pels-dpi" ? devPelsDpi_ : htPatternSize_) = static_cast<uint32_t>(Integer(line, line.words[1], UINT32_MAX));
    } else if (key == "colour") {
      if (line.words.size() != 5) throw SourceError(line.number, "colour takes a name and x, y, Y");
      // Each colour fills three consecutive slots for x, y and Y, so magenta, index 4, fills
      // colourInfo_[12..14]. The seven colours use 0..20, gamma 21..23 and dyes 24..29, which
      // makes 30 in all.
      const int at = kColours.at(line.words[1]) * 3;
      for (int i = 0; i < 3; ++i) colourInfo_[at + i] = Deci4(line, line.words[2 + i]);
    } else if (key == "gamma") {
      WordsExpect(line, 3);
      for (int i = 0; i < 3; ++i) colourInfo_[21 + i] = Deci4(line, line.words[1 + i]);
    } else if (key == "dyes") {
      WordsExpect(line, 6);
      for (int i = 0; i < 6; ++i) colourInfo_[24 + i] = Deci4(line, line.words[1 + i]);
    } else {
      throw SourceError(line.number, "unknown setting: " + key);
    }
  }

  // Every setting must be given; the data file needs two forms, the second being the default paper.
  void Complete(int lastLine) const {
    // Missing settings are reported at the last source line, since no line holds them.
    for (const char* key : {"device-name", "flags", "max-width", "max-length", "device-margins", "tray-size", "plot-resolution",
                            "raster-resolution", "device-level", "max-scale", "pen-count", "max-copies", "point-limit", "max-quality",
                            "dev-pels-dpi", "ht-pattern-size", "gamma", "dyes"}) {
      if (seen_.count(key) == 0) throw SourceError(lastLine, std::string("missing setting: ") + key);
    }
    for (const auto& colour : kColours) {
      if (seen_.count("colour " + colour.first) == 0) throw SourceError(lastLine, "missing setting: colour " + colour.first);
    }
    if (forms_.size() < 2) throw SourceError(lastLine, "at least two forms are needed; the second is the default paper");
  }

  std::string Bytes() const {
    // The buffer starts all zero, so the reserved word at 4, the name terminators and the
    // init-string and pen descriptors at 232 and 248 stay zero. Example: three forms give 256 +
    // 168 = 424 bytes, with extra = 168.
    std::string out(kHeaderSize + forms_.size() * kFormSize, '\0');
    const size_t extra = out.size() - kHeaderSize;
    out.replace(0, 4, "Plot");
    // The header size goes at 8 and the variable part's size at 10, where the record keeps
    // headerSize and extraSize.
    Put16(out, 8, kHeaderSize);
    Put16(out, 10, static_cast<uint16_t>(extra));
    out.replace(12, deviceName_.size(), deviceName_);
    Put32(out, 44, maxWidth_);
    Put32(out, 48, maxLength_);
    for (int i = 0; i < 4; ++i) Put32(out, 52 + 4 * i, margins_[i]);
    Put32(out, 68, flags_);
    Put32(out, 72, plotResolution_);
    // One plot resolution serves both X (72) and Y (76), and likewise the raster resolution at 80
    // and 82.
    Put32(out, 76, plotResolution_);
    Put16(out, 80, words_[kRasterResolution]);
    Put16(out, 82, words_[kRasterResolution]);
    // Writes device-level through max-quality as six words at 84..94, in WordField order.
    for (int i = kDeviceLevel; i < kWordCount; ++i) Put16(out, 84 + 2 * (i - kDeviceLevel), words_[i]);
    Put32(out, 96, trayWidth_);
    Put32(out, 100, trayLength_);
    for (int i = 0; i < 30; ++i) Put32(out, 104 + 4 * i, colourInfo_[i]);
    Put32(out, 224, devPelsDpi_);
    Put32(out, 228, htPatternSize_);
    // The form descriptor at 240 holds the count, the entry size and the file position 256,
    // because the table begins right after the header.
    Put16(out, 240, static_cast<uint16_t>(forms_.size()));
    Put16(out, 242, kFormSize);
    Put32(out, 244, kHeaderSize);
    for (size_t i = 0; i < forms_.size(); ++i) {
      const size_t at = kHeaderSize + i * kFormSize;
      // A name has at most 31 bytes, so the field's last byte stays zero; the six lengths follow
      // at offsets 32..52, as in ModelForm.
      out.replace(at, forms_[i].name.size(), forms_[i].name);
      Put32(out, at + 32, forms_[i].width);
      Put32(out, at + 36, forms_[i].length);
      for (int m = 0; m < 4; ++m) Put32(out, at + 40 + 4 * m, forms_[i].margins[m]);
    }
    return out;
  }

 private:
  // Bytes writes the entries from kDeviceLevel onward by position, so this order fixes the header
  // layout.
  enum WordField { kRasterResolution, kDeviceLevel, kMaxScale, kPenCount, kMaxCopies, kPointLimit, kMaxQuality, kWordCount };
  // clang-format off
  inline static const std::map<std::string, WordField> kWordFields = {
      {"raster-resolution", kRasterResolution}, {"device-level", kDeviceLevel}, {"max-scale", kMaxScale},
      {"pen-count", kPenCount}, {"max-copies", kMaxCopies}, {"point-limit", kPointLimit}, {"max-quality", kMaxQuality},
  };
  // clang-format on

  static void Put16(std::string& out, size_t at, uint32_t value) {
    // Only the low 16 bits are kept.
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  static void Put32(std::string& out, size_t at, int64_t value) {
    // The conversion to uint32 is modular, so a negative colour value is written as its
    // two's-complement bits.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  }

  void FormTake(const Line& line) {
    WordsExpect(line, 7);
    Form form;
    form.name = Name(line, line.words[1]);
    form.width = Length(line, line.words[2]);
    form.length = Length(line, line.words[3]);
    for (int i = 0; i < 4; ++i) form.margins[i] = Length(line, line.words[4 + i]);
    // Names are compared exactly, so case matters.
    for (const Form& other : forms_) {
      if (other.name == form.name) throw SourceError(line.number, "form given twice: " + form.name);
    }
    // The variable part's size and the table's count are 16-bit.
    if ((forms_.size() + 1) * kFormSize > UINT16_MAX) throw SourceError(line.number, "too many forms");
    // At 56 bytes a form, 1170 forms (65520 bytes) fit; a 1171st would need 65576 bytes and is
    // refused.
    forms_.push_back(form);
  }

  // Maps each setting slot given so far to the line that gave it.
  std::map<std::string, int> seen_;
  std::string deviceName_;
  uint32_t flags_ = 0;
  int32_t maxWidth_ = 0;
  int32_t maxLength_ = 0;
  int32_t margins_[4] = {};
  int32_t trayWidth_ = 0;
  int32_t trayLength_ = 0;
  int32_t plotResolution_ = 0;
  uint16_t words_[kWordCount] = {};
  int32_t colourInfo_[30] = {};
  uint32_t devPelsDpi_ = 0;
  uint32_t htPatternSize_ = 0;
  std::vector<Form> forms_;
};

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage; 1 means an unreadable source, a source error or a failed write.
  if (argc != 3) {
    std::cerr << "usage: model_data_gen SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::string bytes;
  try {
    DataFile data;
    int lastLine = 0;
    for (const Line& line : LinesRead(in)) {
      data.LineTake(line);
      lastLine = line.number;
    }
    data.Complete(lastLine);
    // OUTPUT is opened only after every check has passed, so a faulty source leaves any existing
    // output file as it was.
    bytes = data.Bytes();
  } catch (const SourceError& error) {
    std::cerr << argv[1] << ":" << error.line() << ": " << error.message() << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // close flushes, so a failed open, write or close all leave the stream failed, and the partial
  // file is then removed.
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
