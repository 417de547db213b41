/*
 * Converts between a printer's registry key and a PrinterRecord, validates printer names, and
 * finds printer keys under the printers key. PrinterRead fills missing values with defaults, so it
 * never fails. PrinterWrite stores every field back as a named value. PrinterList reads each
 * subkey of the printers key in the order the key keeps them.
 */
#include "spooler/printer_store.h"

#include "spooler/devmode_bytes.h"
#include "spooler/print_database.h"
#include "spooler/spool_names.h"

namespace kelo::platform {
namespace {

constexpr size_t kMaxPrinterName = 220;

// A missing or non-string value reads as the fallback, empty unless given.
std::u16string StringOr(const RegistryKey& key, std::u16string_view name, std::u16string_view fallback = u"") {
  return PrintValueString(key, name).value_or(std::u16string(fallback));
}

}  // namespace

// A name must be non-empty, at most kMaxPrinterName units long, and free of backslashes and
// commas, which separate parts of printer paths, and it must pass the printable check. "Lab,1"
// fails here.
bool PrinterNameIsValid(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxPrinterName && name.find_first_of(u"\\,") == std::u16string_view::npos &&
         SpoolNameIsPrintable(name);
}

RegistryKey* PrinterKeysFind(RegistryTree& tree) { return PrintKeyFind(tree, kPrintersKeyPath); }

RegistryKey* PrinterKeyFind(RegistryTree& tree, std::u16string_view name) {
  RegistryKey* printers = PrinterKeysFind(tree);
  // An invalid name is rejected before any lookup, so it can never match a subkey.
  return printers && PrinterNameIsValid(name) ? printers->FindSubkey(name) : nullptr;
}

PrinterRecord PrinterRead(const RegistryKey& key) {
  PrinterRecord printer;
  // The key's id, not its name, identifies the printer; handles keep this id.
  printer.keyId = key.id;
  // The name comes from the key itself, not from the stored Name value.
  printer.name = key.name;
  printer.shareName = StringOr(key, u"Share Name");
  printer.port = StringOr(key, u"Port");
  printer.driver = StringOr(key, u"Printer Driver");
  printer.comment = StringOr(key, u"Description");
  printer.location = StringOr(key, u"Location");
  printer.separatorFile = StringOr(key, u"Separator File");
  // A printer with no print processor or datatype value gets the spooler's defaults, and one with
  // no Priority gets 1.
  printer.printProcessor = StringOr(key, u"Print Processor", kPrintProcessor);
  printer.datatype = StringOr(key, u"Datatype", kDatatypeRaw);
  printer.parameters = StringOr(key, u"Parameters");
  printer.attributes = PrintValueDword(key, u"Attributes").value_or(0);
  printer.priority = PrintValueDword(key, u"Priority").value_or(1);
  printer.defaultPriority = PrintValueDword(key, u"Default Priority").value_or(0);
  printer.startTime = PrintValueDword(key, u"StartTime").value_or(0);
  printer.untilTime = PrintValueDword(key, u"UntilTime").value_or(0);
  printer.status = PrintValueDword(key, u"Status").value_or(0);
  printer.devMode = PrintValueBinary(key, u"Default DevMode");
  if (!DevModeIsWhole(printer.devMode)) printer.devMode.clear();  // a damaged one is as good as none
  return printer;
}

void PrinterWrite(RegistryTree& tree, RegistryKey& key, const PrinterRecord& printer) {
  PrintValueSetString(tree, key, u"Name", printer.name);
  PrintValueSetString(tree, key, u"Share Name", printer.shareName);
  PrintValueSetString(tree, key, u"Port", printer.port);
  PrintValueSetString(tree, key, u"Printer Driver", printer.driver);
  PrintValueSetString(tree, key, u"Description", printer.comment);
  PrintValueSetString(tree, key, u"Location", printer.location);
  PrintValueSetString(tree, key, u"Separator File", printer.separatorFile);
  PrintValueSetString(tree, key, u"Print Processor", printer.printProcessor);
  PrintValueSetString(tree, key, u"Datatype", printer.datatype);
  PrintValueSetString(tree, key, u"Parameters", printer.parameters);
  PrintValueSetDword(tree, key, u"Attributes", printer.attributes);
  PrintValueSetDword(tree, key, u"Priority", printer.priority);
  PrintValueSetDword(tree, key, u"Default Priority", printer.defaultPriority);
  PrintValueSetDword(tree, key, u"StartTime", printer.startTime);
  PrintValueSetDword(tree, key, u"UntilTime", printer.untilTime);
  PrintValueSetDword(tree, key, u"Status", printer.status);
  // The printer's record is written only when present, so writing an empty one leaves any stored
  // Default DevMode in place.
  if (!printer.devMode.empty()) PrintValueSetBinary(tree, key, u"Default DevMode", printer.devMode);
}

std::vector<PrinterRecord> PrinterList(RegistryTree& tree) {
  std::vector<PrinterRecord> printers;
  if (RegistryKey* keys = PrinterKeysFind(tree)) {
    // Every subkey is read, valid name or not, since PrinterRead falls back to a default for each
    // missing value.
    for (const auto& [name, key] : keys->subkeys) printers.push_back(PrinterRead(*key));
  }
  return printers;
}

}  // namespace kelo::platform
