// `kelo properties`: a printer's property sheet shown in this process as a program shows it
// (DocumentPropertiesW with DM_IN_PROMPT, or PrinterProperties), with the scripted user at
// the headless screen: it lists each page's controls, acts on them, takes a picture of each
// page and closes the sheet with OK or Cancel. With --defaults the applied record becomes the
// printer's printing defaults, as "Printing Preferences" makes it on Windows.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_dispatch.h"
#include "kelo_platform.h"
#include "kelo_window_control.h"
#include "options.h"
#include "printer_actions.h"
#include "property_sheet_session.h"
#include "repeated_option.h"
#include "sheet_control_setting.h"
#include "sheet_page_controls.h"
#include "subcommand.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// --set is absent because RequestRead takes its repeated occurrences out before the remaining
// words are parsed against this table.
constexpr KnownOption kPropertiesOptions[] = {{"printer", true}, {"device", false},   {"language", true}, {"page", true}, {"apply", false},
                                              {"cancel", false}, {"defaults", false}, {"pictures", true}, {"file", true}};

// The checked command line that SheetRun carries out; an empty string field means its option was
// not given.
struct PropertiesRequest {
  std::string printer;
  SheetKind kind = SheetKind::kDocument;
  // Unset leaves the system's default language as it is.
  std::optional<LANGID> language;
  std::string page;
  std::vector<ControlSetting> settings;
  bool apply = false;
  bool defaults = false;
  std::string pictures;
  std::string file;  // the answer to the file dialog a page opens
};

// Usage reports command-line problems and unknown pages, controls or values, while Failure reports
// the printer and its sheet, so the two give the different exit codes the help text lists.
int Usage(const std::string& problem) { return UsageError("properties", problem); }

int Failure(const std::string& what) {
  std::fprintf(stderr, "kelo properties: %s\n", what.c_str());
  return kExitFailure;
}

// A language identifier: decimal ("1031") or hexadecimal ("0x0407"), 1 to 0xFFFF.
std::optional<LANGID> LanguageRead(std::string_view text) {
  // "0x0407" drops its prefix and reads 1031 in base 16; "1031" reads 1031 in base 10; "0x", "0",
  // "12a", "-5" and "70000" all give nullopt, as empty, zero, trailing text, an unparsed sign and
  // too large.
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value, base);
  // text.empty() is tested after the prefix is dropped, so "0x" alone is refused; stop != end
  // refuses any trailing character.
  if (text.empty() || failure != std::errc() || stop != end || value == 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<LANGID>(value);
}

bool RequestRead(Args allArgs, PropertiesRequest* request, std::string* error) {
  std::vector<std::string_view> args, settings;
  // Every --set word is taken out first, so settings may repeat and keep their order, which is the
  // order they are applied in.
  if (!RepeatedOptionTake(allArgs, "--set", &args, &settings, error)) return false;
  ParsedOptions options;
  if (!OptionsParse(args, kPropertiesOptions, false, &options, error)) return false;
  if (!options.words.empty()) {
    *error = "unexpected argument '" + std::string(options.words[0]) + "'";
    return false;
  }
  if (options.Has("apply") && options.Has("cancel")) {
    *error = "--apply and --cancel exclude each other";
    return false;
  }
  // --defaults needs --apply, since only an applied record is stored, and is refused with
  // --device, since the defaults come from the document sheet's record.
  if (options.Has("defaults") && (!options.Has("apply") || options.Has("device"))) {
    *error = "--defaults goes with --apply on the document sheet (without --device)";
    return false;
  }
  if (options.Has("language")) {
    request->language = LanguageRead(options.values["language"]);
    if (!request->language) {
      *error = "--language takes a language identifier from 1 to 0xFFFF (e.g. 0x0407 or 1031), not \"" +
               std::string(options.values["language"]) + "\"";
      return false;
    }
  }
  // Each setting is parsed now, so a malformed one fails before any sheet is opened.
  for (std::string_view word : settings) {
    ControlSetting setting;
    if (!ControlSettingParse(word, &setting, error)) return false;
    request->settings.push_back(setting);
  }
  if (options.Has("page") && options.values["page"].empty()) {
    *error = "--page needs a page's number or title";
    return false;
  }
  request->printer = options.Has("printer") ? std::string(options.values["printer"]) : std::string();
  request->kind = options.Has("device") ? SheetKind::kDevice : SheetKind::kDocument;
  request->page = options.Has("page") ? std::string(options.values["page"]) : std::string();
  request->apply = options.Has("apply");
  request->defaults = options.Has("defaults");
  request->pictures = options.Has("pictures") ? std::string(options.values["pictures"]) : std::string();
  if (options.Has("file") && options.values["file"].empty()) {
    *error = "--file needs the path that the file dialog is answered with";
    return false;
  }
  request->file = options.Has("file") ? std::string(options.values["file"]) : std::string();
  return true;
}

std::string Lower(std::string text) {
  // The unsigned char cast keeps tolower defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A title as a file name's part: letters and digits, every other run of characters one "-".
std::string TitleWord(const std::string& title) {
  // "Page Setup (Advanced)" becomes "page-setup-advanced": each run of spaces and brackets gives
  // one "-", leading ones are dropped because word is still empty, and the trailing one is
  // trimmed; a title with no letters or digits gives an empty word.
  std::string word;
  for (char c : Lower(title)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty() && word.back() != '-') {
      word += '-';
    }
  }
  while (!word.empty() && word.back() == '-') word.pop_back();
  return word;
}

// A page's picture file name: its number and title, "1-status.png".
std::string PictureName(int index, const std::string& title) { return std::to_string(index + 1) + "-" + TitleWord(title) + ".png"; }

// The sheet while the command acts on it.
class SheetWork {
 public:
  // Only a reference is held, so the session must outlive this object.
  explicit SheetWork(PropertySheetSession& session) : session_(session) {}

  // The page `name` (its number from 1, or its title in any case), shown; -1 when none.
  int PageFind(const std::string& name) {
    // Numbers are tried first: on a four-page sheet "2" always picks the second page, even when
    // another page's title is "2".
    const int count = session_.PageCount();
    for (int i = 0; i < count; ++i) {
      // A page that matches but cannot be shown ends the search with -1 instead of going on to the
      // later passes.
      if (name == std::to_string(i + 1)) return session_.PageShow(i) ? i : -1;
    }
    // Its tab's title, in the sheet's language, or its template's own (English) caption.
    for (int i = 0; i < count; ++i) {
      if (Lower(session_.PageTitle(i)) == Lower(name)) return session_.PageShow(i) ? i : -1;
    }
    // This last pass shows each page in turn to read its caption, so a failed search leaves the
    // sheet on the last page that could be shown.
    for (int i = 0; i < count; ++i) {
      HWND page = session_.PageShow(i);
      if (page && Lower(WindowText(page)) == Lower(name)) return i;
    }
    return -1;
  }

  // Acts on the control `setting` names: on `page` only, or else on the shown page first and
  // then on the others in turn. False with `error` when there is none or it refuses the value.
  bool SettingApply(int page, const ControlSetting& setting, std::string* error) {
    // An open modal dialog takes every setting while it stays open, whatever page was asked for,
    // since the sheet beneath takes no input until it closes.
    if (HWND dialog = session_.ModalDialog()) {
      const std::vector<PageControl> controls = PageControlsRead(dialog);
      if (const PageControl* control = ControlSettingFind(controls, setting)) {
        return ControlSettingApply(session_.user(), *control, setting, error);
      }
      *error = "no control \"" + setting.control + "\" in the dialog \"" + WindowText(dialog) + "\" (its OK or Cancel closes it)";
      return false;
    }
    std::vector<int> order;
    if (page >= 0) {
      order.push_back(page);
    } else {
      // With four pages and the second one shown, the order is 2, 1, 3, 4 (numbered from 1).
      order.push_back(session_.CurrentPageIndex());
      for (int i = 0; i < session_.PageCount(); ++i) {
        if (i != order[0]) order.push_back(i);
      }
    }
    // Pages that cannot be shown are skipped; the first page holding a matching control decides,
    // even when that control refuses the value.
    for (int index : order) {
      HWND shown = session_.PageShow(index);
      if (!shown) continue;
      const std::vector<PageControl> controls = PageControlsRead(shown);
      const PageControl* control = ControlSettingFind(controls, setting);
      if (control) return ControlSettingApply(session_.user(), *control, setting, error);
    }
    *error = "no control \"" + setting.control + "\" on " + (page >= 0 ? "page " + std::to_string(page + 1) : "any page") +
             " (a control is named by its id or its text; see the listing without --set)";
    return false;
  }

  // A dialog a page left open: listed, drawn into `folder` when one is named, then cancelled
  // so that the sheet takes input again. False with `error` when it does not close.
  bool DialogShowAndCancel(HWND dialog, const std::string& folder, std::string* error) {
    const std::string title = WindowText(dialog);
    // The dialog is listed with number 0, since it is not a page of the sheet.
    std::printf("dialog: %s\n", PageListing(0, title, PageControlsRead(dialog)).c_str());
    if (!folder.empty()) {
      const std::string path = (std::filesystem::path(folder) / ("dialog-" + TitleWord(title) + ".png")).string();
      if (!session_.user().TakePicture(dialog, path)) {
        *error = "cannot write the picture " + path;
        return false;
      }
      std::printf("picture of the dialog: %s\n", path.c_str());
    }
    session_.user().PressEscape(dialog);
    // Waiting for the window to go before returning keeps the following page steps from meeting
    // the dialog still open.
    if (!session_.user().WaitForClose(dialog)) {
      *error = "the dialog \"" + title + "\" did not close on Cancel";
      return false;
    }
    std::printf("dialog \"%s\" cancelled\n", title.c_str());
    return true;
  }

  // Lists page `index` when `list`, and takes its picture into `folder` when one is named.
  bool PageShow(int index, bool list, const std::string& folder, std::string* error) {
    HWND page = session_.PageShow(index);
    if (!page) {
      *error = "page " + std::to_string(index + 1) + " cannot be shown";
      return false;
    }
    std::string title = session_.PageTitle(index);
    // The tab's title is preferred; a page without one falls back to its window's caption.
    if (title.empty()) title = WindowText(page);
    if (list) std::printf("%s\n", PageListing(index + 1, title, PageControlsRead(page)).c_str());
    if (folder.empty()) return true;
    const std::string path = (std::filesystem::path(folder) / PictureName(index, title)).string();
    // The picture is of the whole sheet, now showing this page, so the tab strip and buttons are
    // in it.
    if (!session_.user().TakePicture(session_.sheet(), path)) {
      *error = "cannot write the picture " + path;
      return false;
    }
    std::printf("picture of page %d: %s\n", index + 1, path.c_str());
    return true;
  }

 private:
  PropertySheetSession& session_;
};

// The message boxes the pages showed since `first`, as the person read them.
void MessageBoxesPrint(size_t first) {
  // The platform's record count grows over the process, so starting at the count taken before the
  // sheet opened prints only this run's boxes; a record that cannot be read is skipped.
  for (size_t i = first; i < KeloPlatformMessageBoxCount(); ++i) {
    KeloMessageBoxRecord record{};
    if (KeloPlatformMessageBoxAt(i, &record)) {
      std::printf("message box \"%s\": %s\n", Utf8FromWide(record.title).c_str(), Utf8FromWide(record.text).c_str());
    }
  }
}

// The file dialogs the pages opened since `first`, with what the person answered.
void FileDialogsPrint(size_t first) {
  // Counted from the same starting point as the message boxes; a dialog that was not accepted
  // prints as cancelled.
  for (size_t i = first; i < KeloPlatformFileDialogCount(); ++i) {
    KeloFileDialogRecord record{};
    if (!KeloPlatformFileDialogAt(i, &record)) continue;
    std::printf("file dialog \"%s\": %s\n", Utf8FromWide(record.title).c_str(),
                record.accepted ? Utf8FromWide(record.path).c_str() : "cancelled");
  }
}

// The confirmed record made the user's printing defaults for the printer (level 9).
bool DefaultsStore(const PropertySheetSession& session, std::string* error) {
  // The cast only satisfies the record's non-const field; level 9 sets the calling user's own
  // default settings rather than the printer's global ones.
  PRINTER_INFO_9W info{const_cast<DEVMODEW*>(&session.record().dmPublic)};
  if (!SetPrinterW(session.printer(), 9, reinterpret_cast<LPBYTE>(&info), 0)) {
    *error = "cannot store the printing defaults: " + SpoolErrorText(GetLastError());
    return false;
  }
  return true;
}

int SheetRun(const PropertiesRequest& request, const std::u16string& printer) {
  // The steps run in a fixed order: settings before the listing so it shows their result, any
  // leftover dialog cancelled before the pages are shown, and the sheet closed last.
  PropertySheetSession session(request.kind, printer);
  std::string error;
  if (!session.Open(&error)) return Failure(error);
  // The counts are taken before anything acts on the sheet, so the reports after closing include
  // boxes and file dialogs raised by the settings.
  const size_t boxesBefore = KeloPlatformMessageBoxCount();
  const size_t fileDialogsBefore = KeloPlatformFileDialogCount();
  // The answer is set up before any setting runs, because a setting's click is what opens the file
  // dialog.
  if (!request.file.empty()) session.user().AnswerNextFileDialog(WideFromUtf8(request.file));
  SheetWork work(session);
  int page = -1;
  // The page is looked up before the settings so they can be limited to it; an unknown page is a
  // command-line error.
  if (!request.page.empty() && (page = work.PageFind(request.page)) < 0) {
    return Usage("the sheet has no page \"" + request.page + "\" (pages 1 to " + std::to_string(session.PageCount()) + ", or a title)");
  }
  for (const ControlSetting& setting : request.settings) {
    // The first setting that fails stops the run as a usage error, and the remaining settings are
    // not tried.
    if (!work.SettingApply(page, setting, &error)) return Usage(error);
  }
  if (!request.pictures.empty()) {
    std::error_code failure;
    // create_directories succeeds when the folder already exists; this error_code overload reports
    // failure instead of throwing.
    std::filesystem::create_directories(request.pictures, failure);
    if (failure) return Failure("cannot make the folder " + request.pictures + ": " + failure.message());
  }
  // A dialog left open by the last setting has to go before pages can be switched.
  if (HWND dialog = session.ModalDialog()) {
    if (!work.DialogShowAndCancel(dialog, request.pictures, &error)) return Failure(error);
  }
  for (int i = 0; i < session.PageCount(); ++i) {
    // Only the chosen page is listed when --page is given, but with --pictures every page is still
    // shown and drawn.
    const bool list = page < 0 || page == i;
    if ((list || !request.pictures.empty()) && !work.PageShow(i, list, request.pictures, &error)) return Failure(error);
  }
  // The loop leaves the last page shown; showing the chosen page again puts the sheet back on it
  // for the close, where the settings found it.
  if (page >= 0 && !session.PageShow(page)) return Failure("page " + std::to_string(page + 1) + " cannot be shown again");
  bool confirmed = false;
  // closed and confirmed differ: the sheet can close, with closed true, and still not take OK,
  // with confirmed false.
  const bool closed = session.Close(request.apply, &confirmed, &error);
  // The reports come before the close result is judged, so they appear even when closing failed.
  MessageBoxesPrint(boxesBefore);
  FileDialogsPrint(fileDialogsBefore);
  if (!closed) return Failure(error);
  if (!confirmed) {
    std::printf("cancelled: nothing was applied\n");
    // Without --apply the sheet is closed with Cancel, so "cancelled" is the expected outcome;
    // with --apply it is a failure.
    return request.apply ? Failure("the sheet did not take OK") : kExitOk;
  }
  std::printf("applied\n");
  if (request.defaults) {
    if (!DefaultsStore(session, &error)) return Failure(error);
    // The copies count is printed from the stored record as a visible check of what later jobs
    // start from.
    std::printf("the applied settings are the printing defaults of %s from now on (copies %d)\n", Utf8FromWide(printer.c_str()).c_str(),
                session.record().dmPublic.dmCopies);
  }
  return kExitOk;
}

}  // namespace

extern const char kPropertiesUsage[] = R"(usage: kelo properties [--printer NAME] [--device] [--language ID] [--page NAME]
                       [--set CONTROL=VALUE]... [--file PATH] [--apply | --cancel]
                       [--defaults] [--pictures DIR]

Opens the printer's property sheet in this program, as an application's print dialog does
(DocumentPropertiesW with DM_IN_PROMPT), or with --device its printer properties sheet
(PrinterProperties), on the machine's headless screen, and lists each page: its title, then
every shown control with its kind, id, text and state. The Status page reads the printer
through the spooler's language monitor, so the spooler service (kelo spooler) must run.

  --printer NAME       the printer; default: the machine's only printer
  --device             the printer properties sheet (Status, About) instead of the
                       document settings sheet (Label, Appearance, Layout, Status, About)
  --language ID        the system's default language for this run, which chooses the
                       pages' texts: 0x0407 German, 0x040C French, 0x0C0A Spanish,
                       0x0411 Japanese, 0x0804 Chinese, 0x0412 Korean; others English
  --page NAME          the page to act on and list, by its number from 1 or its title
  --set CONTROL=VALUE  acts on a control, named by its id or its text, as a person does:
                       a button or radio button "click"; a check box "click", "on" or
                       "off"; a list an item number from 0 or an item's text; an edit the
                       text typed; a slider its position; arrows "up", "down" or a
                       position. Repeats; done in order, before the listing. Without
                       --page the control is looked for on every page. A click that
                       opens a dialog (Manage labels) makes the next settings act in
                       it, until its OK or Cancel closes it; a dialog still open is
                       listed, drawn and cancelled
  --file PATH          answers the file dialog a page opens (the Layout page's Setting)
                       with PATH; without it the dialog is cancelled
  --apply              closes the sheet with OK: every page shown applies its settings,
                       which the driver keeps in its settings files (document sheet)
  --cancel             closes the sheet with Cancel (also what happens without --apply)
  --defaults           with --apply: the applied record becomes the printer's printing
                       defaults (SetPrinter level 9, the user's own), which every later
                       job starts from, copies included
  --pictures DIR       writes a PNG of the sheet showing each page, DIR/N-TITLE.png

Exit codes: 0 done, 1 the printer or its sheet failed, 2 a wrong command line, an unknown
page or control, or a value the control does not take.
)";

int PropertiesMain(Args args) {
  PropertiesRequest request;
  std::string error;
  if (!RequestRead(args, &request, &error)) return Usage(error);
  // The language is set before the printer is chosen and the sheet opened, so the pages load their
  // texts in it.
  if (request.language) KeloPlatformSetSystemLangID(*request.language);
  std::u16string printer;
  // An empty --printer makes PrinterChoose pick the machine's only printer, or fail when there are
  // none or several.
  if (!PrinterChoose(request.printer, &printer, &error)) return Failure(error);
  return SheetRun(request, printer);
}

}  // namespace kelo::cli
