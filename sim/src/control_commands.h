// The control channel's language: read and change the virtual printer while it runs.
//
// One request per line, words separated by blanks, at most 255 bytes. Each request gets zero
// or more "name value" lines and then one final line: "ok", or "error <why>" (nothing was
// changed). Blank lines are ignored.
//
//   status                       the status record and the printer's state (below)
//   set cover open|closed
//   set jam on|off
//   set ink-refused on|off       no ink while the ink level is kept (a refused cartridge)
//   set load-error on|off
//   set ink PERCENT              ink left, 0 to 100; 0 is no ink
//   set roll MM                  a roll of MM millimetres; 0 is no paper
//   set speed PAGES_PER_MINUTE
//   set memory BYTES             memory for page data; K, M or G multiply by 2^10, 2^20, 2^30
//   set page-limit PAGES         pages the printer holds at most
//   pause | resume               hold pages / print again; maintenance runs either way
//   fault CMD KIND [VALUE]       every exchange of CMD (0 to 8, or its name, e.g. CheckStatus)
//   fault next N KIND [VALUE]    the next N answered exchanges; kinds in fault_plan.h
//   fault clear                  no more faults
//   clock advance MS             moves a manual clock forward (kelo sim --manual-clock)
//   help                         this list
//
// "status" answers, one per line, in this order: print_status, queue_count, paper_status,
// reserved, ink_remaining, magenta_level, yellow_level, free_memory (the status record);
// activity (idle, printing, cleaning, feeding, checking); paused, cover (open/closed), jam,
// ink_refused, load_error (on/off), cartridge (in/out); roll_mm, speed, memory, page_limit;
// pages_received, pages_printed, pages_written, write_failures, documents, page_waiting (the
// data length of a page waiting for room, or 0); last_status_argument; connections,
// connected (yes/no), dropped, rejected; clock_ms (the printer's time); then one "fault RULE"
// line per fault rule.
#pragma once

#include <string>
#include <string_view>

#include "kelosim/clock.h"
#include "kelosim/connection.h"
#include "kelosim/fault_plan.h"
#include "kelosim/page_output.h"
#include "kelosim/printer.h"

namespace kelo::sim {

struct ControlTarget {
  Printer& printer;
  FaultPlan& faults;
  PageOutput& output;
  const ServerCounters& device;
  ManualClock* manualClock;  // null when the printer runs on real time
};

// Carries out one request line; returns the reply, every line ending in "\n".
std::string ControlExecute(std::string_view line, const ControlTarget& target);

}  // namespace kelo::sim
