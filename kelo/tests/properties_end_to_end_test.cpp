// `kelo properties` on a machine set up as a driver package sets it up (keloui as the
// interface driver, keloext, keloremon and the resource modules in the system folder), with
// the spooler service and a virtual printer: the Status page shows what the printer reports,
// its pictures are written, its Clean Printhead button cleans the printer, and a document
// sheet applied with --defaults becomes the record later jobs start from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver_install.h"
#include "end_to_end_fixture.h"
#include "job/page_record.h"
#include "settings/document_settings.h"
#include "picture_compare.h"
#include "scripted_user.h"
#include "window_thread.h"

namespace {

using kelo::testing::KeloResult;

struct Listed {
  std::string text;
  std::string state;
};

// What each control shows in a page listing, by control id (of the listed page).
std::map<int, Listed> ListedControls(const std::string& listing) {
  // Matches an indented control line: two spaces, a lowercase kind word that may hold spaces, the
  // id (possibly negative), two spaces, the quoted caption, then optionally two spaces and a
  // state. For example, `  check box  1043  "Mirror Image"  checked` gives id 1043, text "Mirror
  // Image" and state "checked". A line with nothing after the quotes gives an empty state.
  static const std::regex kControl(R"re(^  [a-z][a-z ]*\S?\s+(-?[0-9]+)  "([^"]*)"(  (.*))?$)re");
  std::map<int, Listed> controls;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // Lines that do not match, such as page headings, are skipped. emplace keeps the first line
    // seen for an id, so a later line with the same id is dropped.
    if (std::regex_search(line, match, kControl)) controls.emplace(std::stoi(match[1]), Listed{match[2], match[4]});
  }
  return controls;
}

// The same listing reduced to captions, for tests that compare only what a control reads.
std::map<int, std::string> ListedTexts(const std::string& listing) {
  std::map<int, std::string> texts;
  for (const auto& [id, control] : ListedControls(listing)) texts.emplace(id, control.text);
  return texts;
}

// Control ids of the Status page.
constexpr int kPrinterStatus = 1050;
constexpr int kQueue = 1051;
constexpr int kPaper = 1052;
constexpr int kInk = 1055;
constexpr int kFreeMemory = 1058;
// The Clean Printhead button is listed on the Status page as well, which is where the language
// test reads its caption.
constexpr int kCleanPrinthead = 1027;

// Dialog procedure that handles no message: returning FALSE leaves every message to the dialog
// manager's default. That is all a page needs when it is shown only to be measured.
INT_PTR CALLBACK QuietPage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The size of a sheet that holds page `templateId` of the installed extension, measured on a
// sheet of this process's own: what a picture of the sheet showing that page measures.
std::pair<long, long> SheetSizeOfPage(WORD templateId) {
  // The module is loaded only for its dialog template. The page gets the do-nothing procedure
  // above, so none of the extension's own page code runs.
  HMODULE extension = LoadLibraryW(u"C:\\Windows\\System32\\keloext.dll");
  // EXPECT rather than ASSERT because the helper returns a value. After a failure it still runs
  // and reports a size, which the caller's comparison then catches.
  EXPECT_NE(extension, nullptr);
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = extension;
  page.pszTemplate = MAKEINTRESOURCEW(templateId);
  page.pfnDlgProc = QuietPage;
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  // PSH_PROPTITLE adds "Properties" to the caption, giving the window title that WaitForWindow
  // looks for below.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_PROPTITLE;
  header.pszCaption = u"RZ-T300";
  header.nPages = 1;
  header.ppsp = &page;
  kelo::testing::ScriptedUser user;
  // PropertySheetW is modal and does not return until the sheet closes. It therefore runs on its
  // own window thread while this thread finds the sheet and cancels it.
  kelo::testing::WindowThread ui([&] { return PropertySheetW(&header); });
  HWND sheet = user.WaitForWindow(u"RZ-T300 Properties");
  RECT rect{};
  // If the sheet never appears, rect stays zeroed and the helper returns 0 by 0.
  if (sheet) {
    GetWindowRect(sheet, &rect);
    user.Press(sheet, kelo::testing::SheetButton::kCancel);
  }
  // Wait yields the thread's result once PropertySheetW has returned; an empty optional means it
  // did not finish.
  EXPECT_TRUE(ui.Wait().has_value());
  // The module is released only after the sheet has closed, because the page's template comes from
  // its resources.
  FreeLibrary(extension);
  // Outer window size. For example, a rect from (100, 50) to (500, 400) gives 400 by 350.
  return {rect.right - rect.left, rect.bottom - rect.top};
}

class PropertiesEndToEnd : public kelo::testing::EndToEndTest {
 protected:
  // The first list names the program and driver-package files, with the last entry left empty. The
  // second names the extension, keloremon and the three resource modules, which a test below
  // expects in the system folder.
  PropertiesEndToEnd()
      : EndToEndTest({KELO_PROGRAM, KELOMON_LIBRARY, KELOUI_LIBRARY, KELOPRN_LIBRARY, KELO_MODEL_DATA_FILE, {}},
                     {KELOEXT_LIBRARY, KELOREMON_LIBRARY, KELO_MODULE_DIR "/zunares.so", KELO_MODULE_DIR "/zunareseng.so",
                      KELO_MODULE_DIR "/zunaresgr.so"}) {}

  void SetUp() override {
    EndToEndTest::SetUp();
    // The settings files apply to every merge of the machine: none at the start.
    std::filesystem::create_directories(HostPath("c:\\temp"));
    // Removing the settings files before any test runs means each test starts from no saved
    // settings.
    SettingsFilesRemove();
  }

  // A machine that prints on port 3 to a virtual printer with `options`, and its spooler.
  void MachineStart(const std::vector<std::string>& options) {
    // Port 3 is the port every helper and control request below uses.
    ASSERT_NO_FATAL_FAILURE(QueueAdd(3, true));
    printed_ = root() + "/printed";
    // A non-positive return means the printer or spooler did not start. ASSERT then ends this
    // helper, and callers wrap it in ASSERT_NO_FATAL_FAILURE so the test stops as well.
    ASSERT_GT(PrinterStart(3, printed_, options), 0);
    ASSERT_GT(SpoolerStart(), 0);
  }

  // The record GetPrinter answers at `level` (8: the printer's, 9: the user's); empty for none.
  std::vector<BYTE> PrinterRecord(DWORD level) {
    HANDLE printer = PrinterOpen();
    DWORD needed = 0;
    // Sizing call: with no buffer it only reports the bytes needed, so its failure is expected.
    GetPrinterW(printer, level, nullptr, 0, &needed);
    std::vector<BYTE> info(needed), record;
    if (needed > 0 && GetPrinterW(printer, level, info.data(), needed, &needed)) {
      const DEVMODEW* devMode = level == 8 ? reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode
                                           : reinterpret_cast<const PRINTER_INFO_9W*>(info.data())->pDevMode;
      // A null pDevMode is how a level with no record answers, and the result is then left empty.
      // A test relies on this for level 9 before any user defaults exist.
      if (devMode)
        record.assign(reinterpret_cast<const BYTE*>(devMode),
                      reinterpret_cast<const BYTE*>(devMode) + devMode->dmSize + devMode->dmDriverExtra);
    }
    ClosePrinter(printer);
    return record;
  }

  // The record is taken by value, so the caller's buffer stays as it was.
  bool PrinterRecordSet(std::vector<BYTE> record) {
    HANDLE printer = PrinterOpen();
    // pDevMode is the only member of PRINTER_INFO_8W. Level 8 stores the printer's own record, the
    // one PrinterRecord(8) reads back.
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(record.data())};
    const bool set = SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
    ClosePrinter(printer);
    return set;
  }

  // Prints the sample label and waits until the virtual printer holds `pages` pages; the job's
  // number (0 when the print failed, which the test is told).
  unsigned SamplePrint(size_t pages) {
    const KeloResult print = Kelo({"print", "--printer", kPrinterName, KELO_SAMPLE_LABEL});
    EXPECT_EQ(print.exitCode, 0) << print.err;
    unsigned job = 0;
    // Reads the number after a leading "job " in the output. Any other output leaves job at 0 and
    // fails the expectation.
    EXPECT_EQ(std::sscanf(print.out.c_str(), "job %u", &job), 1) << print.out;
    // Counts every page the virtual printer has taken since it started, so callers pass the
    // running total: 2 for a second job after a first.
    EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return PrintedPages(printed_).size() == pages; })) << JobListLine(job);
    return job;
  }

  // The Status page as `kelo properties --device` lists it, with `more` options.
  std::map<int, std::string> StatusPage(const std::vector<std::string>& more = {}) {
    // --device lists the device sheet, whose pages include Status, rather than the document sheet.
    std::vector<std::string> args = {"properties", "--printer", kPrinterName, "--device", "--page", "Status"};
    args.insert(args.end(), more.begin(), more.end());
    const KeloResult shown = Kelo(args);
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    return ListedTexts(shown.out);
  }

  std::string printed_;
};

TEST_F(PropertiesEndToEnd, TheStatusPageShowsWhatTheVirtualPrinterReports) {
  // The printer reports 3 MiB of free memory, which the page is expected to show as 3.
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--manual-clock", "--memory", "3M"}));
  struct Case {
    std::vector<std::vector<std::string>> requests;  // to the printer's control channel, in order
    std::string printer, paper, ink;
  };
  // The page's texts for each status value, and 3 MiB of free memory shown as 3.
  const Case cases[] = {
      {{{"set", "ink", "50"}}, "Idle", "No Error", "50"},
      {{{"set", "roll", "0"}}, "Error", "No Paper", "50"},
      {{{"set", "roll", "50000"}, {"set", "ink", "9"}}, "Idle", "No Error", "Low Ink"},
      {{{"set", "ink", "14"}}, "Idle", "No Error", "Low Ink"},
      {{{"set", "ink", "15"}}, "Idle", "No Error", "15"},
      {{{"set", "ink", "0"}}, "Error", "No Ink, Ink Reject", "Empty Ink"},
      {{{"set", "ink", "100"}, {"set", "cover", "open"}}, "Error", "Cover Open", "100"},
      {{{"set", "cover", "closed"}, {"set", "jam", "on"}}, "Error", "Jam", "100"},
      {{{"set", "jam", "off"}, {"set", "load-error", "on"}}, "Error", "Load Error", "100"},
  };
  // The requests accumulate, because each case's control requests persist into the next. Expected
  // texts therefore depend on earlier cases. For example, the third case restores the roll to
  // clear the second case's "No Paper". The 14 and 15 cases pin where "Low Ink" stops.
  for (const Case& c : cases) {
    std::string named;
    for (const auto& request : c.requests) {
      ASSERT_TRUE(PrinterControl(3, request));
      // Collects the case's words, e.g. "set ink 9 ", to name the case in failure messages.
      for (const std::string& word : request) named += word + " ";
    }
    const std::map<int, std::string> page = StatusPage();
    EXPECT_EQ(page.at(kPrinterStatus), c.printer) << named;
    EXPECT_EQ(page.at(kPaper), c.paper) << named;
    EXPECT_EQ(page.at(kInk), c.ink) << named;
    // Nothing has been printed in this test, so the queue count stays 0.
    EXPECT_EQ(page.at(kQueue), "0") << named;
    EXPECT_EQ(page.at(kFreeMemory), "3") << named;
  }
}

TEST_F(PropertiesEndToEnd, TheExtensionAndItsCompanionsLieInTheSystemFolderOutsideTheDriversRecord) {
  // The queue is added without starting a printer; only the installation is examined.
  ASSERT_NO_FATAL_FAILURE(QueueAdd(3, false));
  for (const char* module : {"keloext", "keloremon", "zunares", "zunareseng", "zunaresgr"}) {
    // Each module must be in the system folder and absent from the driver folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(HostPath(std::string("C:\\Windows\\System32\\") + module + ".so"))) << module;
    EXPECT_FALSE(std::filesystem::exists(HostPath(std::string(kelo::testing::kDriverFolder) + "\\" + module + ".so"))) << module;
  }
  DWORD needed = 0, count = 0;
  // Sizing call for the level-3 driver list; the real call follows with the reported size.
  EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 3, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 1u);
  // A null dependent-files list means the driver's record names none of these modules, although
  // they are installed.
  EXPECT_EQ(reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data())->pDependentFiles, nullptr);
}

TEST_F(PropertiesEndToEnd, TheStatusPageSpeaksTheSystemsLanguage) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--manual-clock"}));
  // With no --language option the caption is the English one.
  EXPECT_EQ(StatusPage().at(kCleanPrinthead), "Clean Printhead");
  // The German module's own text 176, read here from the module installed with the driver.
  HMODULE german = LoadLibraryW(u"C:\\Windows\\System32\\zunaresgr.dll");
  ASSERT_NE(german, nullptr);
  char text[256] = {};
  // LoadStringA returns the number of characters copied, and 0 when the module has no string 176.
  ASSERT_GT(LoadStringA(german, 176, text, sizeof text), 0);
  FreeLibrary(german);
  // Proves the German text differs from the English one, so the equality below can only hold if
  // the language option took effect.
  EXPECT_NE(std::string(text), "Clean Printhead");
  // 0x0407 is the language identifier for German (Germany).
  EXPECT_EQ(StatusPage({"--language", "0x0407"}).at(kCleanPrinthead), text);

  // Pages are listed and chosen by the titles on their tabs, in the sheet's language.
  HMODULE module = LoadLibraryW(u"C:\\Windows\\System32\\zunaresgr.dll");
  ASSERT_NE(module, nullptr);
  char label[256] = {};
  // String 130 of the German module is used as a tab title to select a page of the document sheet.
  ASSERT_GT(LoadStringA(module, 130, label, sizeof label), 0);
  FreeLibrary(module);
  const KeloResult labelPage = Kelo({"properties", "--printer", kPrinterName, "--language", "0x0407", "--page", label});
  ASSERT_EQ(labelPage.exitCode, 0) << labelPage.err;
  // rfind with position 0 tests whether the output starts with that line, i.e. the chosen page is
  // listed as page 1 under its German title.
  EXPECT_EQ(labelPage.out.rfind("page 1: " + std::string(label) + "\n", 0), 0u) << labelPage.out;
}

TEST_F(PropertiesEndToEnd, PicturesOfEveryPageAreWritten) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--manual-clock"}));
  const std::string folder = root() + "/pictures";
  // Picture files are named by page order and page name, e.g. 1-status.png.
  const KeloResult shown = Kelo({"properties", "--device", "--pictures", folder});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const auto status = kelo::testing::PngRead(folder + "/1-status.png");
  const auto about = kelo::testing::PngRead(folder + "/2-about.png");
  ASSERT_TRUE(status && about) << shown.out;
  // Template 105 is measured against the Status picture and 104 against the About picture.
  const std::pair<long, long> statusSheet = SheetSizeOfPage(105);
  const std::pair<long, long> aboutSheet = SheetSizeOfPage(104);
  // A lower bound only: a sheet showing a page of that size must measure more than these numbers.
  ASSERT_GT(statusSheet.first, 290);  // a page of 290 by 220 dialog units, and the sheet around it
  ASSERT_GT(statusSheet.second, 220);
  // Each picture must have exactly the size of the whole sheet window, not of the page alone.
  EXPECT_EQ(std::make_pair(static_cast<long>(status->width), static_cast<long>(status->height)), statusSheet);
  EXPECT_EQ(std::make_pair(static_cast<long>(about->width), static_cast<long>(about->height)), aboutSheet);
  // More than 1000 pixels must differ beyond the channel tolerance; a small difference would allow
  // both pictures to show the same page.
  EXPECT_GT(kelo::testing::PixelsDiffering(status->pixels, about->pixels, kelo::testing::kPictureChannelTolerance), 1000u)
      << "each picture shows its own page";
}

TEST_F(PropertiesEndToEnd, TheAboutPageShowsTheProductAndItsPicture) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--manual-clock"}));
  const KeloResult shown = Kelo({"properties", "--device", "--page", "About"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const std::map<int, Listed> page = ListedControls(shown.out);
  // Presence is asserted first, so a missing control fails with the listing rather than an
  // exception from at().
  ASSERT_TRUE(page.contains(1093) && page.contains(1094) && page.contains(1063)) << shown.out;
  EXPECT_EQ(page.at(1093).text, "Corvida RZ-T300 Windows Printer Driver");
  EXPECT_EQ(page.at(1094).text, "Version :  1.21");
  // Bitmap 103 of the installed picture module, zoomed by 1, 3/2 or 2 for the page's width.
  HMODULE pictures = LoadLibraryW(u"C:\\Windows\\System32\\zunares.dll");
  ASSERT_NE(pictures, nullptr);
  HBITMAP bitmap = LoadBitmapW(pictures, MAKEINTRESOURCEW(103));
  ASSERT_NE(bitmap, nullptr);
  BITMAP size{};
  ASSERT_TRUE(GetObjectW(bitmap, sizeof size, &size));
  DeleteObject(bitmap);
  FreeLibrary(pictures);
  std::vector<std::string> zoomed;
  for (int times : {2, 3, 4}) {
    // times / 2 gives zoom factors of 1, 3/2 and 2, with integer division. A 121 by 80 bitmap
    // gives "121x80 picture", "181x120 picture" and "242x160 picture".
    zoomed.push_back(std::to_string(size.bmWidth * times / 2) + "x" + std::to_string(size.bmHeight * times / 2) + " picture");
  }
  EXPECT_NE(std::find(zoomed.begin(), zoomed.end(), page.at(1063).state), zoomed.end()) << page.at(1063).state;
}

TEST_F(PropertiesEndToEnd, CleanPrintheadMakesThePrinterClean) {
  // The printer starts with ink at 50, so any use of ink shows as a value below 50.
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--manual-clock", "--ink", "50"}));
  ASSERT_EQ(PrinterValue(3, "activity"), "idle");
  const KeloResult clicked = Kelo({"properties", "--device", "--set", "Clean Printhead=click"});
  ASSERT_EQ(clicked.exitCode, 0) << clicked.err;
  EXPECT_EQ(PrinterValue(3, "activity"), "cleaning");
  // The cleaning ends on the printer's own clock and uses ink.
  ASSERT_TRUE(PrinterControl(3, {"clock", "advance", "600000"}));
  EXPECT_EQ(PrinterValue(3, "activity"), "idle");
  EXPECT_LT(std::stoi(PrinterValue(3, "ink_remaining")), 50);
}

TEST_F(PropertiesEndToEnd, ControlsTakeWhatAPersonDoes) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--manual-clock"}));
  // "on" checks the Mirror Image box, while "click" on Landscape leaves it listed as chosen.
  const KeloResult label = Kelo({"properties", "--page", "Label", "--set", "Mirror Image=on", "--set", "Landscape=click"});
  ASSERT_EQ(label.exitCode, 0) << label.err;
  const std::map<int, Listed> labelPage = ListedControls(label.out);
  ASSERT_TRUE(labelPage.contains(1043) && labelPage.contains(1008)) << label.out;
  EXPECT_EQ(labelPage.at(1043).state, "checked");
  EXPECT_EQ(labelPage.at(1008).state, "chosen");

  // A page can also be picked by its number, and a control by its id; a slider set to 30 lists its
  // state as "position 30 (...".
  const KeloResult appearance = Kelo({"properties", "--page", "2", "--set", "1004=30"});
  ASSERT_EQ(appearance.exitCode, 0) << appearance.err;
  const std::map<int, Listed> appearancePage = ListedControls(appearance.out);
  ASSERT_TRUE(appearancePage.contains(1004)) << appearance.out;
  EXPECT_TRUE(appearancePage.at(1004).state.starts_with("position 30 (")) << appearancePage.at(1004).state;
}

TEST_F(PropertiesEndToEnd, ALabelSizeChosenAndAppliedBecomesTheDefaults) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--manual-clock"}));
  // The third entry of the Size list: the model's third form, "Roll Paper 100(mm)x50(mm)".
  const KeloResult applied = Kelo({"properties", "--page", "Label", "--set", "1037=2", "--apply", "--defaults"});
  ASSERT_EQ(applied.exitCode, 0) << applied.err;
  const std::vector<BYTE> defaults = PrinterRecord(9);
  // 1008 bytes: the public record plus the driver's own part, as every record check in this file
  // expects.
  ASSERT_EQ(defaults.size(), 1008u);
  const auto* stored = reinterpret_cast<const DEVMODEW*>(defaults.data());
  EXPECT_EQ(stored->dmPaperSize, 0x4002);
  // DEVMODE paper sizes are in tenths of a millimetre, so 100 mm is 1000 and 50 mm is 500.
  EXPECT_EQ(stored->dmPaperWidth, 1000);  // 100 mm in tenths
  EXPECT_EQ(stored->dmPaperLength, 500);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stored->dmFormName)), u"Roll Paper 100(mm)x50(mm)");
  // The form-name field only counts when its bit is set in dmFields.
  EXPECT_TRUE(stored->dmFields & DM_FORMNAME);
}

TEST_F(PropertiesEndToEnd, MistakesAreNamed) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--manual-clock"}));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string said;
  };
  // Exit code 1 is expected for an unknown printer and 2 for a bad page, control or value. Each
  // message must name what was wrong.
  const Case cases[] = {
      {{"--printer", "Nobody"}, 1, "Nobody"},
      {{"--device", "--set", "Clean Head=click"}, 2, "no control \"Clean Head\""},
      {{"--device", "--set", "1027=2"}, 2, "takes \"click\""},
      {{"--device", "--page", "Label"}, 2, "no page \"Label\""},
      {{"--device", "--page", "2", "--set", "1027=click"}, 2, "no control \"1027\" on page 2"},
      {{"--page", "Appearance", "--set", "1004=1000"}, 2, "takes a number from"},
      {{"--page", "Label", "--set", "Mirror Image=maybe"}, 2, "takes \"click\", \"on\" or \"off\""},
      {{"--page", "Label", "--set", "1045=7"}, 2, "is disabled"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"properties"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const KeloResult result = Kelo(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.said;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  // Clean Printhead is named wrongly, given a value other than "click", or addressed on page 2
  // where it does not exist; none of these may press it.
  EXPECT_EQ(PrinterValue(3, "activity"), "idle") << "nothing was clicked";
}

TEST_F(PropertiesEndToEnd, DefaultsAppliedOnTheDocumentSheetAreWhereLaterJobsStart) {
  // No --manual-clock here: the job must print on its own, at the given speed.
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--speed", "60000"}));
  // The printer's own record: matte paper (9), medium quality (-3), 4 copies.
  HANDLE printer = PrinterOpen();
  std::u16string name(kPrinterName, kPrinterName + std::strlen(kPrinterName));
  // A 1008-byte buffer holds the full record, public and driver parts.
  std::vector<BYTE> record(1008);
  auto* devMode = reinterpret_cast<DEVMODEW*>(record.data());
  // DM_OUT_BUFFER with no input record fills devMode with the driver's current record for this
  // printer.
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), devMode, nullptr, DM_OUT_BUFFER), IDOK);
  ClosePrinter(printer);
  SettingsFilesRemove();  // that merge saved the settings files; the sheet is to start from the printer's record
  devMode->dmMediaType = 9;
  devMode->dmPrintQuality = -3;
  devMode->dmCopies = 4;
  ASSERT_TRUE(PrinterRecordSet(record)) << GetLastError();
  // Before the sheet is applied with --defaults there is no per-user record at level 9.
  ASSERT_TRUE(PrinterRecord(9).empty()) << "no user's record yet";

  // Applying the document sheet unchanged as defaults is expected to copy the printer's record
  // into the user's.
  const KeloResult applied = Kelo({"properties", "--printer", kPrinterName, "--apply", "--defaults"});
  ASSERT_EQ(applied.exitCode, 0) << applied.err;
  const std::vector<BYTE> defaults = PrinterRecord(9);
  ASSERT_EQ(defaults.size(), 1008u);
  const auto* stored = reinterpret_cast<const DEVMODEW*>(defaults.data());
  EXPECT_EQ(stored->dmCopies, 4);
  EXPECT_EQ(stored->dmMediaType, 9u);
  EXPECT_EQ(stored->dmPrintQuality, -3);

  // The printer's own record changes; a job still starts from the user's.
  devMode->dmMediaType = 5;
  devMode->dmCopies = 6;
  ASSERT_TRUE(PrinterRecordSet(record)) << GetLastError();
  SettingsFilesRemove();
  const unsigned job = SamplePrint(1);
  // SamplePrint reports problems with EXPECT, so HasFailure is checked before its pages are read.
  ASSERT_FALSE(HasFailure());
  const std::vector<BYTE> sent = JobRecord(job);
  ASSERT_EQ(sent.size(), 1008u);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(sent.data())->dmCopies, 4);
  EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(sent.data())->dmMediaType, 9u);
  PageHeader header;
  const std::string page = PrintedPages(printed_)[0];
  ASSERT_GE(page.size(), static_cast<size_t>(PAGE_HEADER_SIZE));
  // The page header is decoded from the start of the printed page; the size check above ensures
  // enough bytes are there.
  PageHeaderDecode(reinterpret_cast<const BYTE*>(page.data()), &header);
  EXPECT_EQ(header.Copies, 4);
  EXPECT_EQ(header.MediaType, 9);
}

TEST_F(PropertiesEndToEnd, AppearanceAndLayoutAppliedAsDefaultsReachTheNextJob) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--speed", "60000"}));
  // A first job with no changed settings gives a baseline page whose raster the adjusted page is
  // compared with.
  SamplePrint(1);
  ASSERT_FALSE(HasFailure());
  const std::string plain = PrintedPages(printed_)[0];

  // Brightness 30, contrast 20, red 40 and Draft; then 3 copies and a cut every 2 labels.
  const KeloResult appearance = Kelo({"properties", "--printer", kPrinterName, "--page", "Appearance", "--set", "1004=30", "--set",
                                      "1005=20", "--set", "1001=40", "--set", "1065=3", "--apply", "--defaults"});
  ASSERT_EQ(appearance.exitCode, 0) << appearance.err;
  const KeloResult layout = Kelo({"properties", "--printer", kPrinterName, "--page", "Layout", "--set", "1040=3", "--set", "1016=click",
                                  "--set", "1042=2", "--apply", "--defaults"});
  ASSERT_EQ(layout.exitCode, 0) << layout.err;
  // With the settings files gone, only the level-9 record saved by --defaults can carry the
  // changes into the job.
  SettingsFilesRemove();  // the job starts from the printer's printing defaults alone

  // 2 because the virtual printer's page count includes the baseline page.
  const unsigned job = SamplePrint(2);
  ASSERT_FALSE(HasFailure());
  const std::vector<BYTE> sent = JobRecord(job);
  ASSERT_EQ(sent.size(), 1008u);
  DocumentSettings record{};
  // The record's leading bytes are read as DocumentSettings: the public DEVMODE part as dmPublic
  // and the driver's fields as ext.
  std::memcpy(&record, sent.data(), sizeof record);
  EXPECT_EQ(record.ext.Bright, 30);
  EXPECT_EQ(record.ext.Contrast, 20);
  EXPECT_EQ(record.ext.ColorR, 40);
  // -1 is the DEVMODE draft resolution value, matching the Draft choice made with 1065=3.
  EXPECT_EQ(record.dmPublic.dmPrintQuality, -1);
  EXPECT_EQ(record.dmPublic.dmCopies, 3);
  EXPECT_EQ(record.ext.CutMode, 1u);
  EXPECT_EQ(record.ext.cutPages, 2u);

  const std::string adjusted = PrintedPages(printed_)[1];
  ASSERT_GE(adjusted.size(), static_cast<size_t>(PAGE_HEADER_SIZE));
  PageHeader header;
  PageHeaderDecode(reinterpret_cast<const BYTE*>(adjusted.data()), &header);
  EXPECT_EQ(header.Copies, 3);
  EXPECT_EQ(header.CutMode, 1);
  EXPECT_EQ(header.cutPages, 2);
  // In the printed header, draft quality is coded as 1.
  EXPECT_EQ(header.Quality, 1);  // draft
  // Brightness, contrast and red change the pixels, so the raster after the header must differ
  // from the baseline's.
  EXPECT_NE(adjusted.substr(PAGE_HEADER_SIZE), plain.substr(PAGE_HEADER_SIZE));
}

TEST_F(PropertiesEndToEnd, ALabelSizeAddedInTheManageLabelsDialogIsSelectedAndPrinted) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--speed", "60000"}));
  const std::string pictures = root() + "/pictures";
  // The dialog left open is listed, drawn and cancelled.
  const KeloResult looked =
      Kelo({"properties", "--printer", kPrinterName, "--page", "Label", "--set", "1038=click", "--pictures", pictures});
  ASSERT_EQ(looked.exitCode, 0) << looked.err;
  EXPECT_NE(looked.out.find("dialog: page 0: Manage labels"), std::string::npos) << looked.out;
  EXPECT_NE(looked.out.find("cancelled"), std::string::npos) << looked.out;
  bool drawn = false;
  // A dialog picture is recognised only by a file name starting with "dialog-".
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) drawn |= entry.path().filename().string().starts_with("dialog-");
  EXPECT_TRUE(drawn);

  // Name, width and length typed into the dialog, Add, OK: the page selects the new size.
  const KeloResult added =
      Kelo({"properties", "--printer", kPrinterName, "--page", "Label", "--set", "1038=click", "--set", "1030=Label 60x40", "--set",
            "1045=60", "--set", "1029=40", "--set", "1026=click", "--set", "1=click", "--apply", "--defaults"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_NE(added.out.find("\"Label 60x40\""), std::string::npos) << added.out;
  SettingsFilesRemove();

  const unsigned job = SamplePrint(1);
  ASSERT_FALSE(HasFailure());
  const std::vector<BYTE> sent = JobRecord(job);
  ASSERT_EQ(sent.size(), 1008u);
  const auto* record = reinterpret_cast<const DEVMODEW*>(sent.data());
  // 60 mm and 40 mm in tenths of a millimetre.
  EXPECT_EQ(record->dmPaperWidth, 600);
  EXPECT_EQ(record->dmPaperLength, 400);
  PageHeader header;
  const std::string page = PrintedPages(printed_)[0];
  ASSERT_GE(page.size(), static_cast<size_t>(PAGE_HEADER_SIZE));
  PageHeaderDecode(reinterpret_cast<const BYTE*>(page.data()), &header);
  // The header's pixel sides follow from 60000 for the 60 mm width and 40000 for the 40 mm length,
  // at the model's resolution.
  EXPECT_EQ(header.Width, PageSidePixels(60000, PAGE_MODEL_DPI));
  EXPECT_EQ(header.Height, PageSidePixels(40000, PAGE_MODEL_DPI));
}

TEST_F(PropertiesEndToEnd, TheLayoutPagesFileDialogTakesThePathGiven) {
  ASSERT_NO_FATAL_FAILURE(MachineStart({"--speed", "60000"}));
  const std::string profile = "c:\\profiles\\matte paper.icm";
  // The --file path is the answer given to the file dialog opened by clicking 1008 on the Layout
  // page; 1026 is then clicked.
  const KeloResult applied = Kelo({"properties", "--printer", kPrinterName, "--page", "Layout", "--set", "1008=click", "--file", profile,
                                   "--set", "1026=click", "--apply", "--defaults"});
  ASSERT_EQ(applied.exitCode, 0) << applied.err;
  EXPECT_NE(applied.out.find("file dialog \"Select Path & FileName\": " + profile), std::string::npos) << applied.out;
  const std::vector<BYTE> defaults = PrinterRecord(9);
  ASSERT_EQ(defaults.size(), 1008u);
  DocumentSettings record{};
  std::memcpy(&record, defaults.data(), sizeof record);
  // Choosing a profile file leaves the colour mode at 2, with the path stored verbatim.
  EXPECT_EQ(record.ext.CmsMode, 2u);
  EXPECT_EQ(std::string(record.ext.CmsProfile), profile);

  // Without --file the dialog is cancelled and the page keeps what it had.
  const KeloResult cancelled = Kelo({"properties", "--printer", kPrinterName, "--page", "Layout", "--set", "1026=click"});
  ASSERT_EQ(cancelled.exitCode, 0) << cancelled.err;
  EXPECT_NE(cancelled.out.find("file dialog \"Select Path & FileName\": cancelled"), std::string::npos) << cancelled.out;
  // The Layout page still shows the profile's file name from the saved defaults after the dialog
  // is cancelled.
  EXPECT_NE(cancelled.out.find("\"matte paper.icm\""), std::string::npos) << cancelled.out;
}

}  // namespace
