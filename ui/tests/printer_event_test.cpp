// DrvPrinterEvent: the spooler initialises a new printer through keloui when the printer is
// added; the model name is stored and the model's fixed-length forms become printer forms,
// once.
#include <gtest/gtest.h>

#include <map>

#include "keloui_fixture.h"
#include "model_file_builder.h"

namespace kelo::testing {
namespace {

// Each test calls DrvPrinterEvent through keloui's export and reads the results back through the
// spooler's form and printer-data functions.
class PrinterEventTest : public KelouiTest {
 protected:
  // The printer's forms with their flags and imageable areas, by name.
  std::map<std::u16string, FORM_INFO_1W> Forms() const {
    // EnumFormsW is called twice: first with no buffer to learn the size, then to fill it. Only
    // forms flagged FORM_PRINTER are kept, so built-in and user forms never count.
    DWORD needed = 0, count = 0;
    EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &count));
    std::map<std::u16string, FORM_INFO_1W> forms;
    const auto* info = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      if (info[i].Flags == FORM_PRINTER) forms[info[i].pName] = info[i];
    }
    return forms;
  }

  std::u16string ModelValue() const {
    WCHAR text[64] = {};
    DWORD type = 0, needed = 0;
    const DWORD status =
        GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Model"), &type, reinterpret_cast<LPBYTE>(text), sizeof text, &needed);
    // A missing Model value gives "(none)" rather than a test failure, so tests can assert that
    // nothing was stored.
    if (status != ERROR_SUCCESS) return u"(none)";
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    return Text(text, 64);
  }

  BOOL Event(int event, const char16_t* printer = kPrinterName) const {
    // Every event is sent with PRINTER_EVENT_FLAG_NO_UI and a zero parameter.
    return Export<PFN_DrvPrinterEvent>("DrvPrinterEvent")(const_cast<LPWSTR>(printer), event, PRINTER_EVENT_FLAG_NO_UI, 0);
  }
};

TEST_F(PrinterEventTest, AddingThePrinterStoresTheModelAndItsForms) {
  ASSERT_NO_FATAL_FAILURE(Install());
  EXPECT_EQ(ModelValue(), u"RZ-T300");
  const auto forms = Forms();
  EXPECT_EQ(forms.size(), 12u);
  ASSERT_EQ(forms.count(u"Label 4(in)x6(in)"), 1u);
  const FORM_INFO_1W& label = forms.at(u"Label 4(in)x6(in)");
  // Sizes are in thousandths of a millimetre: 4 in × 25400 = 101600 and 6 in × 25400 = 152400. A
  // form without margins has an imageable area equal to its size.
  EXPECT_EQ(label.Size.cx, 101600);
  EXPECT_EQ(label.Size.cy, 152400);
  EXPECT_EQ(label.ImageableArea.right, 101600);
  EXPECT_EQ(label.ImageableArea.bottom, 152400);
}

TEST_F(PrinterEventTest, ASecondInitialisationChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Install());
  // The deleted form stays gone because the stored model name still matches, so the second
  // initialisation registers nothing.
  ASSERT_TRUE(DeleteFormW(printer_, const_cast<LPWSTR>(u"Label 2(in)x1(in)")));
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(Forms().count(u"Label 2(in)x1(in)"), 0u);  // not registered again
  EXPECT_EQ(Forms().size(), 11u);

  // Another model name stored means another model: the forms are registered again.
  std::u16string other = u"RZ-T200";
  // The byte count includes the terminator: (7 + 1) × 2 = 16.
  ASSERT_NO_FATAL_FAILURE(PrinterValueSet(u"Model", REG_SZ, other.c_str(), static_cast<DWORD>((other.size() + 1) * 2)));
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  // Afterwards the driver's own model name is stored again and all twelve forms are back.
  EXPECT_EQ(ModelValue(), u"RZ-T300");
  EXPECT_EQ(Forms().size(), 12u);
}

TEST_F(PrinterEventTest, RollFormsAreNeverRegistered) {
  // A length of 0 marks a roll form, so only the two fixed forms become printer forms.
  ModelFile model;  // roll paper allowed
  model.Forms({{"Roll 100", 100000, 0},
               {"Fixed 100x100", 100000, 100000, 1000, 2000, 3000, 4000},
               {"Roll 80", 80000, 0},
               {"Fixed 80x50", 80000, 50000}});
  ASSERT_NO_FATAL_FAILURE(Install(model.Bytes()));
  EXPECT_EQ(ModelValue(), u"RZ-T300");  // the driver's name
  const auto forms = Forms();
  ASSERT_EQ(forms.size(), 2u);
  ASSERT_EQ(forms.count(u"Fixed 100x100"), 1u);
  const FORM_INFO_1W& fixed = forms.at(u"Fixed 100x100");
  // The four extra numbers act as left, top, right and bottom margins: right = 100000 − 3000 =
  // 97000 and bottom = 100000 − 4000 = 96000.
  EXPECT_EQ(fixed.ImageableArea.left, 1000);
  EXPECT_EQ(fixed.ImageableArea.top, 2000);
  EXPECT_EQ(fixed.ImageableArea.right, 97000);
  EXPECT_EQ(fixed.ImageableArea.bottom, 96000);
  EXPECT_EQ(forms.count(u"Fixed 80x50"), 1u);
  // Initialising again leaves the same two forms, with no duplicates.
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(Forms().size(), 2u);
}

TEST_F(PrinterEventTest, OtherEventsAndUnknownPrintersAreAccepted) {
  ASSERT_NO_FATAL_FAILURE(DriverInstall(ShippedDataFile(), Extension::kFull));
  ASSERT_NO_FATAL_FAILURE(Load());
  // A printer added while its configuration file cannot be loaded is not initialised.
  const std::string folder = HostPath(kDriverFolder);
  // keloui.so is renamed in the driver folder before the printer is added, so the printer gets no
  // Model value.
  std::filesystem::rename(folder + "/keloui.so", folder + "/keloui.kept");
  ASSERT_NO_FATAL_FAILURE(PrinterAdd());
  EXPECT_EQ(ModelValue(), u"(none)");
  for (int event : {PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_DELETE, PRINTER_EVENT_CACHE_REFRESH, PRINTER_EVENT_ATTRIBUTES_CHANGED}) {
    EXPECT_TRUE(Event(event)) << event;
  }
  EXPECT_EQ(ModelValue(), u"(none)");
  EXPECT_TRUE(Forms().empty());
  // An unknown printer name still gets TRUE. The following initialisation of the real printer,
  // made through the already loaded export, stores the model.
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE, u"No Such Printer"));
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(ModelValue(), u"RZ-T300");
}

}  // namespace
}  // namespace kelo::testing
