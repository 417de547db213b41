// What keloui's tests share: a machine with the driver "RZ-T300" installed as Windows keeps it
// (data file and keloui in the spooler's driver folder, keloui as the configuration file, the
// extension in the system folder), one printer of it, "RZ-T300 Label", and keloui loaded from
// the driver folder.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "settings/document_settings.h"
#include "win32.h"

namespace kelo::testing {

inline constexpr char kDriverFolder[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
inline constexpr char kKelouiPath[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\keloui.dll";
inline constexpr char16_t kPrinterName[] = u"RZ-T300 Label";

// Which extension the system folder holds.
enum class Extension { kFull, kDocumentOnly, kNone };

class KelouiTest : public MachineTest {
 protected:
  void TearDown() override {
    if (printer_ != nullptr) ClosePrinter(printer_);
    if (keloui_ != nullptr) FreeLibrary(keloui_);
    MachineTest::TearDown();
  }

  static std::vector<uint8_t> ShippedDataFile() {
    std::ifstream file(KELO_MODEL_DATA_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

#ifdef TEST_KELOEXT_LIBRARY  // keloui's own tests, which have the tests' extensions
  void DriverInstall(const std::vector<uint8_t>& dataFile, Extension extension = Extension::kFull) {
    const char* library = extension == Extension::kFull           ? TEST_KELOEXT_LIBRARY
                          : extension == Extension::kDocumentOnly ? TEST_KELOEXT_DOCUMENT_ONLY_LIBRARY
                                                                  : nullptr;
    DriverInstallWith(dataFile, library);
  }
#endif

  // The driver with the host file `extensionLibrary` as the system folder's keloext (none when
  // null).
  void DriverInstallWith(const std::vector<uint8_t>& dataFile, const char* extensionLibrary) {
    namespace fs = std::filesystem;
    const std::string folder = HostPath(kDriverFolder);
    fs::create_directories(folder);
    std::ofstream(folder + "/rzt300.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(dataFile.data()), static_cast<std::streamsize>(dataFile.size()));
    std::ofstream(folder + "/keloprn.dll") << "render driver";
    fs::copy_file(KELOUI_LIBRARY, folder + "/keloui.so", fs::copy_options::overwrite_existing);
    const std::string system = HostPath("C:\\Windows\\System32");
    if (extensionLibrary != nullptr) fs::copy_file(extensionLibrary, system + "/keloext.so", fs::copy_options::overwrite_existing);
    std::u16string name = u"RZ-T300", environment = u"Windows x64", driverFile = u"keloprn.dll", data = u"rzt300.dat",
                   configFile = u"keloui.dll";
    DRIVER_INFO_2W driver = {3, name.data(), environment.data(), driverFile.data(), data.data(), configFile.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
  }

  // Adds the printer (the spooler initialises it through keloui); printer_ has full access.
  void PrinterAdd() {
    std::u16string name = kPrinterName, port = u"USB001", driver = u"RZ-T300";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  void Load() {
    keloui_ = LoadLibraryA(kKelouiPath);
    ASSERT_NE(keloui_, nullptr) << GetLastError();
  }

#ifdef TEST_KELOEXT_LIBRARY
  // The shipped model's printer with keloui loaded.
  void Install(const std::vector<uint8_t>& dataFile = ShippedDataFile()) {
    ASSERT_NO_FATAL_FAILURE(DriverInstall(dataFile));
    ASSERT_NO_FATAL_FAILURE(PrinterAdd());
    ASSERT_NO_FATAL_FAILURE(Load());
  }
#endif

  template <typename F>
  F Export(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(keloui_, name)));
  }

  void PrinterValueSet(std::u16string name, DWORD type, const void* data, DWORD size) const {
    ASSERT_EQ(SetPrinterDataW(printer_, name.data(), type, static_cast<LPBYTE>(const_cast<void*>(data)), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  // Adds a user form of the spooler's database.
  void UserFormAdd(std::u16string name, LONG width, LONG length) const {
    FORM_INFO_1W form{};
    form.Flags = FORM_USER;
    form.pName = name.data();
    form.Size = {width, length};
    form.ImageableArea = {0, 0, width, length};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form))) << GetLastError();
  }

  // Without settings files a merge keeps the record's own values (and writes the files anew).
  void SettingsFilesClear() const {
    std::filesystem::remove(HostPath("c:\\temp\\kelocfgv1.g"));
    std::filesystem::remove(HostPath("c:\\temp\\kelocfgv2.g"));
  }

  // A job's record asking for `fields`, with its paper.
  static DocumentSettings JobRecord(DWORD fields, short paperSize, short width, short length, std::u16string formName) {
    DocumentSettings record{};
    record.dmPublic.dmSpecVersion = 0x0401;
    record.dmPublic.dmSize = 220;
    record.dmPublic.dmDriverExtra = 788;
    record.dmPublic.dmFields = fields;
    record.dmPublic.dmPaperSize = paperSize;
    record.dmPublic.dmPaperWidth = width;
    record.dmPublic.dmPaperLength = length;
    formName.copy(record.dmPublic.dmFormName, 31);
    return record;
  }

  // A text field of `units` units, up to its NUL.
  static std::u16string Text(const WCHAR* text, size_t units) {
    size_t length = 0;
    while (length < units && text[length] != 0) ++length;
    return std::u16string(text, length);
  }

  HANDLE printer_ = nullptr;
  HMODULE keloui_ = nullptr;
};

}  // namespace kelo::testing
