// How a printer status record reads: for each field the number of the text that names its
// value. The Status page shows these texts in the user's language; `kelo status` prints the
// built-in English ones. A field shown as a number has no text (0).
#pragma once

#include "protocol/peer_packet.h"

// "Error", "Busy", "Idle", "Checking", else "Unknown".
UINT PrintStatusTextNumber(DWORD printStatus);
// "No Error", "Cover Open", "Jam", "No Ink, Ink Reject", "Load Error", "No Ink And Cover
// Open", "No Paper", else "Unknown".
UINT PaperStatusTextNumber(DWORD paperStatus);
// "Empty Ink" at 0, "Low Ink" below 15, else 0: the percentage itself is shown.
UINT InkTextNumber(DWORD inkRemaining);

// The text number of the status line when a call brought no record.
constexpr UINT kStatusUnknownTextNumber = 196;
