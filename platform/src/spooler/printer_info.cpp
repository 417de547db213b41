#include "spooler/printer_info.h"

#include <vector>

#include "spooler/devmode_bytes.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

template <typename Char, typename Info>
void Info2Fill(InfoPacker& packer, size_t offset, const PrinterRecord& printer, DWORD jobCount) {
  using View = std::basic_string_view<Char>;
  auto text = [&](const std::u16string& value) {
    const auto converted = InfoText<Char>(value);
    return packer.String<Char>(View(converted));
  };
  Info info{};
  // The devmode first, where its alignment costs nothing.
  if (!printer.devMode.empty()) {
    const std::vector<uint8_t> bytes = sizeof(Char) == 1 ? DevModeNarrow(printer.devMode) : printer.devMode;
    info.pDevMode = static_cast<decltype(info.pDevMode)>(packer.Bytes(bytes.data(), bytes.size(), alignof(DWORD)));
  }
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
  info.AveragePPM = 0;
  packer.Record(offset, &info, sizeof info);
}

template <typename Char, typename Info>
void Info4Fill(InfoPacker& packer, size_t offset, const PrinterRecord& printer) {
  Info info{};
  const auto name = InfoText<Char>(printer.name);
  info.pPrinterName = packer.String<Char>(std::basic_string_view<Char>(name));
  info.pServerName = nullptr;
  info.Attributes = printer.attributes;
  packer.Record(offset, &info, sizeof info);
}

}  // namespace

size_t PrinterInfoSize(DWORD level) {
  if (level == 2) return sizeof(PRINTER_INFO_2W);
  if (level == 4) return sizeof(PRINTER_INFO_4W);
  return 0;
}

void PrinterInfoFill(InfoPacker& packer, size_t offset, DWORD level, bool narrow, const PrinterRecord& printer, DWORD jobCount) {
  if (level == 2) {
    if (narrow) Info2Fill<char, PRINTER_INFO_2A>(packer, offset, printer, jobCount);
    else Info2Fill<char16_t, PRINTER_INFO_2W>(packer, offset, printer, jobCount);
  } else if (narrow) {
    Info4Fill<char, PRINTER_INFO_4A>(packer, offset, printer);
  } else {
    Info4Fill<char16_t, PRINTER_INFO_4W>(packer, offset, printer);
  }
}

}  // namespace kelo::platform
