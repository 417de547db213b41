// The other process of the spooler tests; it finds the machine through KELO_ROOT.
//   spool_helper service                     runs the spooler service until SIGTERM or SIGINT, as
//                                            `kelo spooler` does (the service manager sees it);
//                                            exit 0 after a clean stop, 3 when it cannot start
//   spool_helper print PRINTER FILE PAGES    spools the host file as one job of PAGES pages and
//                                            prints the job id
//   spool_helper cancel PRINTER JOB          cancels the job
//   spool_helper add-printer NAME DRIVER PORT
//   spool_helper expect-printer NAME         exit 0 when the local printers include NAME
//   spool_helper add-form NAME WIDTH LENGTH  a user form, whole-page imageable (micrometres)
//   spool_helper expect-form NAME FLAGS      exit 0 when the form exists with these flags
//   spool_helper set-data PRINTER NAME TEXT  printer data NAME = TEXT (REG_SZ)
//   spool_helper expect-data PRINTER NAME TEXT
// Exit code 0 on success, 1 when an expectation fails, 2 on a spooler error or bad use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kelo_platform.h"
#include "win32.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "spool_helper: %s failed with %u\n", what, static_cast<unsigned>(GetLastError()));
  return 2;
}

int RunService() {
  KeloSpoolerServiceSetRetries(0, 3);  // a restarted job goes on at once
  return KeloSpoolerServiceRun("spool_helper") ? 0 : 3;
}

HANDLE Open(const char* printer, ACCESS_MASK access) {
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, access};
  HANDLE handle = nullptr;
  return OpenPrinterA(const_cast<char*>(printer), &handle, &defaults) ? handle : nullptr;
}

int Print(const char* printer, const char* file, int pages) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HANDLE handle = Open(printer, PRINTER_ACCESS_USE);
  if (!handle) return Fail("OpenPrinterA");
  char name[] = "helper job";
  DOC_INFO_1A doc = {name, nullptr, nullptr};
  const DWORD job = StartDocPrinterA(handle, 1, reinterpret_cast<LPBYTE>(&doc));
  if (job == 0) return Fail("StartDocPrinterA");
  for (int page = 0; page < pages; ++page) StartPagePrinter(handle);
  DWORD written = 0;
  if (!WritePrinter(handle, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written)) return Fail("WritePrinter");
  if (!EndDocPrinter(handle)) return Fail("EndDocPrinter");
  ClosePrinter(handle);
  std::printf("%u\n", static_cast<unsigned>(job));
  return 0;
}

int Cancel(const char* printer, DWORD job) {
  HANDLE handle = Open(printer, PRINTER_ACCESS_USE);
  if (!handle) return Fail("OpenPrinterA");
  const BOOL done = SetJobW(handle, job, 0, nullptr, JOB_CONTROL_CANCEL);
  ClosePrinter(handle);
  return done ? 0 : Fail("SetJobW");
}

int PrinterAddNamed(const char* name, const char* driver, const char* port) {
  auto wide = [](const char* text) {
    std::u16string converted;
    for (const char* c = text; *c; ++c) converted.push_back(static_cast<char16_t>(*c));
    return converted;
  };
  std::u16string printerName = wide(name), driverName = wide(driver), portName = wide(port);
  PRINTER_INFO_2W info{};
  info.pPrinterName = printerName.data();
  info.pDriverName = driverName.data();
  info.pPortName = portName.data();
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!handle) return Fail("AddPrinterW");
  ClosePrinter(handle);
  return 0;
}

int ExpectPrinter(const char* name) {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count)) return Fail("EnumPrintersA");
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (std::strcmp(printers[i].pPrinterName, name) == 0) return 0;
  }
  return 1;
}

int UserFormAdd(const char* name, LONG width, LONG length) {
  HANDLE server = Open(nullptr, SERVER_ACCESS_ADMINISTER);
  if (!server) return Fail("OpenPrinterA");
  FORM_INFO_1A form = {FORM_USER, const_cast<char*>(name), {width, length}, {0, 0, width, length}};
  const BOOL added = AddFormA(server, 1, reinterpret_cast<LPBYTE>(&form));
  ClosePrinter(server);
  return added ? 0 : Fail("AddFormA");
}

int ExpectForm(const char* name, DWORD flags) {
  HANDLE server = Open(nullptr, 0);
  if (!server) return Fail("OpenPrinterA");
  DWORD needed = 0;
  DWORD count = 0;
  EnumFormsA(server, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  const BOOL listed = EnumFormsA(server, 1, buffer.data(), needed, &needed, &count);
  ClosePrinter(server);
  if (!listed) return Fail("EnumFormsA");
  const auto* forms = reinterpret_cast<const FORM_INFO_1A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (std::strcmp(forms[i].pName, name) == 0) return forms[i].Flags == flags ? 0 : 1;
  }
  return 1;
}

int SetData(const char* printer, const char* name, const char* text) {
  HANDLE handle = Open(printer, PRINTER_ALL_ACCESS);
  if (!handle) return Fail("OpenPrinterA");
  const DWORD status = SetPrinterDataA(handle, const_cast<char*>(name), REG_SZ, reinterpret_cast<LPBYTE>(const_cast<char*>(text)),
                                       static_cast<DWORD>(std::strlen(text) + 1));
  ClosePrinter(handle);
  return status == ERROR_SUCCESS ? 0 : Fail("SetPrinterDataA");
}

int ExpectData(const char* printer, const char* name, const char* text) {
  HANDLE handle = Open(printer, PRINTER_ACCESS_USE);
  if (!handle) return Fail("OpenPrinterA");
  char value[256];
  DWORD type = 0;
  DWORD needed = 0;
  const DWORD status = GetPrinterDataA(handle, const_cast<char*>(name), &type, reinterpret_cast<LPBYTE>(value), sizeof value, &needed);
  ClosePrinter(handle);
  if (status != ERROR_SUCCESS) return status == ERROR_FILE_NOT_FOUND ? 1 : Fail("GetPrinterDataA");
  return type == REG_SZ && needed == std::strlen(text) + 1 && std::memcmp(value, text, needed) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "service" && argc == 2) return RunService();
  if (command == "print" && argc == 5) return Print(argv[2], argv[3], std::atoi(argv[4]));
  if (command == "cancel" && argc == 4) return Cancel(argv[2], static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
  if (command == "add-printer" && argc == 5) return PrinterAddNamed(argv[2], argv[3], argv[4]);
  if (command == "expect-printer" && argc == 3) return ExpectPrinter(argv[2]);
  if (command == "add-form" && argc == 5) return UserFormAdd(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (command == "expect-form" && argc == 4) return ExpectForm(argv[2], static_cast<DWORD>(std::atoi(argv[3])));
  if (command == "set-data" && argc == 5) return SetData(argv[2], argv[3], argv[4]);
  if (command == "expect-data" && argc == 5) return ExpectData(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "spool_helper: bad arguments\n");
  return 2;
}
