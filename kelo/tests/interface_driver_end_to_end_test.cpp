// kelo and the spooler with the printer interface driver keloui installed as a driver
// package installs it (its stand-in property-sheet extension beside it), the render driver,
// the language monitor and a virtual printer: adding the printer registers the model's
// forms, `kelo printer caps` lists them with their sizes, `kelo print` sends the driver's
// record, and a printer that checks paper holds a job until the paper is changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "job/page_record.h"
#include "kelo_platform.h"
#include "end_to_end_fixture.h"

namespace {

using kelo::testing::KeloResult;

std::string Narrow(const WCHAR* text) {
  std::string narrow;
  for (; text && *text; ++text) narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  return narrow;
}

// A form's size as its name states it ("... 100(mm)x150(mm)", "... 2.25(in)x1.25(in)"), in
// tenths of a millimetre cut down to whole tenths, as DeviceCapabilities answers sizes.
bool SizeFromName(const std::string& name, long* width, long* length) {
  static const std::regex kSize(R"(([0-9.]+)\((mm|in)\)x([0-9.]+)\((mm|in)\))");
  std::smatch match;
  if (!std::regex_search(name, match, kSize)) return false;
  auto tenths = [](const std::string& number, const std::string& unit) {
    const double millimetres = std::stod(number) * (unit == "in" ? 25.4 : 1.0);
    return static_cast<long>(std::floor(millimetres * 10.0 + 1e-6));
  };
  *width = tenths(match[1], match[2]);
  *length = tenths(match[3], match[4]);
  return true;
}

std::string Tenths(long tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%ld", tenths / 10, tenths % 10);
  return text;
}

class InterfaceDriverEndToEnd : public kelo::testing::EndToEndTest {
 protected:
  InterfaceDriverEndToEnd()
      : EndToEndTest({KELO_PROGRAM, KELOMON_LIBRARY, KELOUI_LIBRARY, KELOPRN_LIBRARY, KELO_MODEL_DATA_FILE, {TEST_KELOEXT_LIBRARY}}) {}

  void SetUp() override {
    EndToEndTest::SetUp();
    // The settings files apply to every merge of the machine: none at the start, in a c:\temp
    // that is there from the start (the language monitor makes it once the spooler runs).
    std::filesystem::create_directories(HostPath("c:\\temp"));
    SettingsFilesRemove();
  }

  // The names of the printer forms (FORM_PRINTER) the spooler holds.
  std::set<std::string> PrinterForms() {
    HANDLE printer = PrinterOpen();
    DWORD needed = 0, count = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count));
    ClosePrinter(printer);
    std::set<std::string> names;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      if (forms[i].Flags == FORM_PRINTER) names.insert(Narrow(forms[i].pName));
    }
    return names;
  }

  // The job id `kelo print` reported ("job N on PRINTER").
  static DWORD JobOf(const KeloResult& printed) {
    unsigned job = 0;
    return std::sscanf(printed.out.c_str(), "job %u", &job) == 1 ? job : 0;
  }
};

TEST_F(InterfaceDriverEndToEnd, AddingThePrinterRegistersTheModelsFormsAndCapsListsThemWithTheirSizes) {
  ASSERT_NO_FATAL_FAILURE(QueueAdd(5, false));
  const std::set<std::string> registered = PrinterForms();
  EXPECT_TRUE(registered.contains("Roll Paper 100(mm)x100(mm)")) << "the model's default form";
  HANDLE printer = PrinterOpen();
  WCHAR model[40] = {};
  DWORD type = 0, needed = 0;
  WCHAR valueName[] = u"Model";
  EXPECT_EQ(GetPrinterDataW(printer, valueName, &type, reinterpret_cast<LPBYTE>(model), sizeof model, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Narrow(model), "RZ-T300");
  // PrinterProperties reaches keloui's own export, which shows its sheets through compstui:
  // on a machine without compstui that answers FALSE.
  ASSERT_TRUE(KeloPlatformSetSystemLibraryPresent("compstui.dll", FALSE));
  EXPECT_FALSE(PrinterProperties(nullptr, printer));
  KeloPlatformSetSystemLibraryPresent("compstui.dll", TRUE);
  ClosePrinter(printer);

  const KeloResult caps = Kelo({"printer", "caps", "--printer", kPrinterName});
  ASSERT_EQ(caps.exitCode, 0) << caps.err;
  std::istringstream lines(caps.out);
  std::set<std::string> listed;
  unsigned expectedCode = 0x4000;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  0x")) continue;
    // "  0x4000  NAME  W x L mm  W x L in"
    const std::string name = line.substr(10, line.find("  ", 10) - 10);
    long width = 0, length = 0;
    ASSERT_TRUE(SizeFromName(name, &width, &length)) << line;
    char code[8];
    std::snprintf(code, sizeof code, "0x%04X", expectedCode++);
    EXPECT_EQ(line.substr(2, 6), code) << line;
    char inches[64];
    std::snprintf(inches, sizeof inches, "%.2f x %.2f in", width / 254.0, length / 254.0);
    EXPECT_NE(line.find(Tenths(width) + " x " + Tenths(length) + " mm"), std::string::npos) << line;
    EXPECT_NE(line.find(inches), std::string::npos) << line;
    listed.insert(name);
  }
  EXPECT_EQ(listed, registered) << "every model form is a registered printer form and listed";
  for (const char* expected :
       {"Resolutions: 300 x 300 dpi\n", "Colour: yes\n", "Media types: STANDARD (1), TRANSPARENCY (2), GLOSSY (3), MATT (4)\n",
        "Bins: Roll Paper Feeder (1)\n", "Personality: Kelo-V1\n"}) {
    EXPECT_NE(caps.out.find(expected), std::string::npos) << expected << caps.out;
  }

  const KeloResult json = Kelo({"printer", "caps", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("{\"code\":16385,\"name\":\"Roll Paper 100(mm)x100(mm)\",\"width_mm\":100.0,\"length_mm\":100.0,"
                          "\"width_in\":3.94,\"length_in\":3.94}"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"personality\":[\"Kelo-V1\"]"), std::string::npos) << json.out;
}

TEST_F(InterfaceDriverEndToEnd, KeloPrintStartsFromThePrintersRecordAndSendsTheDriversMerge) {
  const std::string printed = root() + "/printed";
  ASSERT_NO_FATAL_FAILURE(QueueAdd(6, true));
  PrinterStart(6, printed, {"--speed", "60000"});
  SpoolerStart();

  // The printer's own record: matte paper (9) in medium quality (-3), through the driver.
  HANDLE printer = PrinterOpen();
  std::u16string name(kPrinterName, kPrinterName + std::strlen(kPrinterName));
  std::vector<BYTE> record(1008);
  auto* devMode = reinterpret_cast<DEVMODEW*>(record.data());
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), devMode, nullptr, DM_OUT_BUFFER), IDOK);
  // That merge saved the defaults in the settings files; the printer's record is to be saved instead.
  SettingsFilesRemove();
  devMode->dmMediaType = 9;
  devMode->dmPrintQuality = -3;
  devMode->dmCopies = 5;
  PRINTER_INFO_8W level8{devMode};
  ASSERT_TRUE(SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&level8), 0)) << GetLastError();
  ClosePrinter(printer);

  const KeloResult print = Kelo({"print", "--copies", "2", KELO_SAMPLE_LABEL});
  ASSERT_EQ(print.exitCode, 0) << print.err;
  const DWORD job = JobOf(print);
  ASSERT_NE(job, 0u) << print.out;
  ASSERT_TRUE(kelo::testing::WaitForCondition([&] { return PrintedPages(printed).size() == 1; })) << JobListLine(job);
  const std::string page = PrintedPages(printed)[0];
  ASSERT_GE(page.size(), static_cast<size_t>(PAGE_HEADER_SIZE));
  PageHeader header;
  PageHeaderDecode(reinterpret_cast<const BYTE*>(page.data()), &header);
  EXPECT_EQ(header.Copies, 2) << "the one option given";
  EXPECT_EQ(header.MediaType, 9) << "from the printer's record";
  EXPECT_EQ(header.Quality, 3) << "medium, from the printer's record";

  // The record the job carries is the driver's: its device name and private signature.
  const std::vector<BYTE> sent = JobRecord(job);
  ASSERT_EQ(sent.size(), 1008u);
  const auto* sentRecord = reinterpret_cast<const DEVMODEW*>(sent.data());
  EXPECT_EQ(Narrow(sentRecord->dmDeviceName), "RZ-T300");
  EXPECT_EQ(sentRecord->dmCopies, 2);
  EXPECT_EQ(sentRecord->dmMediaType, 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data()) + 816, 4), "MDEP");
}

TEST_F(InterfaceDriverEndToEnd, APrinterThatChecksPaperHoldsAJobUntilThePaperIsChanged) {
  const std::string printed = root() + "/printed";
  ASSERT_NO_FATAL_FAILURE(QueueAdd(7, false, {"--check-paper"}));
  PrinterStart(7, printed, {"--speed", "60000"});
  SpoolerStart();
  const KeloResult loaded = Kelo({"printer", "set", kPrinterName, "--installed-form", "Label 2(in)x1(in)"});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;

  const KeloResult print = Kelo({"print", "--form", "Label 4(in)x6(in)", KELO_SAMPLE_LABEL});
  ASSERT_EQ(print.exitCode, 0) << print.err;
  const DWORD job = JobOf(print);
  ASSERT_NE(job, 0u) << print.out;
  const std::string message = "<Label 4(in)x6(in)> Form size is too big for the plotter";
  ASSERT_TRUE(kelo::testing::WaitForCondition([&] { return JobListLine(job).ends_with("\t" + message); })) << JobListLine(job);
  EXPECT_NE(JobListLine(job).find("\theld\t"), std::string::npos) << JobListLine(job);
  EXPECT_TRUE(PrintedPages(printed).empty());

  // Still held when resumed on the same paper; printed once the larger labels are loaded.
  ASSERT_EQ(Kelo({"job", "resume", std::to_string(job)}).exitCode, 0);
  ASSERT_TRUE(kelo::testing::WaitForCondition([&] { return JobListLine(job).ends_with("\t" + message); })) << JobListLine(job);
  ASSERT_EQ(Kelo({"printer", "set", kPrinterName, "--installed-form", "Label 4(in)x6(in)"}).exitCode, 0);
  ASSERT_EQ(Kelo({"job", "resume", std::to_string(job)}).exitCode, 0);
  EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return PrintedPages(printed).size() == 1; })) << JobListLine(job);

  const KeloResult unknown = Kelo({"printer", "set", kPrinterName, "--installed-form", "Label 9(in)x9(in)"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("the printer has no form \"Label 9(in)x9(in)\"; its forms: Roll Paper 100(mm)x150(mm), "), std::string::npos)
      << unknown.err;
}

}  // namespace
