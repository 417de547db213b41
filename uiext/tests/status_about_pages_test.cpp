// The Status and About pages in real sheets: keloui opens the device sheet and the document
// sheet through the common property-sheet service, keloext adds its pages, the tests'
// maintenance client answers, and the scripted user reads, clicks and applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "builtin_texts.h"
#include "keloext_fixture.h"
#include "keloext_ids.h"
#include "sheet/dlg_sheet_data.h"

namespace kelo::testing {
namespace {

// What the sheet function went through, seen by a wrapper around keloui's: the page handles
// its block holds after INIT, each result a page reported with the Result it left, and the
// Applied flags of the Status and About pages just before DESTROY frees the block.
struct SheetRecord {
  // keloui's own sheet function, which RecordingSheet forwards every call to. SheetOfKindOpen sets
  // it before the sheet opens, because the wrapper calls it without checking it first.
  PFNPROPSHEETUI host = nullptr;
  HANDLE statusPage = nullptr;
  HANDLE aboutPage = nullptr;
  // One pair per SET_RESULT call: the hSetResult of the SETRESULT_INFO in lParam, and the
  // info->Result left after keloui handled the call. A page that reports twice leaves two pairs.
  std::vector<std::pair<HANDLE, ULONG_PTR>> results;
  // Copied from the block while it still exists, on the DESTROY call, before keloui frees it.
  ULONGLONG statusApplied = 0;
  ULONGLONG aboutApplied = 0;
};

// A single global record, because the wrapper is a plain function pointer with no context of its
// own. SetUp resets it, so no handles or results carry over from one test to the next.
SheetRecord sheetRecord;

// The order around the forwarded call matters. DESTROY is read before keloui frees the block, and
// INIT is read after keloui has filled UserData. Reading either on the other side of the call
// would see a freed or not yet set block.
LONG CALLBACK RecordingSheet(PPROPSHEETUI_INFO info, LPARAM lParam) {
  const auto* before = reinterpret_cast<const DlgSheetData*>(info->UserData);
  if (info->Reason == PROPSHEETUI_REASON_DESTROY && before != nullptr) {
    sheetRecord.statusApplied = before->StatusPage.Applied;
    sheetRecord.aboutApplied = before->AboutPage.Applied;
  }
  const LONG result = sheetRecord.host(info, lParam);
  const auto* data = reinterpret_cast<const DlgSheetData*>(info->UserData);
  if (info->Reason == PROPSHEETUI_REASON_INIT && data != nullptr) {
    sheetRecord.statusPage = data->StatusPage.hPage;
    sheetRecord.aboutPage = data->AboutPage.hPage;
  }
  // A SET_RESULT call with a zero lParam carries no SETRESULT_INFO, so it records nothing.
  if (info->Reason == PROPSHEETUI_REASON_SET_RESULT && lParam != 0) {
    sheetRecord.results.emplace_back(reinterpret_cast<const SETRESULT_INFO*>(lParam)->hSetResult, info->Result);
  }
  return result;
}

// The expectations in this file show how the page renders these fields. Free memory is shown in
// whole Mb: 3145728 shows "3", 1048575 shows "0", and 4294967295 shows "4095". Ink of 0 shows
// "Empty Ink", 1 to 14 show "Low Ink", and 15 and up show the number. Magenta and yellow default
// to zero, so most cases expect "0" there.
StatusReply Reply(INT comStatus, DWORD printStatus, DWORD queueCount, DWORD paperStatus, DWORD inkRemaining, DWORD freeMemory,
                  DWORD magenta = 0, DWORD yellow = 0) {
  StatusReply reply{};
  reply.ComStatus = comStatus;
  reply.Status.PrintStatus = printStatus;
  reply.Status.QueueCount = queueCount;
  reply.Status.PaperStatus = paperStatus;
  reply.Status.InkRemaining = inkRemaining;
  reply.Status.MagentaLevel = magenta;
  reply.Status.YellowLevel = yellow;
  reply.Status.FreeMemory = freeMemory;
  return reply;
}

// The value fields of the Status page and its status line, as shown.
struct Shown {
  // The field order matches ShownOn and PrintTo. The defaulted == compares all eight, so a stale
  // or unexpected status line fails a comparison just as a wrong field does.
  std::u16string printer, queue, paper, ink, memory, magenta, yellow, line;
  bool operator==(const Shown&) const = default;
};

// gtest finds this by argument lookup and prints a Shown as a list of its eight texts in failure
// messages.
void PrintTo(const Shown& shown, std::ostream* out) {
  *out << ::testing::PrintToString(std::vector<std::u16string>{shown.printer, shown.queue, shown.paper, shown.ink, shown.memory,
                                                               shown.magenta, shown.yellow, shown.line});
}

// The English text of the line. The German test expects its own wording instead.
constexpr char16_t kUnknownLine[] = u"The printer status is unknown";

// The zoom of the product picture on a page `width` pixels wide: twice above 1000 pixels, as
// it is up to 800, else one and a half times.
SIZE ZoomedSize(int width, SIZE bitmap) {
  // The three cases as traced: width 1200 gives 2/1, width 800 gives 1/1, and width 900 gives 3/2.
  // So a 201 by 100 bitmap becomes 301 by 150 at width 900, because integer division truncates.
  const int numerator = width > 1000 ? 2 : width <= 800 ? 1 : 3;
  const int denominator = width > 1000 || width <= 800 ? 1 : 2;
  return {bitmap.cx * numerator / denominator, bitmap.cy * numerator / denominator};
}

// The size of the committed product bitmap, from its file header.
SIZE ProductBitmapSize() {
  // In the BMP layout, offsets 18 and 22 hold the 32-bit width and height. at() throws if the file
  // is shorter than 26 bytes.
  const std::string file = ReadHostFile(KELO_PRODUCT_PICTURE);
  auto number = [&file](size_t at) {
    DWORD value = 0;
    // The loop walks from the highest byte down, shifting 8 bits each step, so the byte at `at`
    // ends up least significant. For example, bytes 2C 01 00 00 give 300.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(file.at(at + static_cast<size_t>(i)));
    return static_cast<LONG>(value);
  };
  // The cast to LONG keeps the sign that a BMP height field can carry.
  return {number(18), number(22)};
}

enum class Sheet { kDevice, kDocument };

class StatusAboutPagesTest : public KeloextTest {
 protected:
  void SetUp() override {
    KeloextTest::SetUp();
    // Resets the global record that RecordingSheet writes into.
    sheetRecord = SheetRecord{};
    // Creates the host folder that SettingsFilesExist looks in for the settings files written by
    // the OK of a document sheet.
    std::filesystem::create_directories(HostPath("c:\\temp"));
  }

  // Opens `kind` of sheet through the recording wrapper; the sheet's window.
  HWND SheetOfKindOpen(Sheet kind) {
    if (kind == Sheet::kDevice) {
      // The header and host are set before SheetOpen, because the wrapper forwards from the very
      // first callback. The header lives in a member so it outlives the open sheet that points to
      // it.
      deviceHeader_ = {sizeof deviceHeader_, 0, printer_, const_cast<LPWSTR>(kPrinterName)};
      sheetRecord.host = reinterpret_cast<PFNPROPSHEETUI>(deviceSheets_);
      return SheetOpen(RecordingSheet, &deviceHeader_);
    }
    // The output buffer is the public DEVMODE of output_, but its size is that of all of output_.
    // DM_OUT_BUFFER | DM_IN_PROMPT asks for a prompting sheet that writes its result into output_.
    documentHeader_ = {
        sizeof documentHeader_,      0, printer_, const_cast<LPWSTR>(kPrinterName), nullptr, &output_.dmPublic, sizeof output_,
        DM_OUT_BUFFER | DM_IN_PROMPT};
    sheetRecord.host = reinterpret_cast<PFNPROPSHEETUI>(documentSheets_);
    return SheetOpen(RecordingSheet, &documentHeader_);
  }

  // The tab of the Status and of the About page in each sheet.
  static int StatusTab(Sheet kind) { return kind == Sheet::kDevice ? 0 : 3; }
  // The device sheet puts Status and About first. The document sheet has three pages before them.
  static int AboutTab(Sheet kind) { return kind == Sheet::kDevice ? 1 : 4; }

  // Shows the page of tab `tab`; its window.
  HWND PageShow(HWND sheet, int tab) const {
    user_.SelectTab(sheet, tab);
    // The page is read after the tab is selected, so the result is the window of the page just
    // shown.
    return user_.CurrentPage(sheet);
  }

  // Opens a sheet of `kind` and shows its Status page (*sheet is the sheet's window).
  HWND StatusPageOpen(Sheet kind, HWND* sheet) {
    *sheet = SheetOfKindOpen(kind);
    // A sheet that failed to open yields a null page, which the callers' ASSERT_NE catches.
    if (*sheet == nullptr) return nullptr;
    return PageShow(*sheet, StatusTab(kind));
  }

  std::u16string TextOf(HWND page, int id) const { return user_.Text(GetDlgItem(page, id)); }

  // The field order matches Shown's.
  Shown ShownOn(HWND page) const {
    return {TextOf(page, IDC_STATUS_PRINTER_VALUE), TextOf(page, IDC_STATUS_QUEUE_VALUE),  TextOf(page, IDC_STATUS_PAPER_VALUE),
            TextOf(page, IDC_STATUS_INK_VALUE),     TextOf(page, IDC_STATUS_MEMORY_VALUE), TextOf(page, IDC_STATUS_MAGENTA_VALUE),
            TextOf(page, IDC_STATUS_YELLOW_VALUE),  TextOf(page, IDC_STATUS_LINE)};
  }

  // A person's click on Refresh. Per kButtons, it makes one GetPrinterStatus call.
  void Refresh(HWND page) const { user_.Click(GetDlgItem(page, IDC_STATUS_REFRESH)); }

  // What a person cannot click (the control is hidden) the page still answers when told.
  static void ClickedTell(HWND page, int id) {
    // SendMessageA returns only after the page has handled the command, so any call it makes is
    // already recorded. The control handle goes in lParam, as with a real click.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }

  // Ends the sheet with `button`; false when it did not end as told.
  bool SheetEnd(HWND sheet, SheetButton button) {
    user_.Press(sheet, button);
    // Wait gives the sheet's end result. Only OK must end in CPSUI_OK, and any other button must
    // end in CPSUI_CANCEL.
    return ui_->Wait() == (button == SheetButton::kOk ? CPSUI_OK : CPSUI_CANCEL);
  }

  bool SettingsFilesExist() const {
    // Either settings file counts as written.
    return std::filesystem::exists(HostPath("c:\\temp\\kelocfgv1.g")) || std::filesystem::exists(HostPath("c:\\temp\\kelocfgv2.g"));
  }

  DEVICEPROPERTYHEADER deviceHeader_{};
  DOCUMENTPROPERTYHEADER documentHeader_{};
  DocumentSettings output_{};
};

// Used as the instantiation suffix, which becomes part of the gtest test names.
std::string SheetName(Sheet kind) { return kind == Sheet::kDevice ? "DeviceSheet" : "DocumentSheet"; }

class EachSheetTest : public StatusAboutPagesTest, public ::testing::WithParamInterface<Sheet> {};

// --- What the Status page shows -----------------------------------------------------------

TEST_P(EachSheetTest, TheStatusPageNamesItsPartsAndShowsTheRecordReadWhenItOpens) {
  // The answer is set before the sheet opens, because the Status page reads the record as it
  // opens.
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 4, 2, 26, 9, 3145728)));
  HWND sheet = nullptr;
  HWND page = StatusPageOpen(GetParam(), &sheet);
  ASSERT_NE(page, nullptr);
  // Confirms that the shown tab is the Status dialog itself, not another page.
  EXPECT_EQ(KeloPlatformDialogTemplateId(page), IDD_STATUS_PAGE);

  const std::pair<int, const char16_t*> texts[] = {
      {IDC_STATUS_GROUP, u"Status"},     {IDC_STATUS_QUEUE_TEXT, u"Queue"},          {IDC_STATUS_PRINTER_TEXT, u"Printer Status"},
      {IDC_STATUS_PAPER_TEXT, u"Paper"}, {IDC_STATUS_INK_GROUP, u"Ink Remaining"},   {IDC_STATUS_MEMORY_GROUP, u"Free Memory"},
      {IDC_STATUS_REFRESH, u"Refresh"},  {IDC_STATUS_CLEAN, u"Clean Printhead"},     {IDC_STATUS_CHECK, u"Check Status"},
      {IDC_STATUS_EJECT, u"EjectPaper"}, {IDC_STATUS_CARTRIDGE_ON, u"Cartridge ON"}, {IDC_STATUS_CARTRIDGE_OFF, u"Cartridge OFF"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(TextOf(page, id), text) << id;
  // The unit labels have no ids checked here, so they are found by their text.
  for (const char16_t* unit : {u"%", u"Mb"}) {
    HWND label = user_.FindByText(page, unit);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(user_.Shown(label));
  }

  // Traced from the reply: print status 4 shows Idle, queue 2 shows "2", paper 26 shows No Paper,
  // ink 9 shows Low Ink, and 3145728 bytes shows "3". The empty line means a record came.
  EXPECT_EQ(ShownOn(page), (Shown{u"Idle", u"2", u"No Paper", u"Low Ink", u"3", u"0", u"0", u""}));
  // Opening the page makes exactly one call, and no other call happens before Cancel.
  EXPECT_EQ(MaintenanceCalls(), std::vector<std::string>{"GetPrinterStatus"});
  EXPECT_EQ(MaintenanceLastPrinter(), printer_);
  EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
}

TEST_P(EachSheetTest, OkAppliesTheStatusAndAboutPagesEachReportingItsOwnHandle) {
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 4, 0, 0, 50, 0)));
  HWND sheet = nullptr;
  ASSERT_NE(StatusPageOpen(GetParam(), &sheet), nullptr);
  // Shows the About page too, so both pages have been shown before OK.
  ASSERT_NE(PageShow(sheet, AboutTab(GetParam())), nullptr);
  // Cleared after opening and before OK, so any file found later comes from the OK alone.
  SettingsFilesClear();
  ASSERT_NE(sheetRecord.statusPage, nullptr);
  ASSERT_NE(sheetRecord.aboutPage, nullptr);
  // The two handles must differ, or counting the pairs per handle could not tell the pages apart.
  EXPECT_NE(sheetRecord.statusPage, sheetRecord.aboutPage);

  ASSERT_TRUE(SheetEnd(sheet, SheetButton::kOk));
  const auto& results = sheetRecord.results;
  for (HANDLE page : {sheetRecord.statusPage, sheetRecord.aboutPage}) {
    // Each page reports result 1 exactly once under its own handle. A second report, or one under
    // the other handle, fails the count.
    EXPECT_EQ(std::count(results.begin(), results.end(), std::pair<HANDLE, ULONG_PTR>(page, 1)), 1) << page;
  }
  EXPECT_EQ(sheetRecord.statusApplied, 1u);
  EXPECT_EQ(sheetRecord.aboutApplied, 1u);
  // Only a document sheet keeps settings: its set-results write the files, the device
  // sheet's write nothing.
  EXPECT_EQ(SettingsFilesExist(), GetParam() == Sheet::kDocument);
}

INSTANTIATE_TEST_SUITE_P(Sheets, EachSheetTest, ::testing::Values(Sheet::kDevice, Sheet::kDocument),
                         [](const auto& test) { return SheetName(test.param); });

struct RecordCase {
  const char* name;
  StatusReply reply;
  Shown shown;
};

// clang-format off
const RecordCase kRecords[] = {
    {"Error",            Reply(1, 0, 0, 0, 15, 0),                 {u"Error",    u"0", u"No Error",              u"15",        u"0",    u"0", u"0", u""}},
    {"Busy",             Reply(1, 2, 1, 2, 100, 1048576),          {u"Busy",     u"1", u"Cover Open",            u"100",       u"1",    u"0", u"0", u""}},
    {"Checking",         Reply(1, 8, 63, 4, 14, 1048575),          {u"Checking", u"63", u"Jam",                  u"Low Ink",   u"0",    u"0", u"0", u""}},
    {"PrintStatusOne",   Reply(1, 1, 0, 5, 1, 0),                  {u"Unknown",  u"0", u"Jam",                   u"Low Ink",   u"0",    u"0", u"0", u""}},
    {"PrintStatusThree", Reply(1, 3, 0, 6, 0, 0),                  {u"Unknown",  u"0", u"No Ink, Ink Reject",    u"Empty Ink", u"0",    u"0", u"0", u""}},
    {"LoadError",        Reply(1, 16, 0, 12, 16, 0),               {u"Unknown",  u"0", u"Load Error",            u"16",        u"0",    u"0", u"0", u""}},
    {"NoInkCoverOpen",   Reply(1, 0xFFFFFFFF, 0, 23, 99, 0),       {u"Unknown",  u"0", u"No Ink And Cover Open", u"99",        u"0",    u"0", u"0", u""}},
    {"NoPaper",          Reply(1, 4, 0, 26, 0, 0),                 {u"Idle",     u"0", u"No Paper",              u"Empty Ink", u"0",    u"0", u"0", u""}},
    {"PaperOne",         Reply(1, 4, 0, 1, 15, 0),                 {u"Idle",     u"0", u"Unknown",               u"15",        u"0",    u"0", u"0", u""}},
    {"PaperSeven",       Reply(1, 4, 0, 7, 15, 0),                 {u"Idle",     u"0", u"Unknown",               u"15",        u"0",    u"0", u"0", u""}},
    {"PaperLast",        Reply(1, 4, 0, 0xFFFFFFFF, 15, 0),        {u"Idle",     u"0", u"Unknown",               u"15",        u"0",    u"0", u"0", u""}},
    // Counts are unsigned: the highest bit is not a sign.
    {"Unsigned",         Reply(1, 4, 0xFFFFFFFF, 0, 0x80000000, 0xFFFFFFFF, 0x80000000, 4294967295),
                         {u"Idle", u"4294967295", u"No Error", u"2147483648", u"4095", u"2147483648", u"4294967295", u""}},
    {"MagentaYellow",    Reply(1, 4, 0, 0, 15, 3145728, 42, 7),    {u"Idle",     u"0", u"No Error",              u"15",        u"3",    u"42", u"7", u""}},
};
// clang-format on

TEST_F(StatusAboutPagesTest, EachRecordShowsItsFieldsAsTheirTablesSay) {
  // Opened once on the device sheet. The records below all go through the same page.
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 4, 0, 0, 50, 0)));
  HWND sheet = nullptr;
  HWND page = StatusPageOpen(Sheet::kDevice, &sheet);
  ASSERT_NE(page, nullptr);
  // Each record is refreshed onto the page left by the one before it, so a field the page failed
  // to overwrite would fail the comparison.
  for (const RecordCase& record : kRecords) {
    ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, record.reply));
    Refresh(page);
    EXPECT_EQ(ShownOn(page), record.shown) << record.name;
  }
  EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
}

TEST_F(StatusAboutPagesTest, TheHiddenControlsStayHidden) {
  ASSERT_NO_FATAL_FAILURE(Install());
  // Magenta and yellow are nonzero here, so the hidden fields must still receive the reply's
  // values.
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 4, 0, 0, 50, 0, 11, 12)));
  HWND sheet = nullptr;
  HWND page = StatusPageOpen(Sheet::kDevice, &sheet);
  ASSERT_NE(page, nullptr);
  // Each hidden control must exist, since ASSERT_NE fails on a missing one, yet must not be shown.
  for (int id : {IDC_STATUS_CHECK, IDC_STATUS_EJECT, IDC_STATUS_CARTRIDGE_ON, IDC_STATUS_CARTRIDGE_OFF, IDC_STATUS_MAGENTA_VALUE,
                 IDC_STATUS_YELLOW_VALUE}) {
    HWND control = GetDlgItem(page, id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_FALSE(user_.Shown(control)) << id;
  }
  for (const char16_t* label : {u"Magenta", u"Yellow"}) {
    HWND control = user_.FindByText(page, label);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(user_.Shown(control));
  }
  // These two visible buttons match the shown flags in kButtons.
  for (int id : {IDC_STATUS_REFRESH, IDC_STATUS_CLEAN}) EXPECT_TRUE(user_.Shown(GetDlgItem(page, id))) << id;
  // Hidden or not, these fields are filled from the record.
  EXPECT_EQ(TextOf(page, IDC_STATUS_MAGENTA_VALUE), u"11");
  EXPECT_EQ(TextOf(page, IDC_STATUS_YELLOW_VALUE), u"12");
  EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
}

// --- Calls that bring no record -------------------------------------------------------------

struct NoRecordCase {
  const char* name;
  BOOL result;
  INT comStatus;
};

TEST_F(StatusAboutPagesTest, ACallWithoutARecordShowsTheUnknownLineAndKeepsTheFields) {
  ASSERT_NO_FATAL_FAILURE(Install());
  // Queue 7 makes the good state easy to tell apart from the 99 the failing replies carry.
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 4, 7, 26, 9, 3145728)));
  HWND sheet = nullptr;
  HWND page = StatusPageOpen(Sheet::kDevice, &sheet);
  ASSERT_NE(page, nullptr);
  const Shown good{u"Idle", u"7", u"No Paper", u"Low Ink", u"3", u"0", u"0", u""};
  ASSERT_EQ(ShownOn(page), good);
  // Only the line changes. Every field must keep the last good record.
  Shown unknown = good;
  unknown.line = kUnknownLine;
  // Three ways a call brings no record: a negative ComStatus, a zero ComStatus, or the call itself
  // returning FALSE.
  for (const NoRecordCase& call :
       {NoRecordCase{"NotAnswered", TRUE, -3}, NoRecordCase{"ComStatusZero", TRUE, 0}, NoRecordCase{"CallFailed", FALSE, 1}}) {
    // The reply's record differs from what the page shows: none of it may show.
    ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(call.result, Reply(call.comStatus, 2, 99, 0, 50, 1 << 30, 5, 6)));
    Refresh(page);
    EXPECT_EQ(ShownOn(page), unknown) << call.name;
  }
  // The next good record shows and empties the line again.
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 2, 1, 0, 15, 0)));
  Refresh(page);
  // Traced: status 2 shows Busy, queue 1, paper 0 shows No Error, ink 15, and memory 0.
  EXPECT_EQ(ShownOn(page), (Shown{u"Busy", u"1", u"No Error", u"15", u"0", u"0", u"0", u""}));
  EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
}

TEST_F(StatusAboutPagesTest, OpeningWithNoPrinterAnsweringShowsTheUnknownLineAndEmptyFields) {
  ASSERT_NO_FATAL_FAILURE(Install());
  // Each case opens its own sheet, so no record was ever shown. The reply still carries a full
  // record that must not appear.
  for (const NoRecordCase& call : {NoRecordCase{"NotAnswered", TRUE, -1}, NoRecordCase{"CallFailed", FALSE, 0}}) {
    ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(call.result, Reply(call.comStatus, 4, 3, 26, 9, 3145728)));
    HWND sheet = nullptr;
    HWND page = StatusPageOpen(Sheet::kDevice, &sheet);
    ASSERT_NE(page, nullptr);
    // With no earlier record, every field is empty and only the line is filled.
    EXPECT_EQ(ShownOn(page), (Shown{u"", u"", u"", u"", u"", u"", u"", kUnknownLine})) << call.name;
    EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
  }
}

// --- The buttons ----------------------------------------------------------------------------

struct ButtonCase {
  int id;
  // Must agree with whether the control is visible, since the test checks it before clicking.
  bool shown;        // a person clicks it; else the page is told of a click
  const char* call;  // as the tests' maintenance client reports it
  // The print status of the reply set for this button. Each one differs from the status before it,
  // so a reply that failed to show leaves a mismatching field.
  DWORD printStatus;
  const char16_t* printStatusText;
};

// The printer field runs from Idle at opening through Error, Busy, Checking, Error, Busy,
// Checking. Each reply changes the printer field, and the two cartridge buttons differ only in
// their argument.
const ButtonCase kButtons[] = {
    {IDC_STATUS_REFRESH, true, "GetPrinterStatus", 0, u"Error"},
    {IDC_STATUS_CLEAN, true, "PrnHeadClening 0", 2, u"Busy"},
    {IDC_STATUS_CHECK, false, "CheckStatus", 8, u"Checking"},
    {IDC_STATUS_EJECT, false, "EjectPaper", 0, u"Error"},
    {IDC_STATUS_CARTRIDGE_ON, false, "ChangeCartridge 0", 2, u"Busy"},
    {IDC_STATUS_CARTRIDGE_OFF, false, "ChangeCartridge 1", 8, u"Checking"},
};

TEST_F(StatusAboutPagesTest, EachButtonMakesItsCallForTheSheetsPrinterAndShowsItsReply) {
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 4, 0, 0, 50, 0)));
  HWND sheet = nullptr;
  HWND page = StatusPageOpen(Sheet::kDevice, &sheet);
  ASSERT_NE(page, nullptr);
  for (const ButtonCase& button : kButtons) {
    SCOPED_TRACE(button.call);
    ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, button.printStatus, 0, 0, 50, 0)));
    // Counting the calls before and after proves each click makes exactly one new call.
    const size_t callsBefore = MaintenanceCalls().size();
    HWND control = GetDlgItem(page, button.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(user_.Shown(control), button.shown);
    // Visible buttons get a person's click. Hidden ones can only be told of a click.
    if (button.shown) {
      user_.Click(control);
    } else {
      ClickedTell(page, button.id);
    }
    const std::vector<std::string> calls = MaintenanceCalls();
    ASSERT_EQ(calls.size(), callsBefore + 1);
    EXPECT_EQ(calls.back(), button.call);
    EXPECT_EQ(MaintenanceLastPrinter(), printer_);
    // The button's own reply reaches the page, not only the Refresh reply.
    EXPECT_EQ(TextOf(page, IDC_STATUS_PRINTER_VALUE), button.printStatusText);
  }
  // Another notification of a button, or a click of a control that is no button, calls nothing.
  const size_t callsBefore = MaintenanceCalls().size();
  // BN_SETFOCUS from the Refresh button is a notification other than a click.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_STATUS_REFRESH, BN_SETFOCUS),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_STATUS_REFRESH)));
  // BN_CLICKED with the id of the status line, a control that is no button.
  ClickedTell(page, IDC_STATUS_LINE);
  EXPECT_EQ(MaintenanceCalls().size(), callsBefore);
  EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
}

// --- Languages ------------------------------------------------------------------------------

TEST_F(StatusAboutPagesTest, WithGermanAsTheSystemLanguageTheStatusPageSpeaksGerman) {
  // 0x0407 is the LANGID for German (Germany). It is set before Install and before the sheet
  // opens.
  KeloPlatformSetSystemLangID(0x0407);
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 4, 5, 26, 9, 3145728)));
  HWND sheet = nullptr;
  HWND page = StatusPageOpen(Sheet::kDevice, &sheet);
  ASSERT_NE(page, nullptr);
  const std::pair<int, const char16_t*> texts[] = {
      {IDC_STATUS_GROUP, u"Status"},          {IDC_STATUS_QUEUE_TEXT, u"Warteschlange"},     {IDC_STATUS_PRINTER_TEXT, u"Druckerstatus"},
      {IDC_STATUS_PAPER_TEXT, u"Papier"},     {IDC_STATUS_INK_GROUP, u"Verbleibende Tinte"}, {IDC_STATUS_MEMORY_GROUP, u"Freier Speicher"},
      {IDC_STATUS_REFRESH, u"Aktualisieren"}, {IDC_STATUS_CLEAN, u"Druckkopf reinigen"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(TextOf(page, id), text) << id;
  // The same record values as the English test: status 4, paper 26, ink 9, memory 3145728.
  EXPECT_EQ(ShownOn(page), (Shown{u"Bereit", u"5", u"Kein Papier", u"Tinte niedrig", u"3", u"0", u"0", u""}));

  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 2, 5, 4, 0, 3145728)));
  Refresh(page);
  EXPECT_EQ(ShownOn(page), (Shown{u"Besch\u00e4ftigt", u"5", u"Papierstau", u"Tinte leer", u"3", u"0", u"0", u""}));
  // A negative ComStatus brings no record, so only the line is checked.
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(-3, 0, 0, 0, 0, 0)));
  Refresh(page);
  EXPECT_EQ(TextOf(page, IDC_STATUS_LINE), u"Der Druckerstatus ist unbekannt");
  EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
}

// --- The About page -------------------------------------------------------------------------

struct AboutCase {
  const char* name;
  LANGID language;
  // Passed to Install. False installs without any module.
  bool modules;
  const char16_t* product;
  const char16_t* version;
  const char16_t* rights;
  // Whether a bitmap is expected in the picture control.
  bool picture;
};

class AboutPageTest : public StatusAboutPagesTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutPageTest, NamesTheProductItsVersionAndNoticesAndShowsThePicture) {
  const AboutCase& about = GetParam();
  KeloPlatformSetSystemLangID(about.language);
  ASSERT_NO_FATAL_FAILURE(Install(about.modules));
  // A failing answer, so any status call made while the sheet is open brings no record.
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(FALSE, StatusReply{}));
  HWND sheet = SheetOfKindOpen(Sheet::kDevice);
  ASSERT_NE(sheet, nullptr);
  // Tab 1 is the About page of a device sheet.
  HWND page = PageShow(sheet, 1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(KeloPlatformDialogTemplateId(page), IDD_ABOUT_PAGE);

  EXPECT_EQ(TextOf(page, IDC_ABOUT_PRODUCT), about.product);
  EXPECT_EQ(TextOf(page, IDC_ABOUT_VERSION), about.version);
  // The legal notice is the library's own, the same in every language.
  const std::string notice = BuiltinTextFind(216);
  // Each char of the notice is widened to one char16_t to compare with the control's text.
  EXPECT_EQ(TextOf(page, IDC_ABOUT_NOTICE), std::u16string(notice.begin(), notice.end()));
  EXPECT_EQ(TextOf(page, IDC_ABOUT_RIGHTS), about.rights);

  // STM_GETIMAGE returns the control's bitmap handle, or null when it has none.
  auto image = [page](int id) { return reinterpret_cast<HBITMAP>(SendMessageA(GetDlgItem(page, id), STM_GETIMAGE, IMAGE_BITMAP, 0)); };
  EXPECT_EQ(image(IDC_ABOUT_SECOND_PICTURE), nullptr);
  HBITMAP picture = image(IDC_ABOUT_PICTURE);
  // Made 300 by 300; a bitmap control then takes its bitmap's size, as on Windows.
  SIZE control{300, 300};
  if (!about.picture) {
    EXPECT_EQ(picture, nullptr);
  } else {
    ASSERT_NE(picture, nullptr);
    BITMAP info{};
    // GetObjectA returns the number of bytes it wrote, which must be the whole BITMAP.
    ASSERT_EQ(GetObjectA(picture, sizeof info, &info), static_cast<int>(sizeof info));
    RECT pageRect{};
    GetWindowRect(page, &pageRect);
    // The expected size comes from the page's width and the committed file's header, traced
    // through ZoomedSize.
    const SIZE expected = ZoomedSize(pageRect.right - pageRect.left, ProductBitmapSize());
    EXPECT_EQ(info.bmWidth, expected.cx);
    EXPECT_EQ(info.bmHeight, expected.cy);
    // With a bitmap, the control must take the bitmap's zoomed size instead of 300 by 300.
    control = expected;
  }
  RECT shown{};
  GetWindowRect(GetDlgItem(page, IDC_ABOUT_PICTURE), &shown);
  // Without a picture, the control keeps the size it was made with.
  EXPECT_EQ(shown.right - shown.left, control.cx);
  EXPECT_EQ(shown.bottom - shown.top, control.cy);
  EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
}

// The case name becomes the test suffix. BuiltIn expects the same texts as English but no picture.
INSTANTIATE_TEST_SUITE_P(Languages, AboutPageTest,
                         ::testing::Values(AboutCase{"English", 0x0409, true, u"Corvida RZ-T300 Windows Printer Driver", u"Version :  1.21",
                                                     u"All rights reserved.", true},
                                           AboutCase{"German", 0x0407, true, u"Corvida RZ-T300 Windows-Druckertreiber", u"Version :  1.21",
                                                     u"Alle Rechte vorbehalten.", true},
                                           // Without any module: the built-in texts and no picture.
                                           AboutCase{"BuiltIn", 0x0409, false, u"Corvida RZ-T300 Windows Printer Driver",
                                                     u"Version :  1.21", u"All rights reserved.", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- Pictures to look at ----------------------------------------------------------------------

struct PictureLanguage {
  const char* name;
  LANGID language;
};

class PagePicturesTest : public StatusAboutPagesTest, public ::testing::WithParamInterface<PictureLanguage> {};

// Pictures of each page with the longest texts of a few languages, for a person to look at.
TEST_P(PagePicturesTest, AreTakenOfEachPage) {
  KeloPlatformSetSystemLangID(GetParam().language);
  ASSERT_NO_FATAL_FAILURE(Install());
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(1, 4, 12, 6, 9, 3145728)));
  // TempDir ends in a separator, so the folder name is appended directly.
  const std::string folder = ::testing::TempDir() + "keloext_status_about_pages";
  std::filesystem::create_directories(folder);
  const std::string prefix = folder + "/" + GetParam().name;
  HWND sheet = nullptr;
  HWND status = StatusPageOpen(Sheet::kDevice, &sheet);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(user_.TakePicture(sheet, prefix + "_status.png"));
  // A negative ComStatus brings no record, so the second picture shows the unknown line.
  ASSERT_NO_FATAL_FAILURE(MaintenanceAnswer(TRUE, Reply(-1, 0, 0, 0, 0, 0)));
  Refresh(status);
  EXPECT_TRUE(user_.TakePicture(sheet, prefix + "_status_unknown.png"));
  // Tab 1 is the About page of the device sheet.
  ASSERT_NE(PageShow(sheet, 1), nullptr);
  EXPECT_TRUE(user_.TakePicture(sheet, prefix + "_about.png"));
  EXPECT_TRUE(SheetEnd(sheet, SheetButton::kCancel));
  for (const char* page : {"_status.png", "_status_unknown.png", "_about.png"}) {
    // Only a nonempty file is checked. What the pictures show is for a person to judge.
    EXPECT_GT(std::filesystem::file_size(prefix + page), 0u) << page;
  }
}

// Four languages, each a LANGID set before Install. Their names become the file prefixes and test
// suffixes.
INSTANTIATE_TEST_SUITE_P(Languages, PagePicturesTest,
                         ::testing::Values(PictureLanguage{"English", 0x0409}, PictureLanguage{"German", 0x0407},
                                           PictureLanguage{"French", 0x040C}, PictureLanguage{"Spanish", 0x0C0A}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kelo::testing
