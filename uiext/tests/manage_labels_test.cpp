// The Manage labels dialog run on its own over the shipped model's printer, driven by the
// scripted user: the list of user forms, the buttons' states, the limits of a new form, the
// spooler's form database after Add, Modify and Delete, and what the Label page reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extension_library.h"
#include "keloext_fixture.h"
#include "keloext_ids.h"
#include "manage_labels.h"
#include "model/model_record.h"

namespace kelo::testing {
namespace {

// Drives the Manage labels dialog and checks it against the spooler's form database for the test
// printer. SetUp installs the printer, loads the model record and points a DlgSheetData at the
// model's built-in forms and maximum size. Open then runs ManageLabelsRun on its own window thread
// with a ManageLabelsParams that holds the page's form name and unit, which the dialog writes back
// on OK. Forms are created with UserFormAdd in thousandths of a millimetre, the unit FORM_INFO_1
// uses, and read back either as the list view shows them (Rows) or from the database (Stored).
// Message boxes and the extension's log show what each action reported.
constexpr DWORD kBound = 20000;

// One list-view row as displayed: its three cell texts and whether it is selected.
struct ListRow {
  std::string name;
  std::string width;
  std::string length;
  bool selected;

  bool operator==(const ListRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListRow& row) {
  return out << "{" << row.name << ", " << row.width << ", " << row.length << (row.selected ? ", selected}" : "}");
}

// A form as the spooler stores it, with sizes in thousandths of a millimetre.
struct StoredForm {
  DWORD flags;
  LONG width;
  LONG length;
  RECTL area;
};

// Which buttons a person can press.
struct Buttons {
  bool add;
  bool modify;
  bool remove;
  bool ok;

  bool operator==(const Buttons&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Buttons& b) {
  return out << "{add " << b.add << ", modify " << b.modify << ", delete " << b.remove << ", ok " << b.ok << "}";
}

// States the tests compare against: kNone while a field is empty, kAddOnly for a complete form
// under a name not selected, kShown when the fields match the selected entry, kModifyOnly for the
// selected name with other sizes.
constexpr Buttons kNone{false, false, false, false};
constexpr Buttons kAddOnly{true, false, false, false};
constexpr Buttons kShown{false, false, true, true};  // an entry shown unchanged
constexpr Buttons kModifyOnly{false, true, false, false};

// Keeps only the low byte of each UTF-16 unit, which is enough for the ASCII texts these tests
// compare.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class ManageLabelsTest : public KeloextTest {
 protected:
  void SetUp() override {
    KeloextTest::SetUp();
    // Clears recorded message boxes and queued answers so MessageTexts sees only this test's
    // boxes.
    KeloPlatformResetAnswers();
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::vector<uint8_t> data = ShippedDataFile();
    model_ = ModelRecordLoadBytes(data.data(), data.size());
    ASSERT_NE(model_, nullptr);
    sheet_ = std::make_unique<DlgSheetData>();
    sheet_->hPrinter = printer_;
    sheet_->BuiltinForms = &model_->forms;
    // The dialog reads two LONGs from this pointer, width then length, as the two-element array
    // that AFormTheModelCannotPrintIsKeptWithAWarning substitutes shows.
    sheet_->MaxPaperSize = &model_->maxWidth;
    // The dialog's template comes from this program's resources.
    g_extensionModule = GetModuleHandleA(nullptr);
  }

  void TearDown() override {
    // ui_ is released before ModelRecordFree because sheet_ points into model_.
    ui_.reset();
    ModelRecordFree(model_);
    KeloPlatformResetAnswers();
    KeloextTest::TearDown();
  }

  // Runs the dialog with `name` as the Label page's form; its window.
  HWND Open(const char* name = "", INT unit = 0) {
    // params_ starts empty on each run with no selected index, and snprintf cuts a name too long
    // for params_.name while keeping it terminated.
    params_ = {};
    params_.host = sheet_.get();
    params_.selected = -1;
    std::snprintf(params_.name, sizeof params_.name, "%s", name);
    params_.unit = unit;
    // Whatever ManageLabelsRun returns is what ui_->Wait yields, which Close passes on.
    ui_ = std::make_unique<WindowThread>([this] { return ManageLabelsRun(nullptr, &params_); });
    dialog_ = user_.WaitForDialog(IDD_MANAGE_LABELS);
    return dialog_;
  }

  HWND Control(int id) const { return user_.Find(dialog_, id); }
  std::string FieldText(int id) const { return Narrow(user_.Text(Control(id))); }
  std::array<std::string, 3> Fields() const {
    return {FieldText(IDC_MANAGE_NAME), FieldText(IDC_MANAGE_WIDTH), FieldText(IDC_MANAGE_LENGTH)};
  }

  Buttons ButtonsNow() const {
    // Reads the enabled state of Add, Modify, Delete and OK in the order of the Buttons fields.
    return {user_.Enabled(Control(IDC_MANAGE_ADD)), user_.Enabled(Control(IDC_MANAGE_MODIFY)), user_.Enabled(Control(IDC_MANAGE_DELETE)),
            user_.Enabled(Control(IDOK))};
  }

  // The list as shown: every cell asked of the dialog as the list view asks for it.
  std::vector<ListRow> Rows() const {
    // The list handle and the rows go to the window thread through one context pointer, because
    // the callback is a plain function without captures.
    struct Reading {
      HWND list;
      std::vector<ListRow> rows;
    } reading{Control(IDC_MANAGE_LIST), {}};
    // The list view is queried on its own window thread, with kBound as the bound for the run.
    KeloPlatformRunOnWindowThread(
        reading.list,
        [](void* context) {
          auto* r = static_cast<Reading*>(context);
          const int count = static_cast<int>(SendMessageA(r->list, LVM_GETITEMCOUNT, 0, 0));
          for (int i = 0; i < count; ++i) {
            std::array<std::string, 3> cells;
            for (int column = 0; column < 3; ++column) {
              char text[260] = {};
              LVITEMA item{};
              item.iSubItem = column;
              item.pszText = text;
              item.cchTextMax = sizeof text;
              SendMessageA(r->list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
              cells[static_cast<size_t>(column)] = text;
            }
            // Asks only for the selected bit, so any nonzero answer means the row is selected.
            const bool selected = SendMessageA(r->list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) != 0;
            r->rows.push_back({cells[0], cells[1], cells[2], selected});
          }
        },
        &reading, kBound);
    return reading.rows;
  }

  // The first EnumFormsW call only learns the size needed and the second fills a buffer of that
  // size; a failed call or a name not found gives nullopt.
  std::optional<StoredForm> Stored(const std::u16string& name) const {
    DWORD needed = 0, count = 0;
    EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &count)) return std::nullopt;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      // Names must match in full.
      if (name == forms[i].pName) return StoredForm{forms[i].Flags, forms[i].Size.cx, forms[i].Size.cy, forms[i].ImageableArea};
    }
    return std::nullopt;
  }

  // Every message box recorded since the last reset, oldest first; unlike the Layout tests, title
  // and icon are not checked here.
  static std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (size_t i = 0; i < KeloPlatformMessageBoxCount(); ++i) {
      KeloMessageBoxRecord record{};
      if (KeloPlatformMessageBoxAt(i, &record)) texts.push_back(Narrow(record.text));
    }
    return texts;
  }

  // Types a whole form into the fields and presses `button`.
  void FormEnter(const std::u16string& name, const std::u16string& width, const std::u16string& length, int button) const {
    user_.Type(Control(IDC_MANAGE_NAME), name);
    user_.Type(Control(IDC_MANAGE_WIDTH), width);
    user_.Type(Control(IDC_MANAGE_LENGTH), length);
    user_.Click(Control(button));
    // Each field is typed whole, replacing what it held; WaitIdle lets the click's work finish
    // before the caller checks the database or the boxes.
    user_.WaitIdle(dialog_);
  }

  std::optional<INT_PTR> Close(int button) {
    user_.Click(Control(button));
    return ui_->Wait();
  }

  ModelRecord* model_ = nullptr;
  // Owned by the fixture and handed to the dialog through params_.host, so it must outlive each
  // run.
  std::unique_ptr<DlgSheetData> sheet_;
  ManageLabelsParams params_{};
  HWND dialog_ = nullptr;
};

// Only forms within the model's limits are listed: 'Too narrow' is 50799 wide, 1 under the 50800
// minimum, and 'Too long' is 254001 long, 1 over the 254000 maximum. Opening with 'Wide' selects
// that row and fills the fields from it.
TEST_F(ManageLabelsTest, ListsTheUserFormsTheModelCanPrintInTheChosenUnit) {
  UserFormAdd(u"Shelf", 60000, 40000);
  UserFormAdd(u"Too narrow", 50799, 30000);
  UserFormAdd(u"Wide", 101600, 152400);
  UserFormAdd(u"Too long", 80000, 254001);
  ASSERT_NE(Open("Wide"), nullptr);
  // The window title only needs to begin with the dialog's name.
  EXPECT_EQ(user_.Text(dialog_).rfind(u"Manage labels", 0), 0u);
  for (const auto& [id, text] : std::vector<std::pair<int, std::u16string>>{{IDC_MANAGE_UNITS_GROUP, u"Units"},
                                                                            {IDC_MANAGE_NAME_TEXT, u"Name"},
                                                                            {IDC_MANAGE_WIDTH_TEXT, u"Width"},
                                                                            {IDC_MANAGE_LENGTH_TEXT, u"Length"},
                                                                            {IDC_MANAGE_ADD, u"Add"},
                                                                            {IDC_MANAGE_MODIFY, u"Modify"},
                                                                            {IDC_MANAGE_DELETE, u"Delete"},
                                                                            {IDOK, u"OK"},
                                                                            {IDCANCEL, u"Cancel"}}) {
    EXPECT_EQ(user_.Text(Control(id)), text) << id;
  }
  EXPECT_EQ(Rows(), (std::vector<ListRow>{{"Shelf", "60.000", "40.000", false}, {"Wide", "101.600", "152.400", true}}));
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"Wide", "101.600", "152.400"}));
  // Inches redisplay the rows and the fields: 60000 / 25400 rounds to 2.362, 40000 / 25400 rounds
  // to 1.575, and 101600 gives exactly 4.000.
  user_.Click(Control(IDC_MANAGE_INCHES));
  EXPECT_EQ(Rows(), (std::vector<ListRow>{{"Shelf", "2.362", "1.575", false}, {"Wide", "4.000", "6.000", true}}));
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"Wide", "4.000", "6.000"}));
  EXPECT_EQ(Close(IDCANCEL), IDCANCEL);
}

// The steps run in order on the same dialog, so each one starts from what the previous step left.
TEST_F(ManageLabelsTest, ButtonsFollowWhatChangedInTheFields) {
  UserFormAdd(u"Shelf", 60000, 40000);
  UserFormAdd(u"Wide", 101600, 152400);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(ButtonsNow(), kNone);
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"", "", ""}));
  HWND list = Control(IDC_MANAGE_LIST);
  struct Step {
    const char* what;
    int control;  // the field typed into (a backspace empties it), or kRow: the list row clicked
    const char16_t* text;
    int row;
    Buttons expected;
  };
  // A step whose control is kRow is a list click on its row rather than typing into a field.
  constexpr int kRow = 0;
  // Names are compared without trailing spaces, so 'Shelf   ' matches the selected entry and gives
  // Modify only; row -1 clears the selection, after which no button is enabled until all three
  // fields are filled, and then only Add.
  const Step steps[] = {
      {"an entry shown", kRow, nullptr, 0, kShown},
      {"another width", IDC_MANAGE_WIDTH, u"61", 0, kModifyOnly},
      // Sizes compare as whole millimetres, so the length as shown ("40.000") differs.
      {"the width in whole millimetres, the length as shown", IDC_MANAGE_WIDTH, u"60", 0, kModifyOnly},
      {"both in whole millimetres", IDC_MANAGE_LENGTH, u"40", 0, kShown},
      {"a fraction of a millimetre more", IDC_MANAGE_LENGTH, u"40.5", 0, kModifyOnly},
      {"another name", IDC_MANAGE_NAME, u"Shelf 2", 0, kAddOnly},
      {"the name with trailing spaces", IDC_MANAGE_NAME, u"Shelf   ", 0, kModifyOnly},
      {"an empty length", IDC_MANAGE_LENGTH, u"\b", 0, kNone},
      {"the length in whole millimetres again", IDC_MANAGE_LENGTH, u"40", 0, kShown},
      {"an empty name", IDC_MANAGE_NAME, u"\b", 0, kNone},
      {"nothing selected", kRow, nullptr, -1, kNone},
      {"a name without a selection", IDC_MANAGE_NAME, u"New", 0, kNone},
      {"a width", IDC_MANAGE_WIDTH, u"70", 0, kNone},
      {"a whole form without a selection", IDC_MANAGE_LENGTH, u"50", 0, kAddOnly},
  };
  for (const Step& step : steps) {
    if (step.control == kRow) {
      user_.ClickListViewItem(list, step.row);
    } else {
      user_.Type(Control(step.control), step.text);
    }
    EXPECT_EQ(ButtonsNow(), step.expected) << step.what;
  }
  // Cancel stays usable through every step.
  EXPECT_TRUE(user_.Enabled(Control(IDCANCEL)));
}

// One Add attempt: the typed form, the unit (0 for millimetres, 1 for inches), the message
// expected, and the stored sizes when Add succeeds.
struct LimitCase {
  const char16_t* name;
  const char16_t* width;
  const char16_t* length;
  INT unit;
  const char* message;  // the message box, or null when the form is added
  LONG storedWidth;
  LONG storedLength;
};

// Runs AddChecksTheLimitsInOrderBeforeWriting once for each LimitCase below.
class ManageLabelsLimitsTest : public ManageLabelsTest, public ::testing::WithParamInterface<LimitCase> {};

// A refused form gets one plain MB_OK box with the sheet's title; an accepted form is stored with
// its full size as the imageable area, listed and selected alone, and becomes the chosen form on
// OK.
TEST_P(ManageLabelsLimitsTest, AddChecksTheLimitsInOrderBeforeWriting) {
  const LimitCase& c = GetParam();
  ASSERT_NE(Open("", c.unit), nullptr);
  FormEnter(c.name, c.width, c.length, IDC_MANAGE_ADD);
  const std::optional<StoredForm> stored = Stored(c.name);
  if (c.message != nullptr) {
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    KeloMessageBoxRecord box{};
    ASSERT_TRUE(KeloPlatformMessageBoxAt(0, &box));
    EXPECT_EQ(std::u16string(box.title), u"RZ-T300");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    // Passes if no form has this name, or if one does but not as a user form.
    EXPECT_FALSE(stored.has_value() && stored->flags == FORM_USER);
    EXPECT_EQ(Close(IDCANCEL), IDCANCEL);
    return;
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->flags, static_cast<DWORD>(FORM_USER));
  EXPECT_EQ(stored->width, c.storedWidth);
  EXPECT_EQ(stored->length, c.storedLength);
  EXPECT_EQ(stored->area.left, 0);
  EXPECT_EQ(stored->area.top, 0);
  EXPECT_EQ(stored->area.right, c.storedWidth);
  EXPECT_EQ(stored->area.bottom, c.storedLength);
  const std::vector<ListRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, Narrow(c.name));
  EXPECT_TRUE(rows[0].selected);
  EXPECT_EQ(ButtonsNow(), kShown);
  EXPECT_EQ(Close(IDOK), IDOK);
  EXPECT_STREQ(params_.name, Narrow(c.name).c_str());
}

// Limits are 50.8 to 105.918 mm wide and 25.4 to 254 mm long, both ends included. Width is checked
// first, so both 'Both' cases report the width. 2 by 1 inches is stored as 50800 by 25400. 1e30 mm
// and 4294967.296 mm (4294967296 thousandths, one past the 32-bit unsigned range) both come out as
// too big.
INSTANTIATE_TEST_SUITE_P(Limits, ManageLabelsLimitsTest,
                         ::testing::Values(LimitCase{u"Narrow", u"50.7", u"30", 0, "Width Too Small", 0, 0},
                                           LimitCase{u"Smallest", u"50.8", u"25.4", 0, nullptr, 50800, 25400},
                                           LimitCase{u"Inches", u"2", u"1", 1, nullptr, 50800, 25400},
                                           LimitCase{u"Largest", u"105.918", u"254", 0, nullptr, 105918, 254000},
                                           LimitCase{u"Too wide", u"105.919", u"50", 0, "Width Too Big", 0, 0},
                                           LimitCase{u"Too long", u"100", u"254.001", 0, "Length Too Big", 0, 0},
                                           LimitCase{u"Too short", u"60", u"25.399", 0, "Length Too Small", 0, 0},
                                           LimitCase{u"Both too big", u"200", u"300", 0, "Width Too Big", 0, 0},
                                           LimitCase{u"Both too small", u"10", u"10", 0, "Width Too Small", 0, 0},
                                           LimitCase{u"Beyond 32 bits", u"1e30", u"50", 0, "Width Too Big", 0, 0},
                                           LimitCase{u"Beyond 32 bits long", u"60", u"4294967.296", 0, "Length Too Big", 0, 0},
                                           LimitCase{u"No number", u"wide", u"50", 0, "Width Too Small", 0, 0},
                                           LimitCase{u"Roll Paper 60(mm)x40(mm)", u"60", u"40", 0, "Invalid Form Name", 0, 0}));

// Each Add logs the typed sizes in thousandths of a millimetre beside the limits: 50.7 mm becomes
// 50700, and 1e30 and -1e30 are clamped to the largest and smallest 32-bit signed values.
TEST_F(ManageLabelsTest, AddLogsTheSizesItChecks) {
  ASSERT_NE(Open(), nullptr);
  FormEnter(u"Narrow", u"50.7", u"30", IDC_MANAGE_ADD);
  FormEnter(u"Huge", u"1e30", u"-1e30", IDC_MANAGE_ADD);
  EXPECT_EQ(Close(IDCANCEL), IDCANCEL);
  std::vector<std::string> checks;
  for (const std::string& line : ExtensionLog()) {
    // Keeps only the lines that start with CheckForm.
    if (line.rfind("CheckForm", 0) == 0) checks.push_back(line);
  }
  EXPECT_EQ(checks, (std::vector<std::string>{"CheckForm : Input(50700, 30000) Max(105918, 254000)",
                                              "CheckForm : Input(2147483647, -2147483648) Max(105918, 254000)"}));
}

// The name field accepts 29 characters, so typing 40 keeps the first 29, and that shorter name is
// what Add stores and OK returns.
TEST_F(ManageLabelsTest, ALongNameIsCutTo29CharactersWhileTyping) {
  ASSERT_NE(Open(), nullptr);
  const std::u16string forty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  ASSERT_EQ(forty.size(), 40u);
  user_.Type(Control(IDC_MANAGE_NAME), forty);
  EXPECT_EQ(user_.Text(Control(IDC_MANAGE_NAME)), forty.substr(0, 29));
  FormEnter(forty, u"60", u"40", IDC_MANAGE_ADD);
  EXPECT_TRUE(Stored(forty.substr(0, 29)).has_value());
  EXPECT_EQ(Close(IDOK), IDOK);
  EXPECT_EQ(std::string(params_.name), Narrow(forty.substr(0, 29)));
}

// A user form already in the database but outside the list's limits makes Add under the same name
// fail at the spooler; the failure is logged with its error code and reported, and the existing
// 50799-wide form stays.
TEST_F(ManageLabelsTest, AFormTheSpoolerRefusesIsReported) {
  UserFormAdd(u"Too narrow", 50799, 30000);  // in the database, not in the list
  ASSERT_NE(Open(), nullptr);
  FormEnter(u"Too narrow", u"60", u"40", IDC_MANAGE_ADD);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Can't Registe Form"});
  const std::vector<std::string> log = ExtensionLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "Error AddForm(2) : error code = 80"), log.end());
  EXPECT_EQ(Stored(u"Too narrow")->width, 50799);
  EXPECT_EQ(Rows(), std::vector<ListRow>{});
}

// Deleting the first of three selects the next (B, now first); deleting the last selects the one
// before it (B again); deleting the only form leaves nothing selected and the fields empty.
TEST_F(ManageLabelsTest, DeletingSelectsANeighbourOrNothing) {
  struct Case {
    std::vector<std::u16string> forms;
    int clicked;
    std::vector<ListRow> after;
    std::array<std::string, 3> fields;
  };
  const Case cases[] = {
      {{u"Solo"}, 0, {}, {"", "", ""}},
      {{u"A", u"B", u"C"}, 0, {{"B", "60.000", "40.000", true}, {"C", "60.000", "40.000", false}}, {"B", "60.000", "40.000"}},
      {{u"A", u"B", u"C"}, 2, {{"A", "60.000", "40.000", false}, {"B", "60.000", "40.000", true}}, {"B", "60.000", "40.000"}},
  };
  for (const Case& c : cases) {
    // Every case uses 60 by 40 mm forms.
    for (const std::u16string& name : c.forms) UserFormAdd(name, 60000, 40000);
    ASSERT_NE(Open(), nullptr);
    user_.ClickListViewItem(Control(IDC_MANAGE_LIST), c.clicked);
    user_.Click(Control(IDC_MANAGE_DELETE));
    user_.WaitIdle(dialog_);
    EXPECT_FALSE(Stored(c.forms[static_cast<size_t>(c.clicked)]).has_value());
    EXPECT_EQ(Rows(), c.after);
    EXPECT_EQ(Fields(), c.fields);
    EXPECT_EQ(ButtonsNow(), c.after.empty() ? kNone : kShown);
    EXPECT_EQ(Close(IDCANCEL), IDCANCEL);
    // The database outlives each dialog, so every case's forms are deleted here before the next
    // case; deleting the one already removed simply fails.
    for (const std::u16string& name : c.forms) DeleteFormW(printer_, const_cast<LPWSTR>(name.c_str()));
  }
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
}

// The form is removed from the database behind the dialog after it was selected; Delete then fails
// with a message, yet the row is still dropped and the fields cleared.
TEST_F(ManageLabelsTest, AFormDeletedElsewhereCannotBeDeleted) {
  UserFormAdd(u"Shelf", 60000, 40000);
  ASSERT_NE(Open(), nullptr);
  user_.ClickListViewItem(Control(IDC_MANAGE_LIST), 0);
  ASSERT_TRUE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Shelf")));
  user_.Click(Control(IDC_MANAGE_DELETE));
  user_.WaitIdle(dialog_);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Can't Delete Form"});
  EXPECT_EQ(Rows(), std::vector<ListRow>{});
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"", "", ""}));
}

// The form named at Open is the one in use: while it is selected Delete stays disabled, and OK is
// enabled from the start.
TEST_F(ManageLabelsTest, TheFormInUseCannotBeDeleted) {
  UserFormAdd(u"A", 60000, 40000);
  UserFormAdd(u"B", 70000, 40000);
  ASSERT_NE(Open("B"), nullptr);
  HWND list = Control(IDC_MANAGE_LIST);
  EXPECT_EQ(ButtonsNow(), (Buttons{false, false, false, true}));
  user_.ClickListViewItem(list, 0);
  EXPECT_EQ(ButtonsNow(), kShown);
  user_.ClickListViewItem(list, 1);
  EXPECT_FALSE(user_.Enabled(Control(IDC_MANAGE_DELETE)));
  // Typed back to its own size, it is still the form in use.
  user_.Type(Control(IDC_MANAGE_WIDTH), u"70");
  user_.Type(Control(IDC_MANAGE_LENGTH), u"40");
  EXPECT_EQ(ButtonsNow(), (Buttons{false, false, false, true}));
  EXPECT_EQ(Close(IDOK), IDOK);
  EXPECT_TRUE(Stored(u"B").has_value());
}

TEST_F(ManageLabelsTest, ModifyReplacesTheSelectedForm) {
  UserFormAdd(u"Shelf", 60000, 40000);
  UserFormAdd(u"Wide", 101600, 152400);
  ASSERT_NE(Open("", 1), nullptr);
  user_.ClickListViewItem(Control(IDC_MANAGE_LIST), 0);
  // In inches, a width of 3 is stored as 3 x 25400 = 76200; the length field was never typed, so
  // 40000 is kept instead of 1.575 x 25400 = 40005.
  user_.Type(Control(IDC_MANAGE_WIDTH), u"3");
  user_.Click(Control(IDC_MANAGE_MODIFY));
  user_.WaitIdle(dialog_);
  const std::optional<StoredForm> stored = Stored(u"Shelf");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->width, 76200);
  EXPECT_EQ(stored->length, 40000);  // untouched, so not read back from "1.575"
  // The modified form is now listed after Wide and stays selected.
  EXPECT_EQ(Rows(), (std::vector<ListRow>{{"Wide", "4.000", "6.000", false}, {"Shelf", "3.000", "1.575", true}}));
  EXPECT_EQ(ButtonsNow(), kShown);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(Close(IDOK), IDOK);
  EXPECT_STREQ(params_.name, "Shelf");
  EXPECT_EQ(params_.unit, 1);
}

// Another program takes the name between the deletion and the addition of a modification, and
// gives it up again at once.
struct NameTaker {
  // The printer through which the sink adds and deletes its own form.
  HANDLE printer;
  // Every log line the sink received.
  std::vector<std::string> lines;
};

// Debug sink: when the log reports Modify's deletion, it adds a 99 by 99 mm user form under the
// same name so Modify's re-add fails; when that failure is logged, it deletes its form again so
// the old form can be put back.
void NameTakerReceive(const char* text, void* context) {
  auto* taker = static_cast<NameTaker*>(context);
  const std::string line = text;
  taker->lines.push_back(line);
  std::u16string name = u"Shelf";
  if (line.find("ModifyForm : Shelf deleted") != std::string::npos) {
    FORM_INFO_1W form{FORM_USER, name.data(), {99000, 99000}, {0, 0, 99000, 99000}};
    AddFormW(taker->printer, 1, reinterpret_cast<LPBYTE>(&form));
  } else if (line.find("Error AddForm(3)") != std::string::npos) {
    DeleteFormW(taker->printer, name.data());
  }
}

// Modify deletes the old form, fails to add the new one and restores the old: the database holds
// 60 by 40 mm again, one message is shown, and the list and fields show Shelf unchanged.
TEST_F(ManageLabelsTest, AModificationTheSpoolerRefusesPutsTheOldFormBack) {
  UserFormAdd(u"Shelf", 60000, 40000);
  ASSERT_NE(Open(), nullptr);
  user_.ClickListViewItem(Control(IDC_MANAGE_LIST), 0);
  user_.Type(Control(IDC_MANAGE_WIDTH), u"70");
  NameTaker taker{printer_, {}};
  // The sink receives the extension's log lines while Modify runs and is removed before the
  // checks.
  KeloPlatformSetDebugSink(NameTakerReceive, &taker);
  user_.Click(Control(IDC_MANAGE_MODIFY));
  user_.WaitIdle(dialog_);
  KeloPlatformSetDebugSink(nullptr, nullptr);
  const std::optional<StoredForm> stored = Stored(u"Shelf");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->width, 60000);
  EXPECT_EQ(stored->length, 40000);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Can't Registe Form"});
  // The sink sees each line with the prefix of the debug output, unlike the ExtensionLog lines
  // compared in the other tests.
  EXPECT_NE(std::find(taker.lines.begin(), taker.lines.end(), "--Fendra:Error AddForm(3) : error code = 80"), taker.lines.end());
  EXPECT_EQ(Rows(), (std::vector<ListRow>{{"Shelf", "60.000", "40.000", true}}));
  EXPECT_EQ(Fields(), (std::array<std::string, 3>{"Shelf", "60.000", "40.000"}));
}

// Here the model's maximum is 101.6 by 152.4 mm; 104 mm wide passes Add's limits, so the form is
// stored, but a warning names it and the model's size, and the list leaves it out.
TEST_F(ManageLabelsTest, AFormTheModelCannotPrintIsKeptWithAWarning) {
  const LONG smallerModel[2] = {101600, 152400};
  sheet_->MaxPaperSize = smallerModel;
  ASSERT_NE(Open(), nullptr);
  FormEnter(u"Big", u"104", u"100", IDC_MANAGE_ADD);
  const std::vector<std::string> texts = MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("\"Big\""), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("101.600 x 152.400 mm"), std::string::npos) << texts[0];
  KeloMessageBoxRecord box{};
  ASSERT_TRUE(KeloPlatformMessageBoxAt(0, &box));
  EXPECT_EQ(std::u16string(box.title), u"RZ-T300");
  const std::optional<StoredForm> stored = Stored(u"Big");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->width, 104000);
  EXPECT_EQ(Rows(), std::vector<ListRow>{});
  EXPECT_EQ(Close(IDCANCEL), IDCANCEL);
}

// OK returns the selected row's name and the chosen unit, and both OK and Cancel leave
// params_.forms null with a count of zero.
TEST_F(ManageLabelsTest, OkAndCancelReturnTheChoiceAndReleaseTheList) {
  UserFormAdd(u"Shelf", 60000, 40000);
  UserFormAdd(u"Wide", 101600, 152400);
  ASSERT_NE(Open("Shelf"), nullptr);
  user_.Click(Control(IDC_MANAGE_INCHES));
  user_.ClickListViewItem(Control(IDC_MANAGE_LIST), 1);
  EXPECT_EQ(Close(IDOK), IDOK);
  EXPECT_STREQ(params_.name, "Wide");
  EXPECT_EQ(params_.unit, 1);
  EXPECT_EQ(params_.forms, nullptr);
  EXPECT_EQ(params_.formCount, 0u);

  // The second run reuses params_, which Open clears first.
  ASSERT_NE(Open("Shelf"), nullptr);
  user_.ClickListViewItem(Control(IDC_MANAGE_LIST), 1);
  EXPECT_EQ(Close(IDCANCEL), IDCANCEL);
  EXPECT_EQ(params_.forms, nullptr);
}

// Enter is ignored while OK is disabled; once selecting a row enables OK, Enter ends the dialog
// with IDOK and that row's name.
TEST_F(ManageLabelsTest, EnterDoesNotEndTheDialogWhileOkIsDisabled) {
  UserFormAdd(u"Shelf", 60000, 40000);
  ASSERT_NE(Open(), nullptr);
  ASSERT_FALSE(user_.Enabled(Control(IDOK)));
  user_.PressEnter(dialog_);
  EXPECT_TRUE(user_.WaitIdle(dialog_));
  EXPECT_TRUE(user_.Shown(dialog_));
  user_.ClickListViewItem(Control(IDC_MANAGE_LIST), 0);
  user_.PressEnter(dialog_);
  EXPECT_EQ(ui_->Wait(), IDOK);
  EXPECT_STREQ(params_.name, "Shelf");
}

// The dialog as the Label page's "Manage labels" button opens it from a real document sheet,
// with keloext's own template: the page's form is the one in use, and the unit comes back.
TEST_F(ManageLabelsTest, FromTheLabelPageThePagesFormIsInUseAndTheUnitComesBack) {
  UserFormAdd(u"Shelf", 60000, 40000);
  UserFormAdd(u"Wide", 101600, 152400);
  SettingsFilesClear();
  DocumentSettings output{};
  // The header asks the sheet to prompt and to write its result into output.
  DOCUMENTPROPERTYHEADER header{
      sizeof header, 0, printer_, const_cast<LPWSTR>(kPrinterName), nullptr, &output.dmPublic, sizeof output, DM_OUT_BUFFER | DM_IN_PROMPT};
  HWND sheet = SheetOpen(reinterpret_cast<PFNPROPSHEETUI>(documentSheets_), &header);
  ASSERT_NE(sheet, nullptr);
  HWND sizes = user_.Find(sheet, IDC_LABEL_SIZE_LIST);
  const int shelf = model_->forms.count;  // the first user form follows the model's own
  // Picking Shelf on the Label page makes it the form in use, so the dialog opens with Shelf
  // selected and only OK enabled.
  user_.PickComboItem(sizes, shelf);
  user_.Click(user_.Find(sheet, IDC_LABEL_MANAGE));
  dialog_ = user_.WaitForDialog(IDD_MANAGE_LABELS);
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(Rows(), (std::vector<ListRow>{{"Shelf", "60.000", "40.000", true}, {"Wide", "101.600", "152.400", false}}));
  EXPECT_EQ(ButtonsNow(), (Buttons{false, false, false, true}));
  user_.Click(Control(IDC_MANAGE_INCHES));
  user_.ClickListViewItem(Control(IDC_MANAGE_LIST), 1);
  EXPECT_EQ(ButtonsNow(), kShown);
  user_.Click(Control(IDOK));
  ASSERT_TRUE(user_.WaitForClose(dialog_));
  struct Selection {
    HWND combo;
    LRESULT index;
  } selection{sizes, -1};
  // The combo's selection is read on its own window thread.
  ASSERT_TRUE(KeloPlatformRunOnWindowThread(
      sizes,
      [](void* context) {
        auto* s = static_cast<Selection*>(context);
        s->index = SendMessageW(s->combo, CB_GETCURSEL, 0, 0);
      },
      &selection, kBound));
  // Index count + 1 is Wide, the form chosen in the dialog, and the page's width and length now
  // show in inches, so the unit came back as well.
  EXPECT_EQ(selection.index, shelf + 1);
  EXPECT_EQ(user_.Text(user_.Find(sheet, IDC_LABEL_WIDTH)), u"4.000");
  EXPECT_EQ(user_.Text(user_.Find(sheet, IDC_LABEL_LENGTH)), u"6.000");
  // Cancelling the sheet ends its window thread with CPSUI_CANCEL.
  user_.Press(sheet, SheetButton::kCancel);
  EXPECT_EQ(ui_->Wait(), CPSUI_CANCEL);
}

}  // namespace
}  // namespace kelo::testing
