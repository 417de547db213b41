/*
 * Lays out GetPrinter and EnumPrinters records at levels 2, 4, 8 and 9 through an InfoPacker. Each
 * record goes at its offset, and the strings and settings records it points to are packed
 * alongside. Templates on the character type and the record struct serve both widths. Strings are
 * converted from UTF-16 before packing, and settings records are narrowed for the 8-bit records.
 */
#include "spooler/printer_info.h"

#include <vector>

#include "spooler/devmode_bytes.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

template <typename Char, typename Pointer>
Pointer DevModePack(InfoPacker& packer, const std::vector<uint8_t>& devMode) {
  // An empty record yields a null pointer and takes no space in the buffer.
  if (devMode.empty()) return nullptr;
  // 8-bit callers get the record converted to its narrow layout, so its size differs from the
  // stored one.
  const std::vector<uint8_t> bytes = sizeof(Char) == 1 ? DevModeNarrow(devMode) : devMode;
  // Packed at DWORD alignment because the record's fields are read in place through the returned
  // pointer.
  return static_cast<Pointer>(packer.Bytes(bytes.data(), bytes.size(), alignof(DWORD)));
}

template <typename Char, typename Info>
void Info2Fill(InfoPacker& packer, size_t offset, const PrinterRecord& printer, DWORD jobCount) {
  using View = std::basic_string_view<Char>;
  // Converts each string to the caller's width before packing; an empty string still gets a
  // packed, terminated entry.
  auto text = [&](const std::u16string& value) {
    const auto converted = InfoText<Char>(value);
    return packer.String<Char>(View(converted));
  };
  Info info{};
  // The devmode first, where its alignment costs nothing; the user's own comes before the printer's.
  info.pDevMode = DevModePack<Char, decltype(info.pDevMode)>(packer, printer.userDevMode.empty() ? printer.devMode : printer.userDevMode);
  // No server name and no security descriptor are given, because the record is for a local
  // printer.
  info.pServerName = nullptr;  // a local printer
  info.pPrinterName = text(printer.name);
  info.pShareName = text(printer.shareName);
  info.pPortName = text(printer.port);
  info.pDriverName = text(printer.driver);
  info.pComment = text(printer.comment);
  info.pLocation = text(printer.location);
  info.pSepFile = text(printer.separatorFile);
  info.pPrintProcessor = text(printer.printProcessor);
  info.pDatatype = text(printer.datatype);
  info.pParameters = text(printer.parameters);
  info.pSecurityDescriptor = nullptr;
  info.Attributes = printer.attributes;
  info.Priority = printer.priority;
  info.DefaultPriority = printer.defaultPriority;
  info.StartTime = printer.startTime;
  info.UntilTime = printer.untilTime;
  info.Status = printer.status;
  info.cJobs = jobCount;
  // A pages-per-minute figure is not tracked, so zero is always reported.
  info.AveragePPM = 0;
  // The record is written last, once every pointer in it refers to data already packed.
  packer.Record(offset, &info, sizeof info);
}

template <typename Char, typename Info>
void Info4Fill(InfoPacker& packer, size_t offset, const PrinterRecord& printer) {
  Info info{};
  // Level 4 carries only the name and attributes; the server name stays null for a local printer.
  const auto name = InfoText<Char>(printer.name);
  info.pPrinterName = packer.String<Char>(std::basic_string_view<Char>(name));
  info.pServerName = nullptr;
  info.Attributes = printer.attributes;
  packer.Record(offset, &info, sizeof info);
}

// Level 8 is the printer's own record, level 9 the user's.
template <typename Char, typename Info>
void DevModeInfoFill(InfoPacker& packer, size_t offset, const std::vector<uint8_t>& devMode) {
  Info info{};
  info.pDevMode = DevModePack<Char, decltype(info.pDevMode)>(packer, devMode);
  packer.Record(offset, &info, sizeof info);
}

}  // namespace

// The A and W records hold the same fields, with pointers in place of strings, so the wide size
// serves both widths; zero marks a level these calls do not give.
size_t PrinterInfoSize(DWORD level) {
  if (level == 2) return sizeof(PRINTER_INFO_2W);
  if (level == 4) return sizeof(PRINTER_INFO_4W);
  if (level == 8) return sizeof(PRINTER_INFO_8W);
  if (level == 9) return sizeof(PRINTER_INFO_9W);
  return 0;
}

void PrinterInfoFill(InfoPacker& packer, size_t offset, DWORD level, bool narrow, const PrinterRecord& printer, DWORD jobCount) {
  // Levels 8 and 9 share one layout and differ only in which stored record they show.
  if (level == 8 || level == 9) {
    const std::vector<uint8_t>& devMode = level == 8 ? printer.devMode : printer.userDevMode;
    if (narrow) DevModeInfoFill<char, PRINTER_INFO_8A>(packer, offset, devMode);
    else DevModeInfoFill<char16_t, PRINTER_INFO_8W>(packer, offset, devMode);
  } else if (level == 2) {
    if (narrow) Info2Fill<char, PRINTER_INFO_2A>(packer, offset, printer, jobCount);
    else Info2Fill<char16_t, PRINTER_INFO_2W>(packer, offset, printer, jobCount);
  } else if (narrow) {
    Info4Fill<char, PRINTER_INFO_4A>(packer, offset, printer);
  } else {
    Info4Fill<char16_t, PRINTER_INFO_4W>(packer, offset, printer);
  }
}

}  // namespace kelo::platform
