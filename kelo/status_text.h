// The printer's state in the words of its Status page, from the extension's built-in English
// texts, so that the page and `kelo status` read the same table.
#pragma once

#include <string>

#include "builtin_texts.h"
#include "protocol/peer_packet.h"
#include "status_texts.h"

namespace kelo::cli {

// What the page shows when a call did not bring the printer's record.
inline const char* const kStatusUnknownText = BuiltinTextFind(kStatusUnknownTextNumber);

// Whether a call's reply carries the printer's record: the call succeeded and the printer
// answered (ComStatus above 0).
bool StatusReplyAnswered(bool called, const StatusReply& reply);

// The page's fields, one "Label: value" line each: printer state, queue, paper, ink
// remaining and free memory (in MiB).
std::string StatusRecordText(const PrinterStatusRecord& record);

}  // namespace kelo::cli
