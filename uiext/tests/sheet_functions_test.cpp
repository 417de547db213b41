// keloext's load and its two exports, called as keloui calls them, with a host service of the
// test's own that records the pages added and the results reported: the reasons, the pages of
// each sheet, the language of their titles, and the settings mapping at INIT and SET_RESULT.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keloext_fixture.h"
#include "settings/settings_files.h"
#include "sheet/dlg_sheet_data.h"

namespace kelo::testing {
namespace {

// What HostService keeps of each page: templateId is the low word of the MAKEINTRESOURCE pointer,
// the title is a copy, and procedure records only whether a dialog procedure was set.
struct AddedPage {
  DWORD flags;
  HINSTANCE instance;
  WORD templateId;
  std::string title;
  LPARAM lParam;
  bool procedure;
};

// The host service: every page added gets the handle 0x100 + its position.
std::vector<AddedPage> addedPages;

// Records only CPSFUNC_ADD_PROPSHEETPAGEA and answers 0 to every other function; after the push
// the size is one more than the page's position, so the first page gets 0xFF + 1 = 0x100.
LONG_PTR CALLBACK HostService(HANDLE, UINT function, LPARAM lParam1, LPARAM) {
  if (function != CPSFUNC_ADD_PROPSHEETPAGEA) return 0;
  const auto* page = reinterpret_cast<const PROPSHEETPAGEA*>(lParam1);
  addedPages.push_back({page->dwFlags, page->hInstance, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(page->pszTemplate)),
                        page->pszTitle != nullptr ? page->pszTitle : "", page->lParam, page->pfnDlgProc != nullptr});
  return static_cast<LONG_PTR>(0xFF + addedPages.size());
}

// An opaque value; the tests only check that it is handed back unchanged in data_.Info.
HANDLE const kHostSheet = reinterpret_cast<HANDLE>(0x5EE7);

// A printer's record as keloui hands it over.
DocumentSettings HostRecord() {
  DocumentSettings record{};
  DEVMODEW& dm = record.dmPublic;
  dm.dmSpecVersion = 0x0401;
  dm.dmSize = 220;
  dm.dmDriverExtra = 788;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY | DM_COLOR;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = 0x4001;
  dm.dmPaperLength = 1000;
  dm.dmPaperWidth = 1000;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmPrintQuality = -4;
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmMediaType = 5;
  // Copies at most 31 characters; the record was zero-initialised, so the name stays terminated.
  std::u16string(u"Roll Paper 100(mm)x100(mm)").copy(dm.dmFormName, 31);
  record.ext.cutPages = 1;
  record.ext.CutMode = 1;
  return record;
}

class SheetFunctionsTest : public KeloextTest {
 protected:
  void SetUp() override {
    KeloextTest::SetUp();
    // addedPages is global because HostService is a plain callback with no context, so it is
    // cleared here, or earlier pages would shift every list and handle compared below.
    addedPages.clear();
    std::filesystem::create_directories(HostPath("c:\\temp"));
  }

  void TearDown() override {
    // Only tests that called ExtensionLoad hold a module to free.
    if (extension_ != nullptr) FreeLibrary(extension_);
    KeloextTest::TearDown();
  }

  void ExtensionLoad(bool resourceModules = true) {
    // With resourceModules false the language modules stay off the machine, and the built-in texts
    // are used.
    SystemFilesInstall(Maintenance::kWhole, resourceModules);
    extension_ = LoadLibraryA(kExtensionPath);
    ASSERT_NE(extension_, nullptr) << GetLastError();
    documentFunction_ = Function("KeloGetPrnExt");
    deviceFunction_ = Function("KeloGetPrn");
    ASSERT_NE(documentFunction_, nullptr);
    ASSERT_NE(deviceFunction_, nullptr);
  }

  PFNPROPSHEETUI Function(const char* name) const {
    // GetProcAddress gives a FARPROC; casting through void (*)() turns it into the callback type.
    return reinterpret_cast<PFNPROPSHEETUI>(reinterpret_cast<void (*)()>(GetProcAddress(extension_, name)));
  }

  PROPSHEETUI_INFO Info(WORD reason) {
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Reason = reason;
    info.hComPropSheet = kHostSheet;
    info.pfnComPropSheet = HostService;
    info.UserData = reinterpret_cast<ULONG_PTR>(&data_);
    // A marker: a reason that never writes Result leaves 0xBAD, so a 0 seen later was written by
    // the function.
    info.Result = 0xBAD;
    return info;
  }

  // Calls `function` with `reason`; the Result it left.
  ULONG_PTR Call(PFNPROPSHEETUI function, WORD reason, LPARAM lParam = 0, LONG expectedReturn = 1) {
    PROPSHEETUI_INFO info = Info(reason);
    // The return value and Result are separate: the return is checked here and Result is handed
    // back.
    EXPECT_EQ(function(&info, lParam), expectedReturn);
    return info.Result;
  }

  // A document sheet set up on `record`, as keloui does it.
  void DocumentInit(const DocumentSettings& record) {
    // The extension writes into record_, the fixture's copy, so the caller's record stays
    // untouched and tests read record_ afterwards.
    record_ = record;
    // Zeroed so nothing from an earlier DocumentInit in the same test survives in the page state.
    std::memset(&data_, 0, sizeof data_);
    data_.hPrinter = reinterpret_cast<HANDLE>(0x7A);
    // dmOutput points the extension at record_, the settings it reads at INIT and writes at
    // SET_RESULT.
    data_.dmOutput = &record_;
    ASSERT_EQ(Call(documentFunction_, PROPSHEETUI_REASON_INIT), 1u);
  }

  ULONG_PTR SetResult(LRESULT value) {
    // 0x100 is the handle HostService gave the first page added.
    SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(0x100), value};
    return Call(documentFunction_, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result));
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const AddedPage& page : addedPages) titles.push_back(page.title);
    return titles;
  }

  std::vector<WORD> Templates() const {
    std::vector<WORD> templates;
    for (const AddedPage& page : addedPages) templates.push_back(page.templateId);
    return templates;
  }

  bool SettingsFilesExist() const {
    // True if either settings file exists.
    return std::filesystem::exists(HostPath(SETTINGS_FILE_EXT_PATH)) || std::filesystem::exists(HostPath(SETTINGS_FILE_PUBLIC_PATH));
  }

  // The first settings file's driver block, read as bytes.
  KeloprnExtT ExtFile() const {
    KeloprnExtT ext{};
    std::ifstream file(HostPath(SETTINGS_FILE_EXT_PATH), std::ios::binary);
    file.read(reinterpret_cast<char*>(&ext), sizeof ext);
    // A short file fails here rather than leaving fields silently zero.
    EXPECT_EQ(file.gcount(), static_cast<std::streamsize>(sizeof ext));
    return ext;
  }

  HMODULE extension_ = nullptr;
  PFNPROPSHEETUI documentFunction_ = nullptr;
  PFNPROPSHEETUI deviceFunction_ = nullptr;
  // Passed as UserData; the extension keeps its pages' state and handles here, which the tests
  // read and set directly.
  DlgSheetData data_{};
  DocumentSettings record_{};
};

// --- Load -------------------------------------------------------------------------------------

struct RefusedLoad {
  const char* name;
  Maintenance maintenance;
  const char* logLine;
};

class RefusedLoadTest : public SheetFunctionsTest, public ::testing::WithParamInterface<RefusedLoad> {};

// With the maintenance library absent or lacking EjectPaper, the extension refuses to load and
// logs why, and keloui, which loads it, fails too.
TEST_P(RefusedLoadTest, TheExtensionAndWithItKelouiRefuseToLoad) {
  SystemFilesInstall(GetParam().maintenance);
  ASSERT_NO_FATAL_FAILURE(DriverInstallWith(ShippedDataFile(), nullptr));
  EXPECT_EQ(LoadLibraryA(kExtensionPath), nullptr);
  const std::vector<std::string> log = ExtensionLog();
  EXPECT_NE(std::find(log.begin(), log.end(), GetParam().logLine), log.end()) << ::testing::PrintToString(log);
  EXPECT_EQ(LoadLibraryA(kKelouiPath), nullptr);
}

// Each instance's name field becomes its test name.
INSTANTIATE_TEST_SUITE_P(Missing, RefusedLoadTest,
                         ::testing::Values(RefusedLoad{"Library", Maintenance::kNone, "keloremon.dll Can't load library\n"},
                                           RefusedLoad{"EntryPoint", Maintenance::kWithoutEject, "Proc :EjectPaper Err:127\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SheetFunctionsTest, WithTheWholeMaintenanceClientKelouiLoadsAndBindsTheExtension) {
  SystemFilesInstall();
  ASSERT_NO_FATAL_FAILURE(DriverInstallWith(ShippedDataFile(), nullptr));
  HMODULE keloui = LoadLibraryA(kKelouiPath);
  ASSERT_NE(keloui, nullptr) << GetLastError();
  // Loading keloui maps both the extension and the maintenance library.
  EXPECT_NE(GetModuleHandleA("keloext.dll"), nullptr);
  EXPECT_NE(GetModuleHandleA("keloremon.dll"), nullptr);
  FreeLibrary(keloui);
}

// --- The reasons ------------------------------------------------------------------------------

TEST_F(SheetFunctionsTest, WithoutACallbackRecordTheDocumentFunctionGivesZeroAndTheDeviceFunctionEFail) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  EXPECT_EQ(documentFunction_(nullptr, 0), 0);
  // The two exports answer a null record differently.
  EXPECT_EQ(deviceFunction_(nullptr, 0), static_cast<LONG>(0x80004005));
}

TEST_F(SheetFunctionsTest, TheInfoHeaderNamesThePrinterWithTheFlagsOfEachSheet) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  struct Case {
    PFNPROPSHEETUI function;
    WORD flags;
  };
  for (const Case& sheet : {Case{documentFunction_, 6}, Case{deviceFunction_, 4}}) {
    PROPSHEETUI_INFO_HEADER header{};
    header.hWndParent = reinterpret_cast<HWND>(0x99);
    // Call hands back info.Result, and 1 means the header was filled.
    EXPECT_EQ(Call(sheet.function, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)), 1u);
    EXPECT_EQ(header.Flags, sheet.flags);
    ASSERT_NE(header.pTitle, nullptr);
    EXPECT_EQ(std::u16string(header.pTitle), u"RZ-T300");
    // The extension clears the parent window given in the header.
    EXPECT_EQ(header.hWndParent, nullptr);
    EXPECT_EQ(header.hInst, extension_);
    // A null header is refused with Result 0.
    EXPECT_EQ(Call(sheet.function, PROPSHEETUI_REASON_GET_INFO_HEADER, 0), 0u);
  }
}

TEST_F(SheetFunctionsTest, DestroyAnswersOneAndAReasonOutsideTheTableZero) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  for (PFNPROPSHEETUI function : {documentFunction_, deviceFunction_}) {
    EXPECT_EQ(Call(function, PROPSHEETUI_REASON_DESTROY), 1u);
    // Result 0 replacing the 0xBAD preset shows that these reasons are answered, not skipped.
    EXPECT_EQ(Call(function, 4), 0u);
    EXPECT_EQ(Call(function, 0x7FFF), 0u);
  }
}

// --- The pages --------------------------------------------------------------------------------

TEST_F(SheetFunctionsTest, TheDocumentSheetAddsItsFivePagesInOrderAndKeepsTheirHandles) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  // Status, template 105, is added before About, template 104, so the order does not follow
  // template numbers.
  EXPECT_EQ(Templates(), (std::vector<WORD>{101, 102, 103, 105, 104}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Label", "Appearance", "Layout", "Status", "About"}));
  for (const AddedPage& page : addedPages) {
    EXPECT_EQ(page.flags, static_cast<DWORD>(PSP_USETITLE));
    EXPECT_EQ(page.instance, extension_);
    EXPECT_EQ(page.lParam, reinterpret_cast<LPARAM>(&data_));
    EXPECT_TRUE(page.procedure);
  }
  // Each page keeps the handle HostService returned for it, in the order of adding: 0x100 for the
  // first through 0x104 for the fifth.
  EXPECT_EQ(data_.LabelPage.hPage, reinterpret_cast<HANDLE>(0x100));
  EXPECT_EQ(data_.AppearancePage.hPage, reinterpret_cast<HANDLE>(0x101));
  EXPECT_EQ(data_.LayoutPage.hPage, reinterpret_cast<HANDLE>(0x102));
  EXPECT_EQ(data_.StatusPage.hPage, reinterpret_cast<HANDLE>(0x103));
  EXPECT_EQ(data_.AboutPage.hPage, reinterpret_cast<HANDLE>(0x104));
  EXPECT_EQ(data_.Info.hComPropSheet, kHostSheet);
  EXPECT_EQ(data_.Info.pfnComPropSheet, HostService);
  const std::vector<std::string> log = ExtensionLog();
  ASSERT_GE(log.size(), 2u);
  // Reason INIT is 0, logged as eight hex digits.
  EXPECT_EQ(log[0], "KeloGetPrnExt start !Sheet Msg:00000000\n");
  EXPECT_EQ(log[1], "KeloGetPrnExt Kernel Mode\n");
}

TEST_F(SheetFunctionsTest, TheDeviceSheetAddsStatusAndAboutAndTouchesNoSettings) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  // No dmOutput is set: the device sheet runs without a settings record.
  std::memset(&data_, 0, sizeof data_);
  EXPECT_EQ(Call(deviceFunction_, PROPSHEETUI_REASON_INIT), 1u);
  EXPECT_EQ(Templates(), (std::vector<WORD>{105, 104}));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Status", "About"}));
  EXPECT_EQ(data_.StatusPage.hPage, reinterpret_cast<HANDLE>(0x100));
  EXPECT_EQ(data_.AboutPage.hPage, reinterpret_cast<HANDLE>(0x101));
  SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, data_.StatusPage.hPage, 1};
  // The device function sets Result to the value given in SETRESULT_INFO, 1 here and 5 below.
  EXPECT_EQ(Call(deviceFunction_, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result)), 1u);
  result.Result = 5;
  EXPECT_EQ(Call(deviceFunction_, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result)), 5u);
  // Neither SET_RESULT wrote a settings file.
  EXPECT_FALSE(SettingsFilesExist());
}

struct LanguageCase {
  const char* name;
  LANGID language;
  bool modules;
  // The expected page titles, in order, for that language.
  std::vector<std::string> titles;
};

class PageLanguageTest : public SheetFunctionsTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(PageLanguageTest, TheTitlesComeFromTheModuleOfTheSystemLanguage) {
  // Set before the extension loads and its sheet is set up.
  KeloPlatformSetSystemLangID(GetParam().language);
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad(GetParam().modules));
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  EXPECT_EQ(Titles(), GetParam().titles);
}

// The 0x0807 sublanguage gets the same titles as 0x0407, 0x0416 falls to English, and without
// modules the German machine gets the built-in English titles.
INSTANTIATE_TEST_SUITE_P(
    Languages, PageLanguageTest,
    ::testing::Values(LanguageCase{"German", 0x0407, true, {"Etikett", "Darstellung", "Layout", "Status", "Info"}},
                      LanguageCase{"SwissGerman", 0x0807, true, {"Etikett", "Darstellung", "Layout", "Status", "Info"}},
                      LanguageCase{"Portuguese", 0x0416, true, {"Label", "Appearance", "Layout", "Status", "About"}},
                      LanguageCase{"GermanWithoutModules", 0x0407, false, {"Label", "Appearance", "Layout", "Status", "About"}}),
    [](const auto& test) { return std::string(test.param.name); });

// --- The settings mapping ---------------------------------------------------------------------

TEST_F(SheetFunctionsTest, ACustomScaleOutsideWhatAJobUsesOpensAsOneHundredAndIsStoredSo) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  DocumentSettings files = HostRecord();
  // 150 lies above the 50 to 100 range that opens as a percent.
  files.ext.ScaleMode = 150;
  ASSERT_EQ(SaveSettingsFiles(&files), 0);
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  // It opens as percent mode 1 at 100, and applying the Label page stores 100 in the record and in
  // the file.
  EXPECT_EQ(data_.LabelPage.ScaleMode, 1);
  EXPECT_EQ(data_.LabelPage.ScalePercent, 100);
  data_.LabelPage.Applied = 1;
  EXPECT_EQ(SetResult(1), 1u);
  EXPECT_EQ(record_.ext.ScaleMode, 100u);
  EXPECT_EQ(ExtFile().ScaleMode, 100u);
}

TEST_F(SheetFunctionsTest, ScaleModesOpenAsTheirPageChoice) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  struct Case {
    DWORD stored;
    INT mode;
    INT percent;
  };
  // Stored 0 and 2 open as those modes; 50 to 100 open as mode 1 with that percent; anything else,
  // such as 49, 101 or 1, opens as mode 1 at 100 percent.
  for (const Case& scale : {Case{0, 0, 100}, Case{2, 2, 100}, Case{50, 1, 50}, Case{75, 1, 75}, Case{100, 1, 100}, Case{49, 1, 100},
                            Case{101, 1, 100}, Case{1, 1, 100}}) {
    DocumentSettings files = HostRecord();
    files.ext.ScaleMode = scale.stored;
    ASSERT_EQ(SaveSettingsFiles(&files), 0);
    // Each case saves the files and runs INIT again, so the page shows only this stored value.
    ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
    EXPECT_EQ(data_.LabelPage.ScaleMode, scale.mode) << scale.stored;
    EXPECT_EQ(data_.LabelPage.ScalePercent, scale.percent) << scale.stored;
  }
}

TEST_F(SheetFunctionsTest, CopiesComeFromTheHostsRecordNotFromTheFiles) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  DocumentSettings files = HostRecord();
  files.dmPublic.dmCopies = 7;
  ASSERT_EQ(SaveSettingsFiles(&files), 0);
  DocumentSettings host = HostRecord();
  host.dmPublic.dmCopies = 3;
  ASSERT_NO_FATAL_FAILURE(DocumentInit(host));
  // The host's count of 3 wins over the file's 7, and the difference is logged.
  EXPECT_EQ(record_.dmPublic.dmCopies, 3);
  EXPECT_EQ(data_.LayoutPage.Copies, 3);
  const std::vector<std::string> log = ExtensionLog();
  EXPECT_NE(std::find(log.begin(), log.end(), " DlgSheetData->PrinterInfo.dmOutput.dmCopies = 3 != 7"), log.end());
}

TEST_F(SheetFunctionsTest, ApplyingOnlyTheAppearanceWritesItsBlockAndZeroMargins) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  DocumentSettings files = HostRecord();
  files.ext.Unit = 1;
  files.ext.CutMode = 2;
  files.ext.Margin[0] = 5;
  files.ext.Margin[1] = 6;
  files.ext.Margin[2] = 7;
  files.ext.Margin[3] = 8;
  ASSERT_EQ(SaveSettingsFiles(&files), 0);
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  // Only the Appearance page is applied, so its values are written and the Label and Layout values
  // set below are not.
  data_.AppearancePage.ColorR = -30;
  data_.AppearancePage.ColorG = 40;
  data_.AppearancePage.ColorB = 50;
  data_.AppearancePage.Bright = -60;
  data_.AppearancePage.Contrast = 70;
  data_.AppearancePage.Mono = 1;
  data_.AppearancePage.QualityIdx = 3;
  data_.AppearancePage.Applied = 1;
  data_.LabelPage.Unit = 0;      // not applied: stays as loaded
  data_.LayoutPage.CutMode = 0;  // not applied: stays as loaded
  EXPECT_EQ(SetResult(1), 1u);
  const KeloprnExtT& ext = record_.ext;
  EXPECT_EQ(ext.ColorR, -30);
  EXPECT_EQ(ext.ColorG, 40);
  EXPECT_EQ(ext.ColorB, 50);
  EXPECT_EQ(ext.Bright, -60);
  EXPECT_EQ(ext.Contrast, 70);
  EXPECT_EQ(ext.Mono, 1);
  EXPECT_EQ(ext.QualityIdx, 3);
  // Mono 1 becomes monochrome colour, and QualityIdx 3 becomes print quality -1 by the index =
  // quality + 4 mapping tested further down.
  EXPECT_EQ(record_.dmPublic.dmColor, DMCOLOR_MONOCHROME);
  EXPECT_EQ(record_.dmPublic.dmPrintQuality, -1);
  EXPECT_EQ(ext.Unit, 1u);
  EXPECT_EQ(ext.CutMode, 2u);
  // Margins are written as zero whatever the files held.
  for (DWORD margin : ext.Margin) EXPECT_EQ(margin, 0u);
  const KeloprnExtT saved = ExtFile();
  EXPECT_EQ(saved.ColorR, -30);
  for (DWORD margin : saved.Margin) EXPECT_EQ(margin, 0u);
}

TEST_F(SheetFunctionsTest, WithUserSelectedTheLabelPageLeavesThePaperFields) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  const DocumentSettings before = record_;
  FORM_INFO_1A forms[2] = {};
  data_.LabelPage.FormList = forms;
  data_.LabelPage.FormCount = 2;
  // With two forms, index 2 is one past the list, the position the comment calls USER; 7 and -1
  // lie outside any list.
  for (INT selection : {2, 7, -1}) {  // "USER", and positions no list has
    data_.LabelPage.CurSelForm = selection;
    data_.LabelPage.Applied = 1;
    EXPECT_EQ(SetResult(1), 1u);
    EXPECT_EQ(record_.dmPublic.dmPaperSize, before.dmPublic.dmPaperSize) << selection;
    EXPECT_EQ(record_.dmPublic.dmPaperWidth, before.dmPublic.dmPaperWidth) << selection;
    EXPECT_EQ(record_.dmPublic.dmPaperLength, before.dmPublic.dmPaperLength) << selection;
    // dmFields is compared too, so not even the form-name flag may change.
    EXPECT_EQ(record_.dmPublic.dmFields, before.dmPublic.dmFields) << selection;
    EXPECT_EQ(std::memcmp(record_.dmPublic.dmFormName, before.dmPublic.dmFormName, sizeof before.dmPublic.dmFormName), 0);
  }
  // The list points at a local array, so it is cleared before forms goes out of scope.
  data_.LabelPage.FormList = nullptr;
}

TEST_F(SheetFunctionsTest, AListedFormBecomesItsCodeItsSizeInTenthsOfAMillimetreAndItsName) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  char first[] = "Roll Paper 100(mm)x100(mm)", second[] = "Label 50x30", third[] = "Label 4x6in";
  FORM_INFO_1A forms[3] = {};
  // Form sizes are in thousandths of a millimetre, as FORM_INFO_1 gives them, so 101600 becomes
  // 1016 tenths.
  forms[0] = {0, first, {100000, 100000}, {}};
  forms[1] = {0, second, {50000, 30000}, {}};
  forms[2] = {0, third, {101600, 152400}, {}};
  data_.LabelPage.FormList = forms;
  data_.LabelPage.FormCount = 3;
  data_.LabelPage.CurSelForm = 2;
  data_.LabelPage.Applied = 1;
  // Cleared so the check below shows that the apply sets the form-name flag itself.
  record_.dmPublic.dmFields &= ~static_cast<DWORD>(DM_FORMNAME);
  EXPECT_EQ(SetResult(1), 1u);
  // The paper size follows the chosen position: index 2 gives 0x4002 here, and index 1 gives
  // 0x4001 below.
  EXPECT_EQ(record_.dmPublic.dmPaperSize, 0x4002);
  EXPECT_EQ(record_.dmPublic.dmPaperWidth, 1016);
  EXPECT_EQ(record_.dmPublic.dmPaperLength, 1524);
  EXPECT_EQ(Text(record_.dmPublic.dmFormName, 32), u"Label 4x6in");
  EXPECT_NE(record_.dmPublic.dmFields & DM_FORMNAME, 0u);

  // Rounded to the nearest tenth; a name longer than the field keeps 31 characters.
  char longName[] = "A label name that is much longer than thirty-one characters";
  forms[1] = {0, longName, {50049, 30050}, {}};
  data_.LabelPage.CurSelForm = 1;
  EXPECT_EQ(SetResult(1), 1u);
  EXPECT_EQ(record_.dmPublic.dmPaperSize, 0x4001);
  EXPECT_EQ(record_.dmPublic.dmPaperWidth, 500);
  // 50049 is 500.49 tenths and rounds to 500; 30050 is exactly 300.5 and rounds up to 301.
  EXPECT_EQ(record_.dmPublic.dmPaperLength, 301);
  EXPECT_EQ(Text(record_.dmPublic.dmFormName, 32),
            std::u16string(u"A label name that is much longer than thirty-one characters").substr(0, 31));
  // The 32nd character is the terminator.
  EXPECT_EQ(record_.dmPublic.dmFormName[31], 0);
  data_.LabelPage.FormList = nullptr;
}

TEST_F(SheetFunctionsTest, QualityAndOrientationMapBothWays) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  struct Case {
    short quality;
    INT index;
  };
  // Quality and index differ by four, index = quality + 4, so -4 opens as 0 and -1 as 3, and
  // applying writes the same quality back.
  for (const Case& quality : {Case{-4, 0}, Case{-3, 1}, Case{-2, 2}, Case{-1, 3}}) {
    DocumentSettings files = HostRecord();
    files.dmPublic.dmPrintQuality = quality.quality;
    ASSERT_EQ(SaveSettingsFiles(&files), 0);
    ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
    EXPECT_EQ(data_.AppearancePage.QualityIdx, quality.index) << quality.quality;
    data_.AppearancePage.Applied = 1;
    EXPECT_EQ(SetResult(1), 1u);
    EXPECT_EQ(record_.dmPublic.dmPrintQuality, quality.quality);
  }
  struct Orientation {
    short stored;
    INT page;
    short written;
  };
  // Stored 2 opens as page choice 0; 1 and any other value, such as 0 or 7, open as 1 and are
  // written back as 1.
  for (const Orientation& orientation : {Orientation{2, 0, 2}, Orientation{1, 1, 1}, Orientation{0, 1, 1}, Orientation{7, 1, 1}}) {
    DocumentSettings files = HostRecord();
    files.dmPublic.dmOrientation = orientation.stored;
    ASSERT_EQ(SaveSettingsFiles(&files), 0);
    ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
    EXPECT_EQ(data_.LabelPage.Orientation, orientation.page) << orientation.stored;
    data_.LabelPage.Applied = 1;
    EXPECT_EQ(SetResult(1), 1u);
    EXPECT_EQ(record_.dmPublic.dmOrientation, orientation.written) << orientation.stored;
  }
}

TEST_F(SheetFunctionsTest, ValuesOutsideWhatTheirPageAllowsOpenAsThePagesDefaults) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  DocumentSettings files = HostRecord();
  files.dmPublic.dmPrintQuality = -9;  // index -5
  files.ext.ColorG = 500;
  files.ext.Contrast = -101;
  files.ext.Unit = 3;
  files.ext.PageKinds = 9;
  files.ext.CutPos = 5;
  files.ext.cutPages = 0;
  files.ext.CutMode = 3;
  files.ext.CmsMode = 4;
  // CmsProfile is filled to its last byte with no terminator, and the page's copy reads as 511
  // characters.
  std::memset(files.ext.CmsProfile, 'A', sizeof files.ext.CmsProfile);
  ASSERT_EQ(SaveSettingsFiles(&files), 0);
  DocumentSettings host = HostRecord();
  // The host record's own fields are checked too: media type 20 opens as material 4.
  host.dmPublic.dmMediaType = 20;
  host.dmPublic.dmCopies = 0;
  ASSERT_NO_FATAL_FAILURE(DocumentInit(host));
  EXPECT_EQ(data_.AppearancePage.QualityIdx, 0);
  EXPECT_EQ(data_.AppearancePage.ColorG, 0);
  EXPECT_EQ(data_.AppearancePage.Contrast, 0);
  EXPECT_EQ(data_.LabelPage.Unit, 0);
  EXPECT_EQ(data_.LabelPage.PageKinds, 0);
  EXPECT_EQ(data_.LabelPage.Material, 4);
  EXPECT_EQ(data_.LayoutPage.CutPos, 0);
  // Zero cut pages open as 1, cut mode 3 as 1, and the host's zero copies as 1.
  EXPECT_EQ(data_.LayoutPage.cutPages, 1);
  EXPECT_EQ(data_.LayoutPage.CutMode, 1);
  EXPECT_EQ(data_.LayoutPage.CmsMode, 0);
  EXPECT_EQ(data_.LayoutPage.Copies, 1);
  EXPECT_EQ(std::string(data_.LayoutPage.CmsProfile), std::string(511, 'A'));
}

TEST_F(SheetFunctionsTest, ASetResultWithoutItsRecordSavesNothing) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  std::filesystem::remove(HostPath(SETTINGS_FILE_EXT_PATH));
  std::filesystem::remove(HostPath(SETTINGS_FILE_PUBLIC_PATH));
  // A null SETRESULT_INFO leaves Result 0 and writes nothing, while a real one right after saves
  // the first file and logs the result.
  EXPECT_EQ(Call(documentFunction_, PROPSHEETUI_REASON_SET_RESULT, 0), 0u);
  EXPECT_FALSE(SettingsFilesExist());
  EXPECT_EQ(SetResult(1), 1u);
  EXPECT_TRUE(std::filesystem::exists(HostPath(SETTINGS_FILE_EXT_PATH)));
  const std::vector<std::string> log = ExtensionLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "PROPSHEETUI_REASON_SET_RESULT 1\n"), log.end());
}

TEST_F(SheetFunctionsTest, TheSettingsFilesAreReadAtInitAndWrittenAtSetResultWithTheExtensionsLogLines) {
  ASSERT_NO_FATAL_FAILURE(ExtensionLoad());
  auto logged = [this](const std::string& line) {
    const std::vector<std::string> log = ExtensionLog();
    return std::count(log.begin(), log.end(), line);
  };
  // No files yet: the load reports the missing first file and writes both from the record.
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  // The log counts are cumulative across the whole test, so each later expectation includes these
  // lines.
  EXPECT_EQ(logged("zunadrv_load: load error = 2"), 1);
  EXPECT_EQ(logged(" ui fwrite iRet = 1"), 2);
  EXPECT_EQ(logged("zunadrv_save(3): save ok = 0"), 1);
  EXPECT_TRUE(std::filesystem::exists(HostPath(SETTINGS_FILE_PUBLIC_PATH)));

  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  // A second INIT reads both files, one fread line each.
  EXPECT_EQ(logged("ui fread iRet = 1"), 2);
  EXPECT_EQ(SetResult(1), 1u);
  // Applying writes both files again, taking the fwrite count from 2 to 4.
  EXPECT_EQ(logged(" ui fwrite iRet = 1"), 4);

  // Without the second file its fields read as zero and the load says so.
  std::filesystem::remove(HostPath(SETTINGS_FILE_PUBLIC_PATH));
  ASSERT_NO_FATAL_FAILURE(DocumentInit(HostRecord()));
  EXPECT_EQ(logged("zunadrv_load(3): load failed = 2"), 1);
  EXPECT_EQ(data_.AppearancePage.QualityIdx, 0);  // quality 0 + 4 is no index: Best

  // A folder in place of a file: that file cannot be written, the other still is.
  std::filesystem::remove(HostPath(SETTINGS_FILE_PUBLIC_PATH));
  std::filesystem::create_directory(HostPath(SETTINGS_FILE_PUBLIC_PATH));
  EXPECT_EQ(SetResult(1), 1u);
  const std::vector<std::string> log = ExtensionLog();
  // Only the start of the error line is fixed; the error number after it is not checked.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("UI: zunadrv_save(2): cfgv2 save error = ", 0) == 0;
  })) << ::testing::PrintToString(log);
}

}  // namespace
}  // namespace kelo::testing
