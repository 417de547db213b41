// keloui's load: it binds the extension found in the system folder, refuses to load without
// it or without either of its sheet functions, and exports its seven entry points alone.
#include <gtest/gtest.h>

#include "keloui_fixture.h"

namespace kelo::testing {
namespace {

class KelouiLoadTest : public KelouiTest {};

TEST_F(KelouiLoadTest, LoadsWithTheExtensionFromTheSystemFolder) {
  ASSERT_NO_FATAL_FAILURE(DriverInstall(ShippedDataFile()));
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_NE(GetModuleHandleA("keloext.dll"), nullptr);
  ASSERT_TRUE(FreeLibrary(keloui_));
  keloui_ = nullptr;
  EXPECT_EQ(GetModuleHandleA("keloext.dll"), nullptr);  // freed with keloui
}

TEST_F(KelouiLoadTest, RefusesToLoadWithoutTheExtensionOrEitherSheetFunction) {
  for (Extension extension : {Extension::kNone, Extension::kDocumentOnly}) {
    SCOPED_TRACE(extension == Extension::kNone ? "no extension" : "no KeloGetPrn");
    std::filesystem::remove(HostPath("C:\\Windows\\System32\\keloext.so"));
    ASSERT_NO_FATAL_FAILURE(DriverInstall(ShippedDataFile(), extension));
    EXPECT_EQ(LoadLibraryA(kKelouiPath), nullptr);
    EXPECT_EQ(GetModuleHandleA("keloui.dll"), nullptr);
    EXPECT_EQ(GetModuleHandleA("keloext.dll"), nullptr);
  }
}

TEST_F(KelouiLoadTest, ExportsItsSevenEntryPointsAlone) {
  ASSERT_NO_FATAL_FAILURE(DriverInstall(ShippedDataFile()));
  ASSERT_NO_FATAL_FAILURE(Load());
  for (const char* name : {"DevQueryPrintEx", "DrvDeviceCapabilities", "DrvConvertDevMode", "DrvPrinterEvent", "DrvDocumentPropertySheets",
                           "DrvDevicePropertySheets", "PrinterProperties"}) {
    EXPECT_NE(GetProcAddress(keloui_, name), nullptr) << name;
  }
  for (const char* name : {"CreatePrinterContext", "DestroyPrinterContext", "MergeSettings", "QueryMessageFormat", "SheetDispatch",
                           "KeloGetPrnExt", "ModelCacheCreate"}) {
    EXPECT_EQ(GetProcAddress(keloui_, name), nullptr) << name;
  }
}

}  // namespace
}  // namespace kelo::testing
