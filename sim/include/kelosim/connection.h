// One host's open device: the printer's side of the device command protocol on one
// connection. The printer reads one 128-byte packet at a time and answers every command but
// PrintPage with one 128-byte packet; for PrintPage it reads the header and then exactly the
// header's data length.
//
// Reactions to a host that breaks the protocol; none of them touches the printer's state
// beyond what was whole before, and the next connection finds the printer as usable as ever:
// - wrong magic values: logged, connection dropped (the framing is lost);
// - a request that cannot be carried out: a rejection answer (packet.h), connection kept;
// - a page header the printer refuses (page_header.h), or whose data length exceeds the
//   printer's whole memory: logged, connection dropped before any data is read or any buffer
//   sized, since the bytes that follow cannot be framed;
// - a page that fits the memory but not the room left waits, unread, until printing makes
//   room (the host's write stalls, as on a real device); a host that leaves meanwhile has
//   not delivered it;
// - the host leaves, or sends nothing for the I/O time-out, in the middle of a packet or a
//   page: logged, the partial packet or page discarded, connection closed;
// - the host does not take an answer within the I/O time-out: logged, connection dropped.
// A host may keep an idle connection open for as long as it likes.
#pragma once

#include <atomic>
#include <cstdint>

#include "kelosim/clock.h"
#include "kelosim/fault_plan.h"
#include "kelosim/logger.h"
#include "kelosim/printer.h"
#include "kelosim/socket_io.h"

namespace kelo::sim {

struct ServerCounters {
  std::atomic<std::uint32_t> connections{0};  // accepted so far
  std::atomic<std::uint32_t> dropped{0};      // ended by the printer for a fault of the host
  std::atomic<std::uint32_t> rejected{0};     // requests given a rejection answer
  std::atomic<std::uint32_t> openHosts{0};    // hosts that have the device open now
};

struct ConnectionContext {
  Printer& printer;
  FaultPlan& faults;
  Clock& clock;
  Logger& log;
  ServerCounters& counters;
  int stopFd;  // readable once the printer stops
  int ioTimeoutMs;
};

// Serves connection `id` on `fd` until the host closes it, breaks the protocol or the printer
// stops.
void ConnectionServe(UniqueFd fd, std::uint32_t id, const ConnectionContext& context);

}  // namespace kelo::sim
