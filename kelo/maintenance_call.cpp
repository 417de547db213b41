/*
 * Runs one maintenance call of keloremon on one printer queue, as the shared engine of the
 * maintenance commands. MaintenanceCallRun picks the printer (from --printer, else through
 * DriverPrinterFind), opens it for use, loads the library and binds its exports through
 * ExportsLoad, then hands both to the caller's lambda. The library and the queue are released
 * right after that one call, before anything is printed. Every failure before the call prints
 * "kelo COMMAND: reason" and gives kExitFailure, and so does a call the printer did not answer.
 */
#include "maintenance_call.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "status_text.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// Compared exactly, case included, against each printer's driver name in DriverPrinterFind.
constexpr char16_t kDriverName[] = u"RZ-T300";

// Gives kExitFailure so that every early return of MaintenanceCallRun can be one line.
int Failure(std::string_view command, const std::string& what) {
  std::fprintf(stderr, "kelo %.*s: %s\n", static_cast<int>(command.size()), command.data(), what.c_str());
  return kExitFailure;
}

template <typename Function>
Function ExportBind(HMODULE module, const char* name) {
  // GetProcAddress's result goes through a plain function pointer type on its way to the export's
  // own type; a missing export stays null and ExportsLoad checks for that.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Loads "keloremon.dll" by name, which finds keloremon.so beside the program, and binds its
// six exports; null with `error` when the library or one export is missing.
HMODULE ExportsLoad(MaintenanceExports* exports, std::string* error) {
  // A library found without one of the six exports is freed again at once, so the caller gets
  // either a module with all exports bound or null.
  HMODULE module = LoadLibraryW(u"keloremon.dll");
  if (!module) {
    *error = "cannot load keloremon.dll (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  *exports = {ExportBind<PFN_GetPrinterStatus>(module, "GetPrinterStatus"),
              ExportBind<PFN_PrnHeadClening>(module, "PrnHeadClening"),
              ExportBind<PFN_ChangeCartridge>(module, "ChangeCartridge"),
              ExportBind<PFN_CheckStatus>(module, "CheckStatus"),
              ExportBind<PFN_EjectPaper>(module, "EjectPaper"),
              ExportBind<PFN_FwUpdate>(module, "FwUpdate")};
  if (!exports->getPrinterStatus || !exports->prnHeadClening || !exports->changeCartridge || !exports->checkStatus ||
      !exports->ejectPaper || !exports->fwUpdate) {
    FreeLibrary(module);
    *error = "keloremon.dll lacks one of its exports";
    return nullptr;
  }
  return module;
}

// The only printer of the printer's driver; "" with `error` when there is none or several.
std::u16string DriverPrinterFind(std::string* error) {
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  // Level 2 is needed because it carries the driver name; the first pass has an empty buffer and
  // only learns the size.
  while (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) {
    // Another process may add a printer between the two calls; ask again then.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      *error = "cannot list the printers: " + SpoolErrorText(GetLastError());
      return u"";
    }
    buffer.resize(needed);
  }
  std::vector<std::u16string> names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    // Printers without a driver name are skipped; exactly one match is the answer, and none or two
    // or more give an error. For example, printers "A" and "B" on the driver give "several
    // printers ... (A, B)".
    if (printers[i].pDriverName && std::u16string_view(printers[i].pDriverName) == kDriverName)
      names.emplace_back(printers[i].pPrinterName);
  }
  if (names.size() == 1) return names[0];
  if (names.empty()) {
    *error = "no printer of the " + Utf8FromWide(kDriverName) + " driver; name one with --printer";
  } else {
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + Utf8FromWide(name.c_str());
    *error = "several printers of the " + Utf8FromWide(kDriverName) + " driver (" + list + "); name one with --printer";
  }
  return u"";
}

}  // namespace

int MaintenanceCallRun(std::string_view command, const ParsedOptions& options, const MaintenanceCall& call) {
  std::string error;
  const auto named = options.values.find("printer");
  // A --printer given as an empty string leaves both name and error empty, which the next line
  // reports as an empty name.
  std::u16string name = named != options.values.end() ? WideFromUtf8(named->second) : DriverPrinterFind(&error);
  if (name.empty()) return Failure(command, error.empty() ? "the printer's name is empty" : error);

  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, &defaults)) {
    return Failure(command, "cannot open " + Utf8FromWide(name.c_str()) + ": " + SpoolErrorText(GetLastError()));
  }
  // Zeroed so that no export field is left unset when ExportsLoad fails partway.
  MaintenanceExports exports{};
  HMODULE module = ExportsLoad(&exports, &error);
  if (!module) {
    ClosePrinter(printer);
    return Failure(command, error);
  }
  StatusReply reply;
  // The reply is zeroed before the call, so a call that writes nothing leaves all zeros for
  // StatusReplyAnswered to judge.
  std::memset(&reply, 0, sizeof reply);
  const bool called = call(exports, printer, &reply) != FALSE;
  FreeLibrary(module);
  ClosePrinter(printer);

  if (!StatusReplyAnswered(called, reply)) {
    std::printf("%s\n", kStatusUnknownText);
    return kExitFailure;
  }
  std::fputs(StatusRecordText(reply.Status).c_str(), stdout);
  return kExitOk;
}

}  // namespace kelo::cli
