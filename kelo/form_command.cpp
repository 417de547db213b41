// `kelo form`: the label sizes (forms) of a printer of the render driver. The list is the
// driver's form list (the model's own forms, then the spooler's user forms that fit the
// model), so it is what the Label page and `kelo print --form` offer; new user forms keep the
// limits of the Manage labels dialog, checked by the same code.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_dispatch.h"
#include "form_command.h"
#include "form_limits.h"
#include "language_module.h"
#include "model/model_record.h"
#include "options.h"
#include "render_printer.h"
#include "settings/document_settings.h"
#include "settings/form_list.h"
#include "spool_name_rules.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// Help text for the list action, paired with ListMain in kActions below.
constexpr char kListUsage[] = R"(usage: kelo form list [--printer NAME]

The printer's label sizes as its driver offers them: the model's own forms first, then the
user forms of the spooler's form database that the model can print, each with its paper code,
its width and length in millimetres and inches, and whether it is built in. User forms the
model cannot print are named after the list.
)";

constexpr char kAddUsage[] = R"(usage: kelo form add NAME --width W --length L [--inches] [--printer NAME]

Adds a user form (a label size) to the spooler's form database, as the Manage labels dialog
does: W and L in millimetres, or in inches with --inches. A label is wider than 50.799 mm
and at most 105.918 mm wide, longer than 25.399 mm and at most 254 mm long; a name has 1
to 29 characters, does not end with a space and is not the name of one of the model's own
forms.
)";

constexpr char kDeleteUsage[] = R"(usage: kelo form delete NAME [--printer NAME]

Deletes a user form from the spooler's form database. The model's own forms and the
spooler's built-in forms cannot be deleted.
)";

// --printer takes a value; in kAddOptions only --inches is a bare flag.
constexpr KnownOption kPrinterOption[] = {{"printer", true}};
constexpr KnownOption kAddOptions[] = {{"width", true}, {"length", true}, {"inches", false}, {"printer", true}};

constexpr size_t kNameBytes = 29;  // the longest name the Manage labels dialog keeps

// Prefixes "kelo form:" on stderr and returns kExitFailure, so each action can return its result
// directly.
int Failure(const std::string& what) {
  std::fprintf(stderr, "kelo form: %s\n", what.c_str());
  return kExitFailure;
}

// Micrometres as millimetres and inches, three decimals each, as the dialog shows them.
std::string Sizes(LONG width, LONG length) {
  // 96 bytes holds four numbers of LONG range with three decimals each, plus the units.
  char text[96];
  // For example, 101600 by 152400 micrometres prints "101.600 x 152.400 mm  4.000 x 6.000 in".
  std::snprintf(text, sizeof text, "%.3f x %.3f mm  %.3f x %.3f in", width / 1000.0, length / 1000.0, width / 25400.0, length / 25400.0);
  return text;
}

// The printer chosen, open, and its model; released by the destructor.
struct FormPrinter {
  RenderPrinter printer;
  // Stays null until OpenPrinterW succeeds, so the destructor closes only a real handle.
  HANDLE handle = nullptr;
  ModelRecord* model = nullptr;

  FormPrinter() = default;
  FormPrinter(const FormPrinter&) = delete;
  FormPrinter& operator=(const FormPrinter&) = delete;
  ~FormPrinter() {
    if (handle) ClosePrinter(handle);
    ModelRecordFree(model);
  }

  std::string Name() const { return Utf8FromWide(printer.name.c_str()); }
};

// Fills chosen in three steps: it finds the printer (an empty name lets RenderPrinterFind choose),
// loads its model from the data file, then opens the queue. Whatever is set before a failure stays
// in chosen for the destructor to release.
bool FormPrinterOpen(const ParsedOptions& options, FormPrinter* chosen, std::string* error) {
  const std::string name = options.Has("printer") ? std::string(options.values.at("printer")) : "";
  if (!RenderPrinterFind(name, &chosen->printer, error)) return false;
  chosen->model = ModelRecordLoad(chosen->printer.dataFile.c_str());
  if (!chosen->model) {
    *error = "cannot load the printer model from " + Utf8FromWide(chosen->printer.dataFile.c_str()) + " (error " +
             std::to_string(GetLastError()) + ")";
    return false;
  }
  // Full access is asked even for list, so a user who may not administer the printer cannot open
  // it for any action.
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(chosen->printer.name.data(), &chosen->handle, &defaults)) {
    // OpenPrinterW may leave a value in the handle on failure, so it is reset before the
    // destructor could close it.
    chosen->handle = nullptr;
    *error = "cannot open the printer " + chosen->Name() + ": " + SpoolErrorText(GetLastError());
    return false;
  }
  return true;
}

// The spooler's forms at level 1; false with the last error.
bool SpoolerFormsRead(HANDLE printer, std::vector<BYTE>* buffer, DWORD* count) {
  DWORD needed = 0;
  buffer->clear();
  // The first pass has an empty buffer and learns the size in needed. The loop stops with false
  // when the error is not a short buffer, or when the buffer already holds needed bytes, so it
  // cannot spin.
  while (!EnumFormsW(printer, 1, buffer->data(), static_cast<DWORD>(buffer->size()), &needed, count)) {
    // Another program may add a form between the two calls; ask again then.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer->size()) return false;
    buffer->resize(needed);
  }
  return true;
}

bool ModelFormNamed(const ModelRecord& model, const std::string& name) {
  // A model whose entries are null counts as having no forms, whatever its count.
  for (WORD i = 0; i < model.forms.count && model.forms.entries; ++i) {
    const ModelForm& form = model.forms.entries[i];
    // strnlen bounds the name by its array, because a name that fills the array has no terminator.
    if (name == std::string(form.name, strnlen(form.name, sizeof form.name))) return true;
  }
  return false;
}

// The limits count as inclusive: on a model whose maxWidth is 105918, a width of 105918 fits and
// 105919 does not.
bool Fits(const ModelRecord& model, LONG width, LONG length) { return width <= model.maxWidth && length <= model.maxLength; }

int ListMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kPrinterOption, false, &options, &error)) return UsageError("form list", error);
  if (!options.words.empty()) return UsageError("form list", "takes no arguments but --printer");
  FormPrinter chosen;
  if (!FormPrinterOpen(options, &chosen, &error)) return Failure(error);
  FormList* forms = FormListBuild(chosen.handle, chosen.model, TRUE);
  if (!forms) return Failure("out of memory listing the forms of " + chosen.Name());
  std::printf("Forms of %s:\n", chosen.Name().c_str());
  // All names are converted first so the widest can set the width of the name column.
  std::vector<std::string> names;
  size_t widest = 0;
  for (DWORD i = 0; i < forms->count; ++i) {
    names.push_back(Utf8FromWide(forms->entries[i].name));
    widest = std::max(widest, names.back().size());
  }
  for (DWORD i = 0; i < forms->count; ++i) {
    const FormListEntry& entry = forms->entries[i];
    // The code is the list index past SETTINGS_FIRST_FORM_CODE; an entry counts as built-in when
    // its index is below the model's form count.
    std::printf("  0x%04X  %-8s  %-*s  %s\n", static_cast<unsigned>(SETTINGS_FIRST_FORM_CODE + i),
                i < chosen.model->forms.count ? "built-in" : "user", static_cast<int>(widest), names[i].c_str(),
                Sizes(entry.size.cx, entry.size.cy).c_str());
  }
  FormListFree(forms);
  std::vector<BYTE> buffer;
  DWORD count = 0;
  // The second pass reads the spooler's database directly, to show the user forms that the
  // driver's list left out.
  if (!SpoolerFormsRead(chosen.handle, &buffer, &count)) return Failure("cannot read the form database: " + SpoolErrorText(GetLastError()));
  const auto* spooled = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  bool headed = false;
  for (DWORD i = 0; i < count; ++i) {
    const FORM_INFO_1W& form = spooled[i];
    const bool tooSmall = form.Size.cx < FORM_LIST_MIN_WIDTH || form.Size.cy < FORM_LIST_MIN_LENGTH;
    // Only user forms that are too small or do not fit remain. For example, a 300 mm user form on
    // a model with a maxLength of 254000 is listed as larger.
    if (form.Flags != FORM_USER || (!tooSmall && Fits(*chosen.model, form.Size.cx, form.Size.cy))) continue;
    // The heading is printed once, and only if some form remains.
    if (!headed) std::printf("User forms the printer cannot print (not listed above):\n");
    headed = true;
    std::printf("  %s  %s  %s\n", Utf8FromWide(form.pName).c_str(), Sizes(form.Size.cx, form.Size.cy).c_str(),
                tooSmall ? "smaller than the smallest label" : "larger than the printer's largest label");
  }
  return kExitOk;
}

// A size typed as a plain decimal number; false for anything else.
bool DecimalRead(std::string_view text, double* value) {
  // The character filter rejects hex, "inf" and "nan" before strtod can accept them.
  if (text.empty() || text.find_first_not_of("0123456789.+-eE") != std::string_view::npos) return false;
  const std::string copy(text);
  char* end = nullptr;
  *value = std::strtod(copy.c_str(), &end);
  // Text must be fully used, so "1.2.3" fails at the second dot, and "1e999" overflows to infinity
  // and is rejected.
  return end == copy.c_str() + copy.size() && std::isfinite(*value);
}

// Why a name cannot name a new form; "" when it can.
std::string FormNameProblem(std::string_view name) {
  if (name.empty()) return "a form name has 1 to 29 characters";
  // The size is counted in UTF-8 bytes, so 15 characters of two bytes each (30 bytes) are too
  // many.
  if (name.size() > kNameBytes) return "a form name has at most 29 characters (bytes in UTF-8), as the Manage labels dialog keeps it";
  if (name.back() == ' ') return "a form name does not end with a space";
  // Bytes of 0x80 and above pass, so multibyte UTF-8 characters are allowed; only ASCII control
  // bytes are refused.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "a form name has no control characters";
  }
  return "";
}

// The limit a number of FormLimitsCheck stands for, in words.
std::string LimitExplained(UINT number) {
  // Maps the nonzero numbers that FormLimitsCheck returns; any number other than the four size
  // limits is taken as a clash with a name of the model's own forms.
  switch (number) {
    case 198: return "the widest label is 105.918 mm (4.170 in)";
    case 199: return "the longest label is 254.000 mm (10.000 in)";
    case 200: return "a label is wider than 50.799 mm (at least 2.000 in)";
    case 201: return "a label is longer than 25.399 mm (at least 1.000 in)";
    default: return "that is the name of one of the model's own forms";
  }
}

int AddMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kAddOptions, false, &options, &error)) return UsageError("form add", error);
  if (options.words.empty()) return UsageError("form add", "missing NAME");
  // Shows the first extra word, so the user sees where their arguments went wrong.
  if (options.words.size() > 1) return UsageError("form add", "one NAME only, not also " + NameShown(options.words[1]));
  const std::string name(options.words[0]);
  if (const std::string problem = FormNameProblem(name); !problem.empty()) {
    return UsageError("form add", NameShown(name) + " cannot name a form: " + problem);
  }
  // The unit goes to FormMicrometres: 1 means inches, 0 means millimetres.
  const int unit = options.Has("inches") ? 1 : 0;
  double sizes[2] = {0, 0};
  const char* names[2] = {"width", "length"};
  for (int i = 0; i < 2; ++i) {
    if (!options.Has(names[i])) return UsageError("form add", std::string("missing --") + names[i]);
    // options.values is indexed only after Has has confirmed the option was given.
    if (!DecimalRead(options.values[names[i]], &sizes[i])) {
      return UsageError("form add", std::string("--") + names[i] + " takes a number of " + (unit == 1 ? "inches" : "millimetres"));
    }
  }
  // The printer is opened only after every argument has passed, so a usage error never touches the
  // spooler.
  FormPrinter chosen;
  if (!FormPrinterOpen(options, &chosen, &error)) return Failure(error);
  const double width = FormMicrometres(sizes[0], unit), length = FormMicrometres(sizes[1], unit);
  // The model's forms are passed so a name that clashes with them can be refused; a nonzero result
  // is a message number, which getStrFromID turns into text.
  if (const UINT broken = FormLimitsCheck(width, length, name.c_str(), &chosen.model->forms); broken != 0) {
    char text[256];
    getStrFromID(text, broken);
    return Failure("cannot add " + NameShown(name) + ": " + text + ": " + LimitExplained(broken));
  }
  std::u16string wideName = WideFromUtf8(name);
  FORM_INFO_1W form{};
  form.Flags = FORM_USER;
  form.pName = wideName.data();
  // The cast drops fractions of a micrometre.
  form.Size = {static_cast<LONG>(width), static_cast<LONG>(length)};
  // The imageable area is the whole label.
  form.ImageableArea = {0, 0, form.Size.cx, form.Size.cy};
  if (!AddFormW(chosen.handle, 1, reinterpret_cast<LPBYTE>(&form))) {
    const DWORD failure = GetLastError();
    // A duplicate name gets a message of its own instead of the spooler's generic error text.
    if (failure == ERROR_FILE_EXISTS) return Failure("cannot add " + NameShown(name) + ": a form of that name exists already");
    return Failure("cannot add " + NameShown(name) + ": " + SpoolErrorText(failure));
  }
  std::printf("added form %s: %s\n", NameShown(name).c_str(), Sizes(form.Size.cx, form.Size.cy).c_str());
  // The form stays added, but ListMain's Fits test will leave it out of the driver's list, so the
  // user is warned.
  if (!Fits(*chosen.model, form.Size.cx, form.Size.cy)) {
    std::fprintf(stderr, "kelo form: warning: %s is larger than the largest label of %s (%s), so the driver does not offer it\n",
                 NameShown(name).c_str(), chosen.Name().c_str(), Sizes(chosen.model->maxWidth, chosen.model->maxLength).c_str());
  }
  return kExitOk;
}

int DeleteMain(Args args) {
  ParsedOptions options;
  std::string error;
  if (!OptionsParse(args, kPrinterOption, false, &options, &error)) return UsageError("form delete", error);
  if (options.words.size() != 1) return UsageError("form delete", options.words.empty() ? "missing NAME" : "one NAME only");
  const std::string name(options.words[0]);
  FormPrinter chosen;
  if (!FormPrinterOpen(options, &chosen, &error)) return Failure(error);
  std::vector<BYTE> buffer;
  DWORD count = 0;
  if (!SpoolerFormsRead(chosen.handle, &buffer, &count)) return Failure("cannot read the form database: " + SpoolErrorText(GetLastError()));
  const std::u16string wanted = WideFromUtf8(name);
  const FORM_INFO_1W* found = nullptr;
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count && !found; ++i) {
    // Entries without a name are skipped; the match is exact UTF-16, case included.
    if (forms[i].pName && wanted == forms[i].pName) found = &forms[i];
  }
  if (!found) return Failure("there is no form " + NameShown(name) + "; `kelo form list` lists them");
  // A spooler user form that bears the name of one of the model's own forms is refused as
  // built-in.
  if (found->Flags != FORM_USER || ModelFormNamed(*chosen.model, name)) {
    return Failure("cannot delete " + NameShown(name) + ": it is a built-in form; only user forms can be deleted");
  }
  // DeleteFormW takes a non-const pointer, so the const is cast away.
  if (!DeleteFormW(chosen.handle, const_cast<LPWSTR>(wanted.c_str()))) {
    return Failure("cannot delete " + NameShown(name) + ": " + SpoolErrorText(GetLastError()));
  }
  std::printf("deleted form %s\n", NameShown(name).c_str());
  return kExitOk;
}

// Each action's name, help text and entry point, exposed below through kFormActions.
const Action kActions[] = {
    {"list", kListUsage, ListMain},
    {"add", kAddUsage, AddMain},
    {"delete", kDeleteUsage, DeleteMain},
};

}  // namespace

extern const char kFormUsage[] = R"(usage: kelo form list [--printer NAME]
       kelo form add NAME --width W --length L [--inches] [--printer NAME]
       kelo form delete NAME [--printer NAME]

The label sizes (forms) of a printer of the render driver; without --printer, the machine's
only such printer.

  list     the forms the driver offers, built-in first, with their sizes in millimetres
           and inches, and the user forms the model cannot print.
  add      adds a user form, W by L millimetres (inches with --inches), within the limits
           of the Manage labels dialog; `kelo print --form NAME` then prints on it.
  delete   deletes a user form; built-in forms stay.

`kelo form ACTION --help` tells about one action.
)";
// A span over kActions, so the table's size travels with it.
extern const std::span<const Action> kFormActions = kActions;

}  // namespace kelo::cli
