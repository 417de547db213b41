// `kelo form` on a machine with the driver package (keloui, the render driver, the language
// monitor): the list is the driver's form list, new forms keep the Manage labels dialog's
// limits, built-in forms stay, and `kelo print --form` prints on a form added this way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end_fixture.h"
#include "job/page_record.h"

namespace {

using kelo::testing::KeloResult;

std::string Narrow(const WCHAR* text) {
  std::string narrow;
  for (; text && *text; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  std::vector<std::string> found;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

class FormCommand : public kelo::testing::EndToEndTest {
 protected:
  FormCommand()
      : EndToEndTest({KELO_PROGRAM, KELOMON_LIBRARY, KELOUI_LIBRARY, KELOPRN_LIBRARY, KELO_MODEL_DATA_FILE, {TEST_KELOEXT_LIBRARY}}) {}

  void SetUp() override {
    EndToEndTest::SetUp();
    // The settings files would override the form of every job: none at the start.
    std::filesystem::create_directories(HostPath("c:\\temp"));
    SettingsFilesRemove();
  }

  struct Stored {
    DWORD flags;
    LONG width;
    LONG length;
    RECTL area;
  };

  std::optional<Stored> StoredForm(const std::string& name) {
    HANDLE printer = PrinterOpen();
    DWORD needed = 0, count = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count));
    ClosePrinter(printer);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      if (Narrow(forms[i].pName) == name) return Stored{forms[i].Flags, forms[i].Size.cx, forms[i].Size.cy, forms[i].ImageableArea};
    }
    return std::nullopt;
  }

  // The code and name of every form `kelo printer caps` reports, the driver's own answer.
  std::vector<std::string> DriverForms() {
    const KeloResult caps = Kelo({"printer", "caps"});
    EXPECT_EQ(caps.exitCode, 0) << caps.err;
    std::vector<std::string> forms;
    for (const std::string& line : LinesStarting(caps.out, "  0x")) {
      forms.push_back(line.substr(2, 6) + " " + line.substr(10, line.find("  ", 10) - 10));
    }
    return forms;
  }

  // The code and name of every form `kelo form list` lists.
  std::vector<std::string> ListedForms(const std::string& listing) {
    std::vector<std::string> forms;
    for (const std::string& line : LinesStarting(listing, "  0x")) {
      const size_t name = line.find_first_not_of(' ', 18);
      forms.push_back(line.substr(2, 6) + " " + line.substr(name, line.find("  ", name) - name));
    }
    return forms;
  }
};

TEST_F(FormCommand, AddKeepsTheLimitsOfTheManageLabelsDialog) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(8, false));
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string said;  // a part of stderr, or of stdout when it succeeds
    LONG width;        // stored, for a form that is there afterwards
    LONG length;
  };
  const Case cases[] = {
      {{"Shelf 60x40", "--width", "60", "--length", "40"},
       0,
       "added form \"Shelf 60x40\": 60.000 x 40.000 mm  2.362 x 1.575 in",
       60000,
       40000},
      {{"Two by one", "--width", "2", "--length", "1", "--inches"}, 0, "50.800 x 25.400 mm", 50800, 25400},
      {{"Smallest", "--width", "50.8", "--length", "25.4"}, 0, "50.800 x 25.400 mm", 50800, 25400},
      {{"Largest", "--width", "105.918", "--length", "254"}, 0, "105.918 x 254.000 mm", 105918, 254000},
      {{"Narrow", "--width", "50.7", "--length", "30"}, 1, "cannot add \"Narrow\": Width Too Small: ", 0, 0},
      {{"Too wide", "--width", "105.919", "--length", "50"}, 1, "Width Too Big: the widest label is 105.918 mm", 0, 0},
      {{"Too long", "--width", "60", "--length", "254.001"}, 1, "Length Too Big", 0, 0},
      {{"Too short", "--width", "60", "--length", "25.399"}, 1, "Length Too Small", 0, 0},
      {{"Both", "--width", "200", "--length", "10"}, 1, "Width Too Big", 0, 0},
      {{"Beyond 32 bits", "--width", "1e30", "--length", "40"}, 1, "Width Too Big", 0, 0},
      // The model's own form, which the driver registered as a printer form.
      {{"Roll Paper 60(mm)x40(mm)", "--width", "70", "--length", "50"}, 1, "Invalid Form Name", 60000, 40000},
      {{"Shelf 60x40", "--width", "70", "--length", "40"}, 1, "a form of that name exists already", 60000, 40000},
      {{"Letter", "--width", "70", "--length", "40"}, 1, "a form of that name exists already", 215900, 279400},
      {{"No number", "--width", "sixty", "--length", "40"}, 2, "--width takes a number of millimetres", 0, 0},
      {{"No number", "--width", "60", "--length", "0x28"}, 2, "--length takes a number of millimetres", 0, 0},
      {{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", "--width", "60", "--length", "40"}, 2, "at most 29 characters", 0, 0},
      {{"Trailing ", "--width", "60", "--length", "40"}, 2, "does not end with a space", 0, 0},
      {{"No length", "--width", "60"}, 2, "missing --length", 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"form", "add"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const KeloResult result = Kelo(args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[0] << ": " << result.err;
    EXPECT_NE((c.exitCode == 0 ? result.out : result.err).find(c.said), std::string::npos) << result.out << result.err;
    const std::optional<Stored> stored = StoredForm(c.args[0]);
    if (c.width == 0) {
      EXPECT_FALSE(stored.has_value()) << c.args[0];
      continue;
    }
    ASSERT_TRUE(stored.has_value()) << c.args[0];
    EXPECT_EQ(stored->width, c.width) << c.args[0];
    EXPECT_EQ(stored->length, c.length) << c.args[0];
    if (c.exitCode == 0) {
      EXPECT_EQ(stored->flags, static_cast<DWORD>(FORM_USER));
      EXPECT_EQ(stored->area.left, 0);
      EXPECT_EQ(stored->area.top, 0);
      EXPECT_EQ(stored->area.right, c.width);
      EXPECT_EQ(stored->area.bottom, c.length);
    }
  }
}

TEST_F(FormCommand, ListIsTheDriversFormListAndDeleteLeavesBuiltInFormsAlone) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(9, false));
  for (const char* name : {"Shelf 60x40", "Tiny"}) ASSERT_EQ(Kelo({"form", "add", name, "--width", "60", "--length", "40"}).exitCode, 0);
  // A form another program made, too narrow for the driver's list.
  HANDLE printer = PrinterOpen();
  std::u16string narrow = u"Too narrow";
  FORM_INFO_1W form{FORM_USER, narrow.data(), {50799, 30000}, {0, 0, 50799, 30000}};
  ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
  ClosePrinter(printer);

  const KeloResult listed = Kelo({"form", "list"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const std::vector<std::string> lines = LinesStarting(listed.out, "  0x");
  ASSERT_EQ(lines.size(), 14u) << listed.out;
  // The model's twelve forms, then the two user forms in the order they were added.
  EXPECT_EQ(lines[0], "  0x4000  built-in  Roll Paper 100(mm)x150(mm)  100.000 x 150.000 mm  3.937 x 5.906 in");
  EXPECT_EQ(lines[11].substr(0, 44), "  0x400B  built-in  Label 2(in)x1(in)       ");
  EXPECT_EQ(lines[12], "  0x400C  user      Shelf 60x40                 60.000 x 40.000 mm  2.362 x 1.575 in");
  EXPECT_EQ(lines[13].substr(0, 30), "  0x400D  user      Tiny      ");
  EXPECT_NE(listed.out.find("User forms the printer cannot print (not listed above):\n  Too narrow  50.799 x 30.000 mm  "
                            "2.000 x 1.181 in  smaller than the smallest label\n"),
            std::string::npos)
      << listed.out;
  EXPECT_EQ(ListedForms(listed.out), DriverForms()) << "the forms a job can ask for by paper code";

  struct Case {
    std::string name;
    int exitCode;
    std::string said;
  };
  const Case cases[] = {
      {"Tiny", 0, ""},
      {"Tiny", 1, "there is no form \"Tiny\""},
      {"Roll Paper 60(mm)x40(mm)", 1, "it is a built-in form"},
      {"Letter", 1, "it is a built-in form"},
  };
  for (const Case& c : cases) {
    const KeloResult deleted = Kelo({"form", "delete", c.name});
    EXPECT_EQ(deleted.exitCode, c.exitCode) << c.name << ": " << deleted.err;
    EXPECT_NE(deleted.err.find(c.said), std::string::npos) << deleted.err;
  }
  EXPECT_FALSE(StoredForm("Tiny").has_value());
  EXPECT_TRUE(StoredForm("Roll Paper 60(mm)x40(mm)").has_value());
  EXPECT_TRUE(StoredForm("Letter").has_value());
  const std::vector<std::string> after = ListedForms(Kelo({"form", "list", "--printer", kPrinterName}).out);
  ASSERT_EQ(after.size(), 13u);
  EXPECT_EQ(after.back(), "0x400C Shelf 60x40");
}

TEST_F(FormCommand, KeloPrintPrintsOnAUserFormAddedByKeloForm) {
  const std::string printed = root() + "/printed";
  ASSERT_NO_FATAL_FAILURE(QueueAdd(10, true));
  PrinterStart(10, printed, {"--speed", "60000"});
  SpoolerStart();
  ASSERT_EQ(Kelo({"form", "add", "Shelf 60x40", "--width", "60", "--length", "40"}).exitCode, 0);

  const KeloResult print = Kelo({"print", "--form", "Shelf 60x40", KELO_SAMPLE_LABEL});
  ASSERT_EQ(print.exitCode, 0) << print.err;
  unsigned job = 0;
  ASSERT_EQ(std::sscanf(print.out.c_str(), "job %u", &job), 1) << print.out;
  ASSERT_TRUE(kelo::testing::WaitForCondition([&] { return PrintedPages(printed).size() == 1; })) << JobListLine(job);

  // The job's record names the form: entry 12 of the driver's list, 60 by 40 mm in tenths.
  HANDLE printer = PrinterOpen();
  DWORD needed = 0;
  GetJobW(printer, job, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetJobW(printer, job, 2, info.data(), needed, &needed)) << GetLastError();
  ClosePrinter(printer);
  const DEVMODEW* record = reinterpret_cast<const JOB_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->dmPaperSize, 0x400C);
  EXPECT_EQ(record->dmPaperWidth, 600);
  EXPECT_EQ(record->dmPaperLength, 400);
  EXPECT_EQ(Narrow(record->dmFormName), "Shelf 60x40");

  // The page is the form's size at 300 dpi: 60 mm is 708.7 pixels and 40 mm 472.4, each
  // rounded to whole pixels and then up to a multiple of 4.
  const std::string page = PrintedPages(printed)[0];
  ASSERT_GE(page.size(), static_cast<size_t>(PAGE_HEADER_SIZE));
  PageHeader header;
  PageHeaderDecode(reinterpret_cast<const BYTE*>(page.data()), &header);
  EXPECT_EQ(header.Width, 712);
  EXPECT_EQ(header.Height, 472);
}

}  // namespace
