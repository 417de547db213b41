// `kelo printer caps`: what the printer's interface driver answers to DeviceCapabilities,
// for a person (sizes in millimetres and inches) or, with --json, for a program.
#include <cstdio>
#include <string>
#include <vector>

#include "command_dispatch.h"
#include "options.h"
#include "printer_actions.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// --printer takes a name and --json is a flag.
constexpr KnownOption kCapsOptions[] = {{"printer", true}, {"json", false}};

// Sizes are in tenths of a millimetre, the unit DC_PAPERSIZE answers in.
struct Form {
  unsigned code = 0;
  std::string name;
  long widthTenths = 0;  // 0.1 mm
  long lengthTenths = 0;
};

// The id is 0 when the driver gave fewer ids than names.
struct Named {
  unsigned id = 0;
  std::string name;
};

struct Capabilities {
  std::string printer;
  std::vector<Form> forms;
  std::vector<std::pair<long, long>> resolutions;
  int copies = 0;
  bool colour = false;
  std::vector<Named> mediaTypes;
  std::vector<Named> bins;
  std::vector<std::string> personalities;
};

// One capability's answer; -1 when the driver gives none.
int Ask(const std::u16string& printer, WORD capability, void* output) {
  // With a null output, DeviceCapabilities answers how many entries the capability has. The cast
  // only fits the void pointer to the API's parameter type.
  return DeviceCapabilitiesW(printer.c_str(), nullptr, capability, static_cast<LPWSTR>(output), nullptr);
}

// The names of a capability that answers with cells of `units` characters.
std::vector<std::string> NamesAsk(const std::u16string& printer, WORD capability, size_t units) {
  // Two calls are made: first for the count, then to fill a buffer sized from it.
  const int count = Ask(printer, capability, nullptr);
  if (count <= 0) return {};
  // Each entry is a fixed cell of `units` characters (64 for paper and media type names, 24 for
  // bins, 32 for personalities), plus one extra zero at the end.
  std::vector<WCHAR> cells(static_cast<size_t>(count) * units + 1, 0);
  // Taking the lower of the two answers means a second answer larger than the first never reads
  // past the buffer, and -1 gives no names.
  const int written = std::min(count, Ask(printer, capability, cells.data()));
  std::vector<std::string> names;
  for (int i = 0; i < written; ++i) {
    std::u16string cell(cells.data() + static_cast<size_t>(i) * units, units);
    // A name as long as its cell has no terminator and keeps all `units` characters; any other
    // name is cut at its first zero, so "A4" in a 64-character cell keeps 2.
    cell.resize(cell.find(u'\0') == std::u16string::npos ? units : cell.find(u'\0'));
    names.push_back(Utf8FromWide(cell.c_str()));
  }
  return names;
}

template <typename T>
std::vector<T> ValuesAsk(const std::u16string& printer, WORD capability, size_t perEntry) {
  const int count = Ask(printer, capability, nullptr);
  if (count <= 0) return {};
  // One spare entry of zeros is added beyond the counted ones, and the resize then drops it along
  // with any entries that were not written.
  std::vector<T> values(static_cast<size_t>(count) * perEntry + perEntry, 0);
  const int written = std::min(count, Ask(printer, capability, values.data()));
  // A second answer of -1 becomes 0, which leaves the list empty.
  values.resize(static_cast<size_t>(std::max(written, 0)) * perEntry);
  return values;
}

std::vector<Named> NamedAsk(const std::u16string& printer, WORD namesCap, size_t units, WORD idsCap, bool wordIds) {
  const std::vector<std::string> names = NamesAsk(printer, namesCap, units);
  std::vector<unsigned> ids;
  // DC_BINS answers with WORD ids and DC_MEDIATYPES with DWORD ids, so the caller picks the width.
  if (wordIds) {
    for (WORD id : ValuesAsk<WORD>(printer, idsCap, 1)) ids.push_back(id);
  } else {
    for (DWORD id : ValuesAsk<DWORD>(printer, idsCap, 1)) ids.push_back(id);
  }
  std::vector<Named> named;
  // Names and ids are paired by position: a missing id becomes 0, and ids beyond the names are
  // dropped.
  for (size_t i = 0; i < names.size(); ++i) named.push_back({i < ids.size() ? ids[i] : 0u, names[i]});
  return named;
}

// False with `error` when the driver does not answer at all.
bool CapabilitiesRead(const std::u16string& printer, Capabilities* caps, std::string* error) {
  caps->printer = Utf8FromWide(printer.c_str());
  const int formCount = Ask(printer, DC_PAPERS, nullptr);
  // Only a negative count means the driver did not answer; a driver with no forms still goes on to
  // the other capabilities.
  if (formCount < 0) {
    *error = "the driver of " + caps->printer + " does not answer DeviceCapabilities: " + SpoolErrorText(GetLastError());
    return false;
  }
  const std::vector<std::string> names = NamesAsk(printer, DC_PAPERNAMES, 64);
  const std::vector<WORD> codes = ValuesAsk<WORD>(printer, DC_PAPERS, 1);
  const std::vector<LONG> sizes = ValuesAsk<LONG>(printer, DC_PAPERSIZE, 2);
  // A form is kept only when all three answers reach its index, so the shortest answer sets the
  // list's length: 5 names, 5 codes and 4 sizes (8 LONGs) give 4 forms.
  for (size_t i = 0; i < names.size() && i < codes.size() && 2 * i + 1 < sizes.size(); ++i) {
    caps->forms.push_back({codes[i], names[i], sizes[2 * i], sizes[2 * i + 1]});
  }
  const std::vector<LONG> resolutions = ValuesAsk<LONG>(printer, DC_ENUMRESOLUTIONS, 2);
  // DC_ENUMRESOLUTIONS answers pairs of LONGs, x first and y second.
  for (size_t i = 0; i + 1 < resolutions.size(); i += 2) caps->resolutions.emplace_back(resolutions[i], resolutions[i + 1]);
  caps->copies = Ask(printer, DC_COPIES, nullptr);
  // Only an answer of exactly 1 means colour; 0 and -1 both read as no.
  caps->colour = Ask(printer, DC_COLORDEVICE, nullptr) == 1;
  caps->mediaTypes = NamedAsk(printer, DC_MEDIATYPENAMES, 64, DC_MEDIATYPES, false);
  caps->bins = NamedAsk(printer, DC_BINNAMES, 24, DC_BINS, true);
  caps->personalities = NamesAsk(printer, DC_PERSONALITY, 32);
  return true;
}

// Tenths of a millimetre as millimetres and as inches, one and two decimals.
std::string Millimetres(long tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }
// There are 254 tenths of a millimetre in an inch: 2100 (A4's width) gives 8.2677, printed as
// "8.27".
std::string Inches(long tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(tenths) / 254.0);
  return text;
}

void TextPrint(const Capabilities& caps) {
  std::printf("Printer: %s\nForms (%zu):\n", caps.printer.c_str(), caps.forms.size());
  size_t width = 0;
  // The widest name sets the padding that %-*s gives every name, so the sizes line up in a column.
  for (const Form& form : caps.forms) width = std::max(width, form.name.size());
  for (const Form& form : caps.forms) {
    // The paper code is shown as four hex digits, so code 9 prints as 0x0009.
    std::printf("  0x%04X  %-*s  %s x %s mm  %s x %s in\n", form.code, static_cast<int>(width), form.name.c_str(),
                Millimetres(form.widthTenths).c_str(), Millimetres(form.lengthTenths).c_str(), Inches(form.widthTenths).c_str(),
                Inches(form.lengthTenths).c_str());
  }
  std::string resolutions;
  for (const auto& [x, y] : caps.resolutions)
    resolutions += (resolutions.empty() ? "" : ", ") + std::to_string(x) + " x " + std::to_string(y) + " dpi";
  std::printf("Resolutions: %s\n", resolutions.c_str());
  std::printf("Copies: up to %d\n", caps.copies);
  std::printf("Colour: %s\n", caps.colour ? "yes" : "no");
  auto namedLine = [](const char* title, const std::vector<Named>& list) {
    std::string line;
    // Each entry prints as its name with its id in brackets, and entries are joined by commas.
    for (const Named& each : list) line += (line.empty() ? "" : ", ") + each.name + " (" + std::to_string(each.id) + ")";
    std::printf("%s: %s\n", title, line.c_str());
  };
  namedLine("Media types", caps.mediaTypes);
  namedLine("Bins", caps.bins);
  std::string personalities;
  for (const std::string& each : caps.personalities) personalities += (personalities.empty() ? "" : ", ") + each;
  std::printf("Personality: %s\n", personalities.c_str());
}

std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

void JsonPrint(const Capabilities& caps) {
  // The whole object is built in one string, and every entry but the first is preceded by a comma.
  std::string out = "{\"printer\":" + JsonText(caps.printer) + ",\"forms\":[";
  for (size_t i = 0; i < caps.forms.size(); ++i) {
    const Form& form = caps.forms[i];
    // Millimetres and inches go in as bare JSON numbers such as 210.0 and 8.27.
    out += std::string(i ? "," : "") + "{\"code\":" + std::to_string(form.code) + ",\"name\":" + JsonText(form.name) +
           ",\"width_mm\":" + Millimetres(form.widthTenths) + ",\"length_mm\":" + Millimetres(form.lengthTenths) +
           ",\"width_in\":" + Inches(form.widthTenths) + ",\"length_in\":" + Inches(form.lengthTenths) + "}";
  }
  out += "],\"resolutions\":[";
  for (size_t i = 0; i < caps.resolutions.size(); ++i) {
    out += std::string(i ? "," : "") + "{\"x\":" + std::to_string(caps.resolutions[i].first) +
           ",\"y\":" + std::to_string(caps.resolutions[i].second) + "}";
  }
  out += "],\"copies\":" + std::to_string(caps.copies) + ",\"colour\":" + (caps.colour ? "true" : "false");
  auto namedList = [&](const char* key, const std::vector<Named>& list) {
    out += std::string(",\"") + key + "\":[";
    for (size_t i = 0; i < list.size(); ++i) {
      out += std::string(i ? "," : "") + "{\"id\":" + std::to_string(list[i].id) + ",\"name\":" + JsonText(list[i].name) + "}";
    }
    out += "]";
  };
  namedList("media_types", caps.mediaTypes);
  namedList("bins", caps.bins);
  out += ",\"personality\":[";
  for (size_t i = 0; i < caps.personalities.size(); ++i) out += std::string(i ? "," : "") + JsonText(caps.personalities[i]);
  out += "]}\n";
  // The finished object is written in a single call, ending with a newline.
  std::fputs(out.c_str(), stdout);
}

}  // namespace

extern const char kPrinterCapsUsage[] = R"(usage: kelo printer caps [--printer NAME] [--json]

What the printer's interface driver answers to DeviceCapabilities: its forms (paper code,
name, size in millimetres and inches), resolutions, copies, colour, media types, paper bins
and personality. Without --printer, the machine's only printer. --json gives the same as
one JSON object for programs: printer, forms (code, name, width_mm, length_mm, width_in,
length_in), resolutions (x, y), copies, colour, media_types and bins (id, name),
personality.
)";

int PrinterCapsMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kCapsOptions, false, &options, &error)) return UsageError("printer caps", error);
  // Caps takes no words, so the first stray word is named in the usage error.
  if (!options.words.empty()) return UsageError("printer caps", "unexpected argument '" + std::string(options.words[0]) + "'");
  std::u16string printer;
  Capabilities caps;
  // An empty name lets PrinterChoose pick the machine's only printer. The capabilities are read
  // only once a printer is chosen, and a failure in either step prints its error the same way.
  if (!PrinterChoose(options.Has("printer") ? std::string(options.values["printer"]) : std::string(), &printer, &error) ||
      !CapabilitiesRead(printer, &caps, &error)) {
    std::fprintf(stderr, "kelo printer caps: %s\n", error.c_str());
    return kExitFailure;
  }
  if (options.Has("json")) JsonPrint(caps);
  else TextPrint(caps);
  return kExitOk;
}

}  // namespace kelo::cli
