// `kelo printer set`: what a person changes on a printer after adding it: the paper loaded
// (the printer data value "InstalledForm" the driver reads) and whether the spooler asks the
// driver before each job whether the job fits that paper (PRINTER_ATTRIBUTE_ENABLE_DEVQ).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_dispatch.h"
#include "model/installed_paper.h"
#include "model/model_record.h"
#include "options.h"
#include "printer_actions.h"
#include "settings/form_list.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// Both options take a value here; --check-paper expects on or off, unlike the plain switch of the
// same name on add.
constexpr KnownOption kSetOptions[] = {{"installed-form", true}, {"check-paper", true}};

// Unlike the add command's Failure, callers pass a message that already holds the spooler's error
// text.
int Failure(const std::string& what) {
  std::fprintf(stderr, "kelo printer set: %s\n", what.c_str());
  return kExitFailure;
}

// The spooler's answer to a query through its buffer protocol; empty with the last error.
template <typename F>
std::vector<BYTE> SpoolerRead(F&& query) {
  DWORD needed = 0;
  std::vector<BYTE> buffer;
  // The query gets the buffer, its size and where to put the size it needs; the first pass, with
  // an empty buffer, learns that size.
  while (!query(buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    // Giving up when needed is no larger than the buffer keeps a query that goes on failing from
    // looping forever; the empty result leaves the query's error in GetLastError, which callers
    // read straight away.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return {};
    buffer.resize(needed);
  }
  return buffer;
}

// The form `name` of the printer's form list as the driver builds it (the model's forms,
// then the spooler's user forms that fit), as the paper loaded; false with `error`.
bool InstalledPaperFind(HANDLE printer, const std::string& name, InstalledPaper* paper, std::string* error) {
  // A null environment asks for the driver of the current environment; level 2 carries pDataFile,
  // the file the model is loaded from.
  const std::vector<BYTE> driverInfo =
      SpoolerRead([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterDriverW(printer, nullptr, 2, data, size, needed); });
  if (driverInfo.empty()) {
    *error = "cannot read the printer's driver: " + SpoolErrorText(GetLastError());
    return false;
  }
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo.data());
  // The model is needed only to build the form list, so it is freed right after FormListBuild,
  // whatever that returns.
  ModelRecord* model = ModelRecordLoad(driver->pDataFile);
  if (!model) {
    *error = "cannot load the printer model from " + Utf8FromWide(driver->pDataFile) + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  FormList* forms = FormListBuild(printer, model, TRUE);
  ModelRecordFree(model);
  if (!forms) {
    *error = "out of memory listing the printer's forms";
    return false;
  }
  // The name is matched exactly, case included, against the list's names.
  const std::u16string wanted = WideFromUtf8(name);
  std::string names;
  bool found = false;
  // The !found test stops at the first match, so names then holds forms only up to it; names is
  // shown only when nothing matched, and then it holds every form.
  for (DWORD i = 0; i < forms->count && !found; ++i) {
    const FormListEntry& entry = forms->entries[i];
    // The size test keeps at least one element of paper->name free, so the zeroed record
    // terminates the copied name; a name that would fill the whole array counts as not found.
    if (wanted.size() < std::size(paper->name) && wanted == entry.name) {
      *paper = InstalledPaper{};
      std::memcpy(paper->name, wanted.data(), wanted.size() * sizeof(WCHAR));
      paper->width = entry.size.cx;
      paper->length = entry.size.cy;
      paper->left = entry.imageableArea.left;
      paper->top = entry.imageableArea.top;
      paper->right = entry.imageableArea.right;
      paper->bottom = entry.imageableArea.bottom;
      found = true;
    }
    names += (names.empty() ? "" : ", ") + Utf8FromWide(entry.name);
  }
  FormListFree(forms);
  // For example: the printer has no form "A5"; its forms: Letter, A4.
  if (!found) *error = "the printer has no form \"" + name + "\"; its forms: " + names;
  return found;
}

bool CheckPaperSet(HANDLE printer, bool on, std::string* error) {
  // Level 2 is read whole and written back, so every field but the attributes is stored as it was
  // read.
  std::vector<BYTE> info =
      SpoolerRead([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, data, size, needed); });
  if (info.empty()) {
    *error = "cannot read the printer: " + SpoolErrorText(GetLastError());
    return false;
  }
  auto* record = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  record->pDevMode = nullptr;  // the settings stay as they are
  // "on" sets the paper-check bit and "off" clears it; every other attribute bit stays as read.
  record->Attributes = on ? record->Attributes | PRINTER_ATTRIBUTE_ENABLE_DEVQ : record->Attributes & ~PRINTER_ATTRIBUTE_ENABLE_DEVQ;
  // Command 0 tells SetPrinter to store the record rather than pause, resume or purge the printer.
  if (!SetPrinterW(printer, 2, info.data(), 0)) {
    *error = "cannot change the paper check: " + SpoolErrorText(GetLastError());
    return false;
  }
  return true;
}

}  // namespace

extern const char kPrinterSetUsage[] = R"(usage: kelo printer set NAME [--installed-form FORM] [--check-paper on|off]

Changes a printer of the machine.

  --installed-form FORM  the paper loaded in the printer, by its name in the printer's form
                         list (see `kelo printer caps`): stored as the printer data value
                         "InstalledForm" with the form's size and printable area, which the
                         driver compares each job's form with
  --check-paper on|off   whether the spooler asks the driver before each job whether it can
                         print on the paper loaded (as `kelo printer add --check-paper`); a job
                         that cannot is held with the driver's message (`kelo job list`) until
                         `kelo job resume ID`
)";

// All arguments are checked before the printer is opened; then the form is stored before the paper
// check is changed.
int PrinterSetMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kSetOptions, false, &options, &error)) return UsageError("printer set", error);
  if (options.words.empty()) return UsageError("printer set", "missing NAME");
  if (options.words.size() > 1) return UsageError("printer set", "one NAME only, not also '" + std::string(options.words[1]) + "'");
  if (!options.Has("installed-form") && !options.Has("check-paper")) return UsageError("printer set", "nothing to change");
  // With --check-paper absent the view is empty and is not looked at again.
  const std::string_view check = options.Has("check-paper") ? options.values["check-paper"] : "";
  if (options.Has("check-paper") && check != "on" && check != "off") return UsageError("printer set", "--check-paper takes on or off");

  std::u16string name = WideFromUtf8(options.words[0]);
  PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &access)) {
    return Failure("cannot open " + std::string(options.words[0]) + ": " + SpoolErrorText(GetLastError()));
  }
  bool done = true;
  if (options.Has("installed-form")) {
    InstalledPaper paper;
    done = InstalledPaperFind(printer, std::string(options.values["installed-form"]), &paper, &error);
    // A writable array, since SetPrinterDataW takes a non-const value name.
    WCHAR valueName[] = u"InstalledForm";
    if (done) {
      // SetPrinterDataW returns its error code instead of setting the last error, so the status is
      // used directly; the value is the raw bytes of the whole record, so whatever reads it must
      // share InstalledPaper's layout.
      const DWORD status = SetPrinterDataW(printer, valueName, REG_BINARY, reinterpret_cast<LPBYTE>(&paper), sizeof paper);
      if (status != ERROR_SUCCESS) {
        error = "cannot store the paper loaded: " + SpoolErrorText(status);
        done = false;
      }
    }
  }
  // When storing the form fails, the paper check is left unchanged; a form stored before a failed
  // check change stays stored.
  if (done && options.Has("check-paper")) done = CheckPaperSet(printer, check == "on", &error);
  ClosePrinter(printer);
  return done ? kExitOk : Failure(error);
}

// A given name is used as is, without checking that such a printer exists; only an empty name
// makes the spooler list the local printers.
bool PrinterChoose(const std::string& name, std::u16string* chosen, std::string* error) {
  if (!name.empty()) {
    *chosen = WideFromUtf8(name);
    return true;
  }
  DWORD count = 0;
  // Level 4 gives only names and attributes, which is enough to count the printers.
  const std::vector<BYTE> list = SpoolerRead(
      [&](LPBYTE data, DWORD size, LPDWORD needed) { return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, data, size, needed, &count); });
  std::vector<std::u16string> names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(list.data());
  // The list.empty() test keeps a failed enumeration from reading count or the buffer; it then
  // yields no names and the "no printer" message.
  for (DWORD i = 0; !list.empty() && i < count; ++i) {
    if (printers[i].pPrinterName) names.emplace_back(printers[i].pPrinterName);
  }
  // Exactly one printer is chosen without asking; two or more need --printer.
  if (names.size() == 1) {
    *chosen = names[0];
    return true;
  }
  *error = names.empty() ? "the machine has no printer; add one (kelo printer add)"
                         : "the machine has several printers; name one with --printer";
  return false;
}

}  // namespace kelo::cli
