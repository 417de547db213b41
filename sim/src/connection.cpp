/*
 * Serves one host connection on the device socket: each loop reads a packet's probe bytes, checks
 * the magic values, then either answers a command through the printer model or receives a page
 * into its queue. Faults taken from the fault plan change the exchange: no answer, a delayed,
 * shortened or corrupted answer, or a stall partway through a packet. The connection's wake
 * descriptor is a printer observer for as long as the connection exists, so waits for room or for
 * the clock end on model changes and manual clock moves. Each step returns false to end the
 * connection, and drops are counted in the shared counters.
 */
#include "kelosim/connection.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "kelosim/page.h"
#include "kelosim/page_header.h"
#include "kelosim/supplies.h"
#include "kelosim/wake_fd.h"

namespace kelo::sim {
namespace {

constexpr int kNoLimit = -1;

class Connection {
 public:
  // The printer holds a pointer to wake_ only between this registration and the removal in the
  // destructor.
  Connection(UniqueFd fd, std::uint32_t id, const ConnectionContext& context) : fd_(std::move(fd)), id_(id), context_(context) {
    context_.printer.AddObserver(&wake_);
  }
  ~Connection() { context_.printer.RemoveObserver(&wake_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Serve();

 private:
  // Each returns false when the connection is to end.
  bool ServeRequest(PacketBytes& packet);
  bool ServePage(PacketBytes& packet);
  bool Answer(std::uint32_t cmd, PacketBytes& answer, const std::optional<Fault>& fault);
  bool WaitForRoom(std::uint32_t dataLength);
  // Waits until the printer's clock reaches `deadline`; false when the wait was cut short.
  bool WaitOnClock(Time deadline);
  // Reads the rest of a packet whose first `from` bytes are in.
  bool ReadRest(PacketBytes& packet, std::size_t from);
  // Takes `count` more bytes and throws them away, then takes nothing until the host leaves.
  void TakeThenStall(std::uint64_t count);
  void Drop(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Logs why input ended after `got` bytes of `what`.
  void InputEnded(IoStatus status, std::size_t got, const char* what);

  UniqueFd fd_;
  const std::uint32_t id_;
  // Held by reference, so the context passed to ConnectionServe must outlive the connection.
  const ConnectionContext& context_;
  WakeFd wake_;
};

void Connection::Serve() {
  // Without a working wake descriptor no wait could be ended by a model change, so the connection
  // ends before reading anything.
  if (!wake_.ok()) return Drop("out of file descriptors");
  context_.log.Write("connection %u: host connected", id_);
  for (;;) {
    PacketBytes packet{};
    std::size_t got = 0;
    // The first byte may wait without limit, since a host can stay idle between commands; once a
    // packet has started, each further piece must arrive within ioTimeoutMs.
    IoStatus status = SocketReadExact(fd_.get(), packet.data(), kPacketProbeSize, context_.stopFd, kNoLimit, context_.ioTimeoutMs, &got);
    if (status != IoStatus::kDone) {
      // A close with no bytes read is a clean end between packets; a close partway through the
      // probe is reported with its byte count.
      if (status == IoStatus::kClosed && got == 0) {
        context_.log.Write("connection %u: host closed the device", id_);
      } else {
        InputEnded(status, got, "a packet");
      }
      return;
    }
    PacketHead head = PacketHeadDecode(packet.data());
    if (!PacketHasMagic(packet.data())) return Drop("wrong magic values %08x %08x", head.magic1, head.magic2);
    // PrintPage is the only code handled without an answer through Execute; everything else goes
    // to ServeRequest.
    bool more = head.cmd == static_cast<std::uint32_t>(Command::kPrintPage) ? ServePage(packet) : ServeRequest(packet);
    if (!more) return;
  }
}

bool Connection::ServeRequest(PacketBytes& packet) {
  std::uint32_t cmd = PacketHeadDecode(packet.data()).cmd;
  // The fault is taken before the rest of the packet is read, so a short-write fault can stop
  // taking bytes partway through it.
  std::optional<Fault> fault = context_.faults.TakeForCommand(cmd);
  if (fault && fault->kind == FaultKind::kShortWrite) {
    std::uint32_t taken = FaultTakenBytes(*fault);
    context_.log.Write("connection %u: fault short-write: took %u bytes of command %u", id_, taken, cmd);
    // The taken count covers the whole packet, including the probe bytes already read, so only the
    // difference is still swallowed.
    TakeThenStall(taken - kPacketProbeSize);
    return false;
  }
  if (!ReadRest(packet, kPacketProbeSize)) return false;
  PacketBytes answer;
  // A malformed request gets a rejection answer without reaching the printer model, and the
  // connection stays open for the next packet.
  if (std::optional<RejectReason> reason = RequestCheck(packet)) {
    ++context_.counters.rejected;
    context_.log.Write("connection %u: command %u rejected: %.*s (pLen %u)", id_, cmd, static_cast<int>(RejectReasonName(*reason).size()),
                       RejectReasonName(*reason).data(), PacketHeadDecode(packet.data()).pLen);
    answer = RejectionEncode(cmd, *reason);
  } else {
    answer = AnswerEncode(cmd, context_.printer.Execute(cmd, RequestArgument(packet)));
  }
  return Answer(cmd, answer, fault);
}

bool Connection::Answer(std::uint32_t cmd, PacketBytes& answer, const std::optional<Fault>& fault) {
  std::size_t size = kPacketSize;
  if (fault) {
    // Fixed before the log line, so that whoever reads the log may move the clock at once.
    Duration delay = fault->kind == FaultKind::kDelay ? std::chrono::milliseconds(*fault->value) : Duration(0);
    Time deadline = context_.clock.Now() + delay;
    std::string text = FaultDescribe(*fault);
    context_.log.Write("connection %u: fault %s on command %u", id_, text.c_str(), cmd);
    switch (fault->kind) {
      // The command has already taken effect; nothing is written, and the connection goes on
      // reading the next packet.
      case FaultKind::kNoAnswer: return true;
      case FaultKind::kDelay:
        if (!WaitOnClock(deadline)) return false;
        break;
      // Only the first bytes of the answer are written.
      case FaultKind::kShortRead: size = FaultAnswerBytes(*fault); break;
      case FaultKind::kBadMagic:
      case FaultKind::kBadPLen:
      case FaultKind::kBadEcho: FaultCorruptAnswer(*fault, cmd, answer); break;
      // Unreachable here, because ServeRequest returns before answering a short-write fault; it is
      // listed so the switch names every kind.
      case FaultKind::kShortWrite: break;
    }
  }
  IoStatus status = SocketWriteAll(fd_.get(), answer.data(), size, context_.stopFd, context_.ioTimeoutMs);
  if (status == IoStatus::kDone) return true;
  // A host that left is logged without counting a drop, and a stop request ends the connection
  // silently.
  if (status == IoStatus::kClosed) {
    context_.log.Write("connection %u: host left before the answer to command %u", id_, cmd);
  } else if (status != IoStatus::kStopped) {
    Drop("answer to command %u not taken: %.*s", cmd, static_cast<int>(IoStatusName(status).size()), IoStatusName(status).data());
  }
  return false;
}

bool Connection::ServePage(PacketBytes& packet) {
  // Any page fault other than short-write is taken as a delay before the page data, using the
  // fault's value in milliseconds.
  std::optional<Fault> fault = context_.faults.TakeForPage();
  if (fault && fault->kind == FaultKind::kShortWrite) {
    std::uint32_t taken = FaultTakenBytes(*fault);
    context_.log.Write("connection %u: fault short-write: took %u bytes of a page", id_, taken);
    TakeThenStall(taken - kPacketProbeSize);
    return false;
  }
  if (!ReadRest(packet, kPacketProbeSize)) return false;
  PageHeader header = PageHeaderDecode(packet);
  std::string refusal = PageHeaderCheck(header, context_.printer.pageLimits());
  if (!refusal.empty()) {
    Drop("page refused: %s", refusal.c_str());
    return false;
  }
  // Room is reserved before the buffer is allocated or any data read, so every failure after this
  // point must give the reservation back with reserved set to true.
  if (!WaitForRoom(header.dataLength)) return false;
  if (fault) {
    Time deadline = context_.clock.Now() + std::chrono::milliseconds(*fault->value);
    context_.log.Write("connection %u: fault delay %u ms before page data", id_, *fault->value);
    if (!WaitOnClock(deadline)) {
      context_.printer.PageGiveUp(header.dataLength, true);
      return false;
    }
  }
  // The length was checked against the picture size, the page limits and the free memory;
  // the memory is the user's setting, which the machine may still be unable to give.
  std::shared_ptr<Page> page;
  try {
    page = std::make_shared<Page>();
    page->data.resize(header.dataLength);
  } catch (const std::bad_alloc&) {
    context_.printer.PageGiveUp(header.dataLength, true);
    Drop("no host memory for a page of %u data bytes", header.dataLength);
    return false;
  }
  page->headerBytes = packet;
  page->header = header;
  std::size_t got = 0;
  IoStatus status =
      SocketReadExact(fd_.get(), page->data.data(), page->data.size(), context_.stopFd, context_.ioTimeoutMs, context_.ioTimeoutMs, &got);
  if (status != IoStatus::kDone) {
    context_.printer.PageGiveUp(header.dataLength, true);
    InputEnded(status, got, "page data (discarded)");
    return false;
  }
  // Ink is counted here, over the picture part of the data taken as three-byte RGB pixels, before
  // the page joins the queue.
  page->inkUnits = PictureInkUnits(page->data.data(), PagePictureSize(header.width, header.height) / 3);
  context_.printer.PageCommit(std::move(page));
  context_.log.Write("connection %u: page received: %dx%d, %d copies, %u data bytes", id_, header.width, header.height, header.copies,
                     header.dataLength);
  return true;
}

bool Connection::WaitForRoom(std::uint32_t dataLength) {
  bool told = false;
  for (;;) {
    // Clearing before PageReserve means a model change that lands between the reserve and the poll
    // still leaves the descriptor readable, so that wake-up is not lost.
    wake_.Clear();
    switch (context_.printer.PageReserve(dataLength)) {
      case Admission::kAccepted: return true;
      case Admission::kTooLarge:
        // No reservation was made, hence reserved is false; a page larger than the whole memory
        // can never fit, so waiting would not end.
        context_.printer.PageGiveUp(dataLength, false);
        Drop("page of %u data bytes is larger than the printer's memory", dataLength);
        return false;
      case Admission::kWait: break;
    }
    // The wait is logged once, not on each wake-up.
    if (!told) context_.log.Write("connection %u: page of %u data bytes waits for room", id_, dataLength);
    told = true;
    // No time limit: only a model change, a stop request or a hangup ends this poll, and a wake-up
    // leads to another reserve attempt.
    WaitEvent event = SocketWaitHangup(fd_.get(), context_.stopFd, wake_.fd(), kNoLimit);
    if (event == WaitEvent::kStopped || event == WaitEvent::kHangup) {
      // Tells the model that the page it was waiting for will not come.
      context_.printer.PageGiveUp(dataLength, false);
      if (event == WaitEvent::kHangup) context_.log.Write("connection %u: host left while its page waited", id_);
      return false;
    }
  }
}

bool Connection::WaitOnClock(Time deadline) {
  for (;;) {
    wake_.Clear();
    if (context_.clock.Now() >= deadline) return true;
    // Any model change also wakes this poll, so the loop checks the clock again and keeps waiting
    // until the deadline is really reached.
    WaitEvent event = SocketWaitHangup(fd_.get(), context_.stopFd, wake_.fd(), context_.clock.PollTimeoutMs(deadline));
    if (event == WaitEvent::kStopped) return false;
    if (event == WaitEvent::kHangup) {
      context_.log.Write("connection %u: host left during a delay", id_);
      return false;
    }
  }
}

bool Connection::ReadRest(PacketBytes& packet, std::size_t from) {
  std::size_t got = 0;
  // The stall limit also bounds the first byte here, because the packet has already begun.
  IoStatus status = SocketReadExact(fd_.get(), packet.data() + from, kPacketSize - from, context_.stopFd, context_.ioTimeoutMs,
                                    context_.ioTimeoutMs, &got);
  if (status == IoStatus::kDone) return true;
  // Reported as a count over the whole packet, including the bytes read before.
  InputEnded(status, from + got, "a packet");
  return false;
}

void Connection::TakeThenStall(std::uint64_t count) {
  std::array<std::uint8_t, 4096> sink;
  while (count > 0) {
    std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, sink.size()));
    std::size_t got = 0;
    // Reads without any limit; a read that ends early ends the stall without logging.
    IoStatus status = SocketReadExact(fd_.get(), sink.data(), piece, context_.stopFd, kNoLimit, kNoLimit, &got);
    if (status != IoStatus::kDone) return;
    count -= piece;
  }
  // With no wake descriptor, model changes do not end this wait; only a stop request or the host
  // hanging up does, and then the connection ends.
  WaitEvent event = SocketWaitHangup(fd_.get(), context_.stopFd, -1, kNoLimit);
  if (event == WaitEvent::kHangup) context_.log.Write("connection %u: host left the stalled device", id_);
}

void Connection::Drop(const char* format, ...) {
  char reason[512];
  va_list args;
  va_start(args, format);
  // A reason longer than the buffer is cut to 511 characters.
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  ++context_.counters.dropped;
  context_.log.Write("connection %u: dropped: %s", id_, reason);
}

void Connection::InputEnded(IoStatus status, std::size_t got, const char* what) {
  if (status == IoStatus::kStopped) return;
  // A time-out or failure counts as a drop; a close is logged as the host leaving without counting
  // one.
  if (status == IoStatus::kTimedOut || status == IoStatus::kFailed) {
    Drop("input %.*s after %zu bytes of %s", static_cast<int>(IoStatusName(status).size()), IoStatusName(status).data(), got, what);
    return;
  }
  context_.log.Write("connection %u: host left after %zu bytes of %s", id_, got, what);
}

}  // namespace

// Blocks until the connection ends; the socket closes when the connection is destroyed.
void ConnectionServe(UniqueFd fd, std::uint32_t id, const ConnectionContext& context) {
  Connection connection(std::move(fd), id, context);
  connection.Serve();
}

}  // namespace kelo::sim
