// The exported printer calls: open, close, get, set, enumerate, add and delete printers.
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kernel/handle_table.h"
#include "registry/registry_tree.h"
#include "spooler/devmode_bytes.h"
#include "spooler/devmode_check.h"
#include "spooler/document_spool.h"
#include "spooler/driver_store.h"
#include "spooler/info_packer.h"
#include "spooler/job_store.h"
#include "spooler/print_database.h"
#include "spooler/printer_defaults.h"
#include "spooler/printer_event.h"
#include "spooler/printer_handle.h"
#include "spooler/printer_info.h"
#include "spooler/printer_store.h"
#include "spooler/service_kick.h"
#include "spooler/spool_result.h"
#include "spooler/spooler_lock.h"
#include "files/wide_argument.h"
#include "text/utf.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

// A printer name starting with this opens an XcvMonitor handle, and only kTcpMonitorName, compared
// without case, is accepted after it.
constexpr std::u16string_view kXcvMonitorPrefix = u",XcvMonitor ";
constexpr std::u16string_view kTcpMonitorName = u"Standard TCP/IP Port";

using JobCounts = std::map<std::u16string, DWORD, RegistryNameLess>;

// Jobs per printer; false when the spooler lock cannot be had.
bool JobCountsRead(JobCounts& counts) {
  // A shared lock is enough because job records are only read. Counts are keyed by the printer
  // name stored in each job, and damaged records are already left out by JobListLocked.
  SpoolerLock lock(SpoolerLock::Mode::kShared);
  if (!lock.held()) return false;
  for (const auto& job : JobListLocked()) ++counts[job.printer];
  return true;
}

// A printer with no jobs, or counts that were never read (levels other than 2), gives 0.
DWORD JobCountOf(const JobCounts& counts, const std::u16string& printer) {
  auto found = counts.find(printer);
  return found == counts.end() ? 0 : found->second;
}

HANDLE HandleInsert(PrinterHandleKind kind, ACCESS_MASK granted, std::u16string name, uint64_t keyId) {
  return HandleTableInsert(std::make_shared<PrinterHandleObject>(kind, granted, std::move(name), keyId));
}

// Picks one of three handle kinds: a null or empty name gives a server handle, the XcvMonitor
// prefix gives a monitor handle, and anything else must name an existing printer. The printer
// handle keeps its key's id beside the name, the id PrinterDefaultsEstablish compares to spot a
// replaced key.
BOOL PrinterOpen(LPCWSTR name, LPHANDLE opened, ACCESS_MASK desired, LPCWSTR datatype, std::vector<uint8_t> devMode = {}) {
  if (!opened) return SpoolFail(ERROR_INVALID_PARAMETER);
  *opened = nullptr;
  // Only RAW, or no datatype, is accepted. The check runs before the handle kind is chosen, so it
  // applies to server and monitor handles too.
  if (datatype && *datatype && !Utf16EqualsIgnoringCase(datatype, kDatatypeRaw)) return SpoolFail(ERROR_INVALID_DATATYPE);
  const std::u16string_view text = name ? std::u16string_view(name) : std::u16string_view();
  if (text.empty()) {
    *opened = HandleInsert(PrinterHandleKind::kServer, PrinterAccessGrant(desired, true), u"", 0);
    return TRUE;
  }
  if (text.starts_with(kXcvMonitorPrefix)) {
    const std::u16string_view monitor = text.substr(kXcvMonitorPrefix.size());
    // Compared without case; the handle stores the kTcpMonitorName spelling, not the caller's.
    if (!Utf16EqualsIgnoringCase(monitor, kTcpMonitorName)) return SpoolFail(ERROR_INVALID_PRINTER_NAME);
    *opened = HandleInsert(PrinterHandleKind::kXcvMonitor, PrinterAccessGrant(desired, true), std::u16string(kTcpMonitorName), 0);
    return TRUE;
  }
  std::u16string printerName;
  uint64_t keyId = 0;
  const DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key = PrinterKeyFind(tree, text);
    if (!key) return ERROR_INVALID_PRINTER_NAME;
    // The key's own name is stored, so the handle carries the printer's name as the database
    // spells it, not as the caller typed it.
    printerName = key->name;
    keyId = key->id;
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  auto object = std::make_shared<PrinterHandleObject>(PrinterHandleKind::kPrinter, PrinterAccessGrant(desired, false), printerName, keyId);
  // The settings record from OpenPrinter's defaults belongs to this handle only; nothing is
  // written to the database.
  object->devMode = std::move(devMode);
  *opened = HandleTableInsert(object);
  return TRUE;
}

// Counts jobs only for level 2 and reads the printer and its per-user record in one read
// transaction. It then packs a fixed part of PrinterInfoSize(level) bytes through InfoDeliver.
BOOL PrinterGet(HANDLE handle, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, bool narrow) {
  auto object = PrinterHandleGetPrinter(handle);
  if (!object) return FALSE;
  if (!needed) return SpoolFail(RPC_X_NULL_REF_POINTER);
  const size_t recordSize = PrinterInfoSize(level);
  if (recordSize == 0) return SpoolFail(ERROR_INVALID_LEVEL);
  // A null buffer is accepted only with size 0, the form that just asks for `needed`.
  if (!buffer && size != 0) return SpoolFail(ERROR_INVALID_USER_BUFFER);
  JobCounts counts;
  // The spooler lock is taken and dropped before the database is read, so the job count and the
  // printer come from two separate reads.
  if (level == 2 && !JobCountsRead(counts)) return SpoolFail(ERROR_GEN_FAILURE);
  PrinterRecord printer;
  DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (DWORD found = PrinterHandleFindKey(tree, *object, key); found != ERROR_SUCCESS) return found;
    printer = PrinterRead(*key);
    // The per-user record, the one SetPrinter level 9 writes, is read in the same transaction.
    printer.userDevMode = PrinterUserDevModeRead(tree, printer.name);
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  error = InfoDeliver(buffer, size, needed, recordSize,
                      [&](InfoPacker& packer) { PrinterInfoFill(packer, 0, level, narrow, printer, JobCountOf(counts, printer.name)); });
  return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
}

// The settings record a SetPrinter request carries, made what the printer's driver accepts;
// empty for none.
DWORD RequestDevModeCheck(HANDLE handle, const PrinterHandleObject& object, const DEVMODEW* given, std::vector<uint8_t>& checked) {
  // Cleared first, so a null request leaves `checked` empty, which PrinterDefaultsSet takes as no
  // change to the stored record.
  checked.clear();
  if (!given) return ERROR_SUCCESS;
  // A record DevModeCopy cannot copy is an invalid parameter, refused before the driver is asked.
  auto copy = DevModeCopy(given);
  if (!copy) return ERROR_INVALID_PARAMETER;
  return DevModeCheckByDriver(handle, object.name, *copy, checked);
}

// What a level-2 request changes of the settings a printer keeps (its record aside). The
// name and the driver stay; another port is taken as given.
DWORD PrinterInfoApply(const PRINTER_INFO_2W& info, PrinterRecord& printer) {
  // Renaming and changing the driver are refused, not ignored. A null or same-named printer (any
  // case) passes, and an empty driver name keeps the current driver.
  if (info.pPrinterName && !Utf16EqualsIgnoringCase(info.pPrinterName, printer.name)) return ERROR_NOT_SUPPORTED;
  if (info.pDriverName && *info.pDriverName && !Utf16EqualsIgnoringCase(info.pDriverName, printer.driver)) return ERROR_NOT_SUPPORTED;
  if (info.Priority > MAX_PRIORITY || info.DefaultPriority > MAX_PRIORITY) return ERROR_INVALID_PRIORITY;
  if (info.pPortName && *info.pPortName) printer.port = info.pPortName;
  // Unlike the port, these texts are replaced even when null, so a null comment clears the stored
  // comment.
  printer.shareName = info.pShareName ? info.pShareName : u"";
  printer.comment = info.pComment ? info.pComment : u"";
  printer.location = info.pLocation ? info.pLocation : u"";
  printer.separatorFile = info.pSepFile ? info.pSepFile : u"";
  printer.parameters = info.pParameters ? info.pParameters : u"";
  // Always stored as local and never as network, whatever bits the caller sent.
  printer.attributes = (info.Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
  // NO_PRIORITY becomes DEF_PRIORITY; DefaultPriority is stored as given.
  printer.priority = info.Priority == NO_PRIORITY ? DEF_PRIORITY : info.Priority;
  printer.defaultPriority = info.DefaultPriority;
  printer.startTime = info.StartTime;
  printer.untilTime = info.UntilTime;
  return ERROR_SUCCESS;
}

// SetPrinter at level 2 (the printer), 8 (its own record) or 9 (the user's record).
BOOL PrinterDefaultsSet(HANDLE handle, const PrinterHandleObject& object, DWORD level, LPBYTE data) {
  if (!data) return SpoolFail(ERROR_INVALID_PARAMETER);
  // Level 9 changes only the per-user record and needs no administer right; levels 2 and 8 do.
  if (level != 9 && !(object.granted & PRINTER_ACCESS_ADMINISTER)) return SpoolFail(ERROR_ACCESS_DENIED);
  PRINTER_INFO_2W info{};
  if (level == 2) {
    // For levels 8 and 9 only the leading DEVMODEW pointer is read, as PRINTER_INFO_8W and
    // PRINTER_INFO_9W hold nothing else, and it lands in info.pDevMode.
    std::memcpy(&info, data, sizeof info);
  } else {
    std::memcpy(&info.pDevMode, data, sizeof info.pDevMode);
    // Level 8 must carry a record. Level 9 without one passes an empty record to
    // PrinterUserDevModeWrite.
    if (level == 8 && !info.pDevMode) return SpoolFail(ERROR_INVALID_PARAMETER);
  }
  // The driver runs here, outside the database, since it reads the printer through the spooler.
  std::vector<uint8_t> devMode;
  // If the driver's check fails, the call fails before any transaction opens, so nothing is
  // changed.
  if (DWORD error = RequestDevModeCheck(handle, object, info.pDevMode, devMode); error != ERROR_SUCCESS) return SpoolFail(error);
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (DWORD found = PrinterHandleFindKey(tree, object, key); found != ERROR_SUCCESS) return found;
    if (level == 9) return PrinterUserDevModeWrite(tree, object.name, devMode) ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
    PrinterRecord printer = PrinterRead(*key);
    if (level == 2) {
      if (DWORD refused = PrinterInfoApply(info, printer); refused != ERROR_SUCCESS) return refused;
    }
    // An empty checked record keeps the stored one, so level 2 without pDevMode changes only the
    // other settings.
    if (!devMode.empty()) printer.devMode = devMode;
    PrinterWrite(tree, *key, printer);
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  ServiceKick();  // a job held for its paper may print now
  return TRUE;
}

BOOL PrinterSet(HANDLE handle, DWORD level, LPBYTE data, DWORD command) {
  auto object = PrinterHandleGetPrinter(handle);
  if (!object) return FALSE;
  // Levels 2, 8 and 9 set settings and need command 0. Level 0 only carries a command, and of
  // those only PRINTER_CONTROL_SET_STATUS is carried out.
  if (level == 2 || level == 8 || level == 9) {
    if (command != 0) return SpoolFail(ERROR_INVALID_PARAMETER);
    return PrinterDefaultsSet(handle, *object, level, data);
  }
  if (level != 0) return SpoolFail(ERROR_INVALID_LEVEL);
  if (command == PRINTER_CONTROL_PAUSE || command == PRINTER_CONTROL_RESUME || command == PRINTER_CONTROL_PURGE) {
    return SpoolFail(ERROR_NOT_SUPPORTED);
  }
  if (command != PRINTER_CONTROL_SET_STATUS) return SpoolFail(ERROR_INVALID_PRINTER_COMMAND);
  if (!(object->granted & PRINTER_ACCESS_ADMINISTER)) return SpoolFail(ERROR_ACCESS_DENIED);
  // For SET_STATUS the status travels in the pointer argument itself, not in memory it points to.
  const auto status = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(data));
  // The paused and pending-deletion bits are refused; any other bits are stored as given.
  if (status & (PRINTER_STATUS_PAUSED | PRINTER_STATUS_PENDING_DELETION)) return SpoolFail(ERROR_INVALID_PARAMETER);
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (DWORD found = PrinterHandleFindKey(tree, *object, key); found != ERROR_SUCCESS) return found;
    // The Status value is written only when it differs; a missing or malformed Status compares
    // unequal and is written.
    if (PrintValueDword(*key, u"Status") != status) PrintValueSetDword(tree, *key, u"Status", status);
    return ERROR_SUCCESS;
  });
  return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
}

BOOL PrintersEnum(DWORD flags, LPCWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned, bool narrow) {
  if (!needed || !returned) return SpoolFail(RPC_X_NULL_REF_POINTER);
  // Only levels 2 and 4 are served.
  const size_t recordSize = level == 2 || level == 4 ? PrinterInfoSize(level) : 0;
  if (recordSize == 0) return SpoolFail(ERROR_INVALID_LEVEL);
  if (!buffer && size != 0) return SpoolFail(ERROR_INVALID_USER_BUFFER);
  *returned = 0;
  // The name check comes after *returned is zeroed, so this failure also reports 0.
  if (name && *name) return SpoolFail(ERROR_INVALID_NAME);  // only the local machine is known
  std::vector<PrinterRecord> printers;
  JobCounts counts;
  // Without PRINTER_ENUM_LOCAL or PRINTER_ENUM_NAME nothing is read, and the list stays empty.
  if (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME)) {
    if (level == 2 && !JobCountsRead(counts)) return SpoolFail(ERROR_GEN_FAILURE);
    const DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
      printers = PrinterList(tree);
      for (auto& printer : printers) printer.userDevMode = PrinterUserDevModeRead(tree, printer.name);
      return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS) return SpoolFail(error);
  }
  // Records are packed back to back, so printer i's fixed part starts at i * recordSize; the third
  // printer starts at 2 * PrinterInfoSize(level).
  const DWORD error = InfoDeliver(buffer, size, needed, recordSize * printers.size(), [&](InfoPacker& packer) {
    for (size_t i = 0; i < printers.size(); ++i) {
      PrinterInfoFill(packer, i * recordSize, level, narrow, printers[i], JobCountOf(counts, printers[i].name));
    }
  });
  // *returned is set only after packing succeeded, so a failed call leaves it at 0.
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  *returned = static_cast<DWORD>(printers.size());
  return TRUE;
}

// The printer an AddPrinter request describes, checked; ERROR_SUCCESS or why not.
DWORD PrinterFromRequest(const PRINTER_INFO_2W& info, PrinterRecord& printer) {
  printer.name = info.pPrinterName ? info.pPrinterName : u"";
  // The name is checked first, then the port and the driver, which must be present but are not yet
  // looked up.
  if (!PrinterNameIsValid(printer.name)) return ERROR_INVALID_PRINTER_NAME;
  if (!info.pPortName || !*info.pPortName) return ERROR_UNKNOWN_PORT;
  if (!info.pDriverName || !*info.pDriverName) return ERROR_UNKNOWN_PRINTER_DRIVER;
  printer.port = info.pPortName;
  printer.driver = info.pDriverName;
  // A missing print processor or datatype defaults to kPrintProcessor or RAW, and any other value
  // given is refused.
  printer.printProcessor = info.pPrintProcessor && *info.pPrintProcessor ? info.pPrintProcessor : kPrintProcessor;
  if (!Utf16EqualsIgnoringCase(printer.printProcessor, kPrintProcessor)) return ERROR_UNKNOWN_PRINTPROCESSOR;
  printer.datatype = info.pDatatype && *info.pDatatype ? info.pDatatype : kDatatypeRaw;
  if (!Utf16EqualsIgnoringCase(printer.datatype, kDatatypeRaw)) return ERROR_INVALID_DATATYPE;
  if (info.Priority > MAX_PRIORITY) return ERROR_INVALID_PRIORITY;
  printer.priority = info.Priority == NO_PRIORITY ? DEF_PRIORITY : info.Priority;
  if (info.DefaultPriority > MAX_PRIORITY) return ERROR_INVALID_PRIORITY;
  printer.defaultPriority = info.DefaultPriority;
  if (info.pDevMode) {
    auto devMode = DevModeCopy(info.pDevMode);
    if (!devMode) return ERROR_INVALID_PARAMETER;
    printer.devMode = std::move(*devMode);
  }
  printer.shareName = info.pShareName ? info.pShareName : u"";
  printer.comment = info.pComment ? info.pComment : u"";
  printer.location = info.pLocation ? info.pLocation : u"";
  printer.separatorFile = info.pSepFile ? info.pSepFile : u"";
  printer.parameters = info.pParameters ? info.pParameters : u"";
  printer.attributes = (info.Attributes | PRINTER_ATTRIBUTE_LOCAL) & ~PRINTER_ATTRIBUTE_NETWORK;
  printer.startTime = info.StartTime;
  printer.untilTime = info.UntilTime;
  // A new printer always starts with status 0.
  printer.status = 0;
  return ERROR_SUCCESS;
}

// A new printer's own record as its driver makes it: the one the request gave, merged by
// the driver, else the driver's default. A driver that can do neither leaves the request's.
void PrinterDefaultsEstablish(HANDLE handle, const PrinterRecord& added) {
  std::vector<uint8_t> devMode;
  // Runs after the printer exists, because the driver is reached through the new handle. The write
  // finds the key again and compares its id, so a printer deleted and re-added under the same name
  // meanwhile is left alone.
  if (added.devMode.empty()) devMode = DevModeDriverDefault(added.name);
  else if (DevModeCheckByDriver(handle, added.name, added.devMode, devMode) != ERROR_SUCCESS) devMode.clear();
  if (devMode.empty()) return;
  // The write's result is not checked; if it fails, the record taken from the request stays.
  PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key = PrinterKeyFind(tree, added.name);
    if (!key || key->id != added.keyId) return ERROR_PRINTER_DELETED;
    PrintValueSetBinary(tree, *key, u"Default DevMode", devMode);
    return ERROR_SUCCESS;
  });
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  std::vector<uint8_t> devMode;
  if (pDefault && pDefault->pDevMode) {
    // The caller's DEVMODEW is copied before opening, so the handle keeps its own record.
    auto copy = DevModeCopy(pDefault->pDevMode);
    if (!copy) return SpoolFail(ERROR_INVALID_PARAMETER);
    devMode = std::move(*copy);
  }
  return PrinterOpen(pPrinterName, phPrinter, pDefault ? pDefault->DesiredAccess : 0, pDefault ? pDefault->pDatatype : nullptr,
                     std::move(devMode));
}

KELO_IMPORT BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  const WideArgument name(pPrinterName);
  const WideArgument datatype(pDefault ? pDefault->pDatatype : nullptr);
  std::vector<uint8_t> devMode;
  if (pDefault && pDefault->pDevMode) {
    // A DEVMODEA is converted to a DEVMODEW by DevModeWiden; failure is reported as an invalid
    // parameter.
    auto wide = DevModeWiden(pDefault->pDevMode);
    if (!wide) return SpoolFail(ERROR_INVALID_PARAMETER);
    devMode = std::move(*wide);
  }
  return PrinterOpen(name.get(), phPrinter, pDefault ? pDefault->DesiredAccess : 0, datatype.get(), std::move(devMode));
}

KELO_IMPORT BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  // Any handle kind is accepted here, not only printers.
  auto object = PrinterHandleGet(hPrinter);
  if (!object) return FALSE;
  {
    // A document left open is ended, so that what was written still prints.
    std::lock_guard guard(object->documentLock);
    // documentLock is held while a pending document is ended, so no other call on this handle uses
    // it meanwhile.
    if (object->document) DocumentEndLocked(*object);
  }
  // The handle is removed only after the document has been ended.
  HandleTableRemove(hPrinter);
  return TRUE;
}

KELO_IMPORT BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  return PrinterGet(hPrinter, Level, pPrinter, cbBuf, pcbNeeded, false);
}

KELO_IMPORT BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  return PrinterGet(hPrinter, Level, pPrinter, cbBuf, pcbNeeded, true);
}

KELO_IMPORT BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  return PrinterSet(hPrinter, Level, pPrinter, Command);
}

KELO_IMPORT BOOL WINAPI SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  // Other levels and null data need no widening and go straight through.
  if ((Level != 2 && Level != 8 && Level != 9) || !pPrinter) return PrinterSet(hPrinter, Level, pPrinter, Command);
  // The 8-bit records carry 8-bit texts and a DEVMODEA: the wide call gets them widened.
  PRINTER_INFO_2A narrow{};
  if (Level == 2) std::memcpy(&narrow, pPrinter, sizeof narrow);
  else std::memcpy(&narrow.pDevMode, pPrinter, sizeof narrow.pDevMode);
  std::optional<std::vector<uint8_t>> devMode;
  // The widened record lives in `devMode` until this function returns, so wideDevMode stays valid
  // through PrinterSet.
  if (narrow.pDevMode && !(devMode = DevModeWiden(narrow.pDevMode))) return SpoolFail(ERROR_INVALID_PARAMETER);
  auto* wideDevMode = devMode ? reinterpret_cast<LPDEVMODEW>(devMode->data()) : nullptr;
  if (Level != 2) {
    // One struct serves levels 8 and 9, since both hold a single DEVMODEW pointer.
    PRINTER_INFO_8W info{wideDevMode};
    return PrinterSet(hPrinter, Level, reinterpret_cast<LPBYTE>(&info), Command);
  }
  // Each text is widened into its own WideArgument, kept alive until PrinterSet returns.
  const WideArgument name(narrow.pPrinterName), share(narrow.pShareName), port(narrow.pPortName), driver(narrow.pDriverName),
      comment(narrow.pComment), location(narrow.pLocation), separator(narrow.pSepFile), processor(narrow.pPrintProcessor),
      datatype(narrow.pDatatype), parameters(narrow.pParameters);
  // const_cast only fits the LPWSTR fields of PRINTER_INFO_2W; the texts are only read.
  auto text = [](const WideArgument& argument) { return const_cast<LPWSTR>(argument.get()); };
  PRINTER_INFO_2W info{};
  info.pPrinterName = text(name);
  info.pShareName = text(share);
  info.pPortName = text(port);
  info.pDriverName = text(driver);
  info.pComment = text(comment);
  info.pLocation = text(location);
  info.pDevMode = wideDevMode;
  info.pSepFile = text(separator);
  info.pPrintProcessor = text(processor);
  info.pDatatype = text(datatype);
  info.pParameters = text(parameters);
  info.Attributes = narrow.Attributes;
  info.Priority = narrow.Priority;
  info.DefaultPriority = narrow.DefaultPriority;
  info.StartTime = narrow.StartTime;
  info.UntilTime = narrow.UntilTime;
  return PrinterSet(hPrinter, Level, reinterpret_cast<LPBYTE>(&info), Command);
}

KELO_IMPORT BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                                      LPDWORD pcReturned) {
  return PrintersEnum(Flags, Name, Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned, false);
}

KELO_IMPORT BOOL WINAPI EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                                      LPDWORD pcReturned) {
  const WideArgument name(Name);
  return PrintersEnum(Flags, name.get(), Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned, true);
}

KELO_IMPORT HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  // Only the local machine and level 2 are accepted.
  if (pName && *pName) return SpoolFailHandle(ERROR_INVALID_NAME);
  if (Level != 2) return SpoolFailHandle(ERROR_INVALID_LEVEL);
  if (!pPrinter) return SpoolFailHandle(ERROR_INVALID_PARAMETER);
  PRINTER_INFO_2W info;
  std::memcpy(&info, pPrinter, sizeof info);
  PrinterRecord printer;
  if (DWORD error = PrinterFromRequest(info, printer); error != ERROR_SUCCESS) return SpoolFailHandle(error);

  {
    // The exclusive lock is released at the end of this block, before the handle is made and the
    // driver is called in PrinterDefaultsEstablish.
    SpoolerLock lock(SpoolerLock::Mode::kExclusive);
    if (!lock.held()) return SpoolFailHandle(ERROR_GEN_FAILURE);
    const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
      // The checks and the creation share one write transaction. An existing name, an unknown
      // driver or monitor, or a key that cannot be made leaves nothing behind.
      if (PrinterKeyFind(tree, printer.name)) return ERROR_PRINTER_ALREADY_EXISTS;
      auto driver = DriverFind(tree, printer.driver);
      if (!driver) return ERROR_UNKNOWN_PRINTER_DRIVER;
      if (!driver->monitor.empty() && !MonitorLibraryFind(tree, driver->monitor)) return ERROR_UNKNOWN_PRINT_MONITOR;
      RegistryKey* key = PrintKeyCreate(tree, std::u16string(kPrintersKeyPath) + u"\\" + printer.name);
      // The PrinterDriverData subkey is created with the printer key, and a failure of either is
      // reported as a bad printer name.
      if (!key || !tree.CreateSubkey(*key, kPrinterDataSubkey)) return ERROR_INVALID_PRINTER_NAME;
      PrinterWrite(tree, *key, printer);
      // The new key's id goes into the handle, and PrinterDefaultsEstablish later compares it.
      printer.keyId = key->id;
      return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS) return SpoolFailHandle(error);
  }
  // The creator's handle gets PRINTER_ALL_ACCESS.
  HANDLE handle = HandleInsert(PrinterHandleKind::kPrinter, PRINTER_ALL_ACCESS, printer.name, printer.keyId);
  PrinterEventInitialize(printer.name);
  PrinterDefaultsEstablish(handle, printer);
  // Cleared so a successful call leaves no error from the steps before it, including a failed
  // write of the default record.
  SetLastError(ERROR_SUCCESS);
  return handle;
}

KELO_IMPORT BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  auto object = PrinterHandleGetPrinter(hPrinter);
  if (!object) return FALSE;
  // Needs the DELETE right on the handle.
  if (!(object->granted & DELETE)) return SpoolFail(ERROR_ACCESS_DENIED);
  // The exclusive lock covers both the database change and the job cleanup below.
  SpoolerLock lock(SpoolerLock::Mode::kExclusive);
  if (!lock.held()) return SpoolFail(ERROR_GEN_FAILURE);
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) -> DWORD {
    RegistryKey* key;
    if (DWORD found = PrinterHandleFindKey(tree, *object, key); found != ERROR_SUCCESS) return found;
    PrintKeyDelete(tree, *key);
    // The per-user record is cleared by writing an empty one.
    PrinterUserDevModeWrite(tree, object->name, {});
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  // Its jobs go with it; the one being printed once the service lets go of it.
  for (auto& job : JobListLocked()) {
    // Jobs are matched to the printer by name without case.
    if (!Utf16EqualsIgnoringCase(job.printer, object->name)) continue;
    if (job.status & JOB_STATUS_PRINTING) {
      job.status |= JOB_STATUS_DELETING;
      // Written without fsync, since the record only carries the deleting mark for the service.
      JobWriteLocked(job, false);
    } else {
      JobRemoveLocked(job.id);
    }
  }
  ServiceKick();
  return TRUE;
}

}  // extern "C"
