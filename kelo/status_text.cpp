/*
 * Turns a printer's status record into the text `kelo status` prints, one "Label: value" line per
 * field in a fixed order. Each label is looked up by number in the built-in texts, and so are the
 * printer state and the paper values. Ink has a text only for some percentages and falls back to
 * the bare number.
 */
#include "status_text.h"

namespace kelo::cli {
namespace {

// The page's texts by number.
constexpr UINT kPaperLabel = 172;
constexpr UINT kQueueLabel = 173;
constexpr UINT kPrinterStatusLabel = 174;
constexpr UINT kInkRemainingLabel = 178;
constexpr UINT kFreeMemoryLabel = 179;

std::string Line(UINT label, const std::string& value) { return std::string(BuiltinTextFind(label)) + ": " + value + "\n"; }

std::string InkText(DWORD percent) {
  const UINT number = InkTextNumber(percent);
  // InkTextNumber gives 0 when no text fits the percentage, and then the number itself is shown:
  // 42 becomes "42 %".
  return number != 0 ? BuiltinTextFind(number) : std::to_string(percent) + " %";
}

}  // namespace

bool StatusReplyAnswered(bool called, const StatusReply& reply) { return called && reply.ComStatus > 0; }

std::string StatusRecordText(const PrinterStatusRecord& record) {
  std::string text = Line(kPrinterStatusLabel, BuiltinTextFind(PrintStatusTextNumber(record.PrintStatus)));
  text += Line(kQueueLabel, std::to_string(record.QueueCount));
  text += Line(kPaperLabel, BuiltinTextFind(PaperStatusTextNumber(record.PaperStatus)));
  text += Line(kInkRemainingLabel, InkText(record.InkRemaining));
  // Shifting right by 20 divides by 1048576 and drops the remainder, so 3670016 bytes (3.5 MiB)
  // shows as "3 Mb".
  text += Line(kFreeMemoryLabel, std::to_string(record.FreeMemory >> 20) + " Mb");
  return text;
}

}  // namespace kelo::cli
