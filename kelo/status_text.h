// The printer's state in the words of its Status page.
#pragma once

#include <string>

#include "protocol/peer_packet.h"

namespace kelo::cli {

// What the page shows when a call did not bring the printer's record.
inline constexpr char kStatusUnknownText[] = "The printer status is unknown";

// Whether a call's reply carries the printer's record: the call succeeded and the printer
// answered (ComStatus above 0).
bool StatusReplyAnswered(bool called, const StatusReply& reply);

// The page's fields, one "Label: value" line each: printer state, queue, paper, ink
// remaining and free memory (in MiB).
std::string StatusRecordText(const PrinterStatusRecord& record);

}  // namespace kelo::cli
