#include "status_text.h"

namespace kelo::cli {
namespace {

constexpr DWORD kInkLowBelow = 15;

std::string PrintStatusText(DWORD status) {
  switch (status) {
    case PRINT_STATUS_ERROR: return "Error";
    case PRINT_STATUS_BUSY: return "Busy";
    case PRINT_STATUS_IDLE: return "Idle";
    case PRINT_STATUS_CHECKING: return "Checking";
    default: return "Unknown";
  }
}

std::string PaperStatusText(DWORD status) {
  switch (status) {
    case 0: return "No Error";
    case 2: return "Cover Open";
    case 4:
    case 5: return "Jam";
    case 6: return "No Ink, Ink Reject";
    case 12: return "Load Error";
    case 23: return "No Ink And Cover Open";
    case 26: return "No Paper";
    default: return "Unknown";
  }
}

std::string InkText(DWORD percent) {
  if (percent == 0) return "Empty Ink";
  if (percent < kInkLowBelow) return "Low Ink";
  return std::to_string(percent) + " %";
}

}  // namespace

bool StatusReplyAnswered(bool called, const StatusReply& reply) { return called && reply.ComStatus > 0; }

std::string StatusRecordText(const PrinterStatusRecord& record) {
  std::string text = "Printer Status: " + PrintStatusText(record.PrintStatus) + "\n";
  text += "Queue: " + std::to_string(record.QueueCount) + "\n";
  text += "Paper: " + PaperStatusText(record.PaperStatus) + "\n";
  text += "Ink Remaining: " + InkText(record.InkRemaining) + "\n";
  text += "Free Memory: " + std::to_string(record.FreeMemory >> 20) + " Mb\n";
  return text;
}

}  // namespace kelo::cli
