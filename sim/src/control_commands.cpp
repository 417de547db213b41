/*
 * Parses and carries out one line from the control channel: it splits the line into
 * blank-separated words, dispatches on the first one and returns the reply text, either name-value
 * lines followed by "ok" or one "error WHY" line. status reads one printer snapshot together with
 * the output, device counters and fault rules; set maps names to Printer setters; fault installs
 * or clears rules in the fault plan; clock moves a manual clock. A line with no words gets an
 * empty reply.
 */
#include "control_commands.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "kelosim/number_text.h"

namespace kelo::sim {
namespace {

constexpr std::string_view kHelp =
    "status\n"
    "set cover open|closed\n"
    "set jam on|off\n"
    "set ink-refused on|off\n"
    "set load-error on|off\n"
    "set ink PERCENT\n"
    "set roll MM\n"
    "set speed PAGES_PER_MINUTE\n"
    "set memory BYTES\n"
    "set page-limit PAGES\n"
    "pause\n"
    "resume\n"
    "fault CMD KIND [VALUE]\n"
    "fault next N KIND [VALUE]\n"
    "fault clear\n"
    "clock advance MS\n"
    "help\n";

// Keeps the conversion to micrometres far from overflow: 1,000,000,000 mm is 1,000,000,000,000 um.
constexpr std::uint64_t kMaxRollMm = 1'000'000'000;
// One year: 365 × 24 × 3600 × 1000 = 31,536,000,000 ms.
constexpr std::uint64_t kMaxAdvanceMs = 365ull * 24 * 3600 * 1000;
constexpr auto kU32Max = std::numeric_limits<std::uint32_t>::max();

using Words = std::vector<std::string_view>;

// Spaces and tabs separate words, and runs of them count as one: "set  jam\ton" gives set, jam,
// on.
Words Split(std::string_view line) {
  Words words;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

std::string Error(std::string_view why) { return "error " + std::string(why) + "\n"; }

std::string_view ActivityName(Activity activity) {
  switch (activity) {
    case Activity::kIdle: return "idle";
    case Activity::kPrinting: return "printing";
    case Activity::kCleaning: return "cleaning";
    case Activity::kFeeding: return "feeding";
    case Activity::kChecking: return "checking";
  }
  return "unknown";
}

class Reply {
 public:
  void Add(std::string_view name, std::uint64_t value) { Add(name, std::to_string(value)); }
  void Add(std::string_view name, std::string_view value) { text_.append(name).append(" ").append(value).append("\n"); }
  std::string Ok() { return text_ + "ok\n"; }

 private:
  std::string text_;
};

std::string Status(const ControlTarget& target) {
  // One snapshot, so every printer field comes from the same instant; the output, device counters
  // and fault rules are read separately.
  PrinterSnapshot s = target.printer.Snapshot();
  auto onOff = [](bool on) { return on ? "on" : "off"; };
  Reply reply;
  reply.Add("print_status", s.status.printStatus);
  reply.Add("queue_count", s.status.queueCount);
  reply.Add("paper_status", s.status.paperStatus);
  reply.Add("reserved", s.status.reserved);
  reply.Add("ink_remaining", s.status.inkRemaining);
  reply.Add("magenta_level", s.status.magentaLevel);
  reply.Add("yellow_level", s.status.yellowLevel);
  reply.Add("free_memory", s.status.freeMemory);
  reply.Add("activity", ActivityName(s.activity));
  reply.Add("paused", s.paused ? "yes" : "no");
  reply.Add("cover", s.coverOpen ? "open" : "closed");
  reply.Add("jam", onOff(s.jam));
  reply.Add("ink_refused", onOff(s.inkRefused));
  reply.Add("load_error", onOff(s.loadError));
  reply.Add("cartridge", s.cartridgeOut ? "out" : "in");
  // Rounded down: 1,500 um shows as 1.
  reply.Add("roll_mm", s.rollUm / 1000);
  reply.Add("speed", s.pagesPerMinute);
  reply.Add("memory", s.memoryBytes);
  reply.Add("page_limit", s.pageLimit);
  reply.Add("pages_received", s.pagesReceived);
  reply.Add("pages_printed", s.pagesPrinted);
  reply.Add("pages_written", target.output.PagesWritten());
  reply.Add("write_failures", target.output.WriteFailures());
  reply.Add("documents", s.documents);
  reply.Add("page_waiting", s.pageWaiting);
  reply.Add("last_status_argument", s.lastStatusArgument);
  reply.Add("connections", target.device.connections.load());
  reply.Add("connected", target.device.openHosts.load() > 0 ? "yes" : "no");
  reply.Add("dropped", target.device.dropped.load());
  reply.Add("rejected", target.device.rejected.load());
  auto clockMs = std::chrono::duration_cast<std::chrono::milliseconds>(s.now).count();
  reply.Add("clock_ms", static_cast<std::uint64_t>(clockMs));
  for (const std::string& rule : target.faults.Describe()) reply.Add("fault", rule);
  return reply.Ok();
}

// "on"/"off" (or the given pair of words) to a flag.
std::optional<bool> Switch(std::string_view word, std::string_view on = "on", std::string_view off = "off") {
  if (word == on) return true;
  if (word == off) return false;
  return std::nullopt;
}

std::string Set(const Words& words, const ControlTarget& target) {
  // Exactly three words: set, a name and a value.
  if (words.size() != 3) return Error("set takes a name and a value");
  std::string_view name = words[1];
  std::string_view value = words[2];
  Printer& printer = target.printer;

  if (name == "cover") {
    std::optional<bool> open = Switch(value, "open", "closed");
    if (!open) return Error("cover is open or closed");
    printer.SetCoverOpen(*open);
    return "ok\n";
  }
  // Member-function pointers let the three on/off settings share one parse and one error text.
  struct FlagSetting {
    std::string_view name;
    void (Printer::*set)(bool);
  };
  const FlagSetting flags[] = {{"jam", &Printer::SetJam}, {"ink-refused", &Printer::SetInkRefused}, {"load-error", &Printer::SetLoadError}};
  for (const FlagSetting& flag : flags) {
    if (name != flag.name) continue;
    std::optional<bool> on = Switch(value);
    if (!on) return Error(std::string(name) + " is on or off");
    (printer.*flag.set)(*on);
    return "ok\n";
  }
  if (name == "ink") {
    std::optional<std::uint64_t> percent = NumberParse(value, 100);
    if (!percent) return Error("ink is a percentage from 0 to 100");
    printer.SetInkPercent(static_cast<std::uint32_t>(*percent));
    return "ok\n";
  }
  if (name == "roll") {
    std::optional<std::uint64_t> mm = NumberParse(value, kMaxRollMm);
    if (!mm) return Error("roll is a length in millimetres");
    // Millimetres to micrometres: 25 mm becomes 25,000 um.
    printer.SetRollUm(*mm * 1000);
    return "ok\n";
  }
  if (name == "speed") {
    std::optional<std::uint64_t> speed = NumberParse(value, kU32Max);
    // A number that does not parse and one the printer refuses get the same message.
    if (!speed || !printer.SetPagesPerMinute(static_cast<std::uint32_t>(*speed))) {
      return Error("speed is 1 to 60000 pages per minute");
    }
    return "ok\n";
  }
  if (name == "memory") {
    std::optional<std::uint64_t> bytes = SizeParse(value, kU32Max);
    if (!bytes || !printer.SetMemoryBytes(static_cast<std::uint32_t>(*bytes))) {
      return Error("memory is 128 to 4294967295 bytes");
    }
    return "ok\n";
  }
  if (name == "page-limit") {
    std::optional<std::uint64_t> pages = NumberParse(value, kU32Max);
    if (!pages || !printer.SetPageLimit(static_cast<std::uint32_t>(*pages))) return Error("page-limit is at least 1");
    return "ok\n";
  }
  return Error("nothing called " + std::string(name) + " can be set");
}

// KIND [VALUE] from words[at...].
std::optional<Fault> FaultParse(const Words& words, std::size_t at, std::string* error) {
  // From `at` there must be one word (KIND) or two (KIND VALUE).
  if (at >= words.size() || words.size() > at + 2) {
    *error = "a fault is KIND [VALUE]";
    return std::nullopt;
  }
  std::optional<FaultKind> kind = FaultKindFromText(words[at]);
  if (!kind) {
    *error = "unknown fault " + std::string(words[at]);
    return std::nullopt;
  }
  // The value stays empty when no word follows; what a kind does without one is left to the fault
  // plan.
  Fault fault{*kind, std::nullopt};
  if (at + 1 < words.size()) {
    std::optional<std::uint64_t> value = NumberParse(words[at + 1], kU32Max);
    if (!value) {
      *error = "a fault's value is a number";
      return std::nullopt;
    }
    fault.value = static_cast<std::uint32_t>(*value);
  }
  return fault;
}

std::string FaultRequest(const Words& words, const ControlTarget& target) {
  if (words.size() == 2 && words[1] == "clear") {
    target.faults.Clear();
    return "ok\n";
  }
  std::string error;
  if (words.size() >= 2 && words[1] == "next") {
    // A missing count and one that does not parse get the same error.
    std::optional<std::uint64_t> count = words.size() > 2 ? NumberParse(words[2], kU32Max) : std::nullopt;
    if (!count) return Error("fault next takes a count");
    // Example: "fault next 2 delay 500" takes the count from word 2 and the fault from words 3 and
    // 4.
    std::optional<Fault> fault = FaultParse(words, 3, &error);
    if (!fault || !target.faults.SetForNext(static_cast<std::uint32_t>(*count), *fault, &error)) return Error(error);
    return "ok\n";
  }
  std::optional<std::uint32_t> cmd = words.size() > 1 ? CommandFromText(words[1]) : std::nullopt;
  if (!cmd) return Error("fault takes a command code 0 to 8 or name, next, or clear");
  std::optional<Fault> fault = FaultParse(words, 2, &error);
  if (!fault || !target.faults.SetForCommand(*cmd, *fault, &error)) return Error(error);
  return "ok\n";
}

std::string ClockRequest(const Words& words, const ControlTarget& target) {
  if (words.size() != 3 || words[1] != "advance") return Error("clock advance MS");
  // manualClock is null when the printer runs on real time.
  if (!target.manualClock) return Error("the printer runs on real time");
  std::optional<std::uint64_t> ms = NumberParse(words[2], kMaxAdvanceMs);
  if (!ms) return Error("clock advance takes milliseconds");
  // Advance calls every listener; a 0 ms step returns ok but moves nothing, because Advance
  // ignores steps that are not positive.
  target.manualClock->Advance(std::chrono::milliseconds(*ms));
  return "ok\n";
}

}  // namespace

std::string ControlExecute(std::string_view line, const ControlTarget& target) {
  Words words = Split(line);
  // An empty or all-blank line gives an empty reply, not an error.
  if (words.empty()) return {};
  std::string_view verb = words[0];
  // Extra words after status, pause, resume or help fall through to the unknown-request error.
  if (verb == "status" && words.size() == 1) return Status(target);
  if (verb == "set") return Set(words, target);
  if ((verb == "pause" || verb == "resume") && words.size() == 1) {
    target.printer.SetPaused(verb == "pause");
    return "ok\n";
  }
  if (verb == "fault") return FaultRequest(words, target);
  if (verb == "clock") return ClockRequest(words, target);
  if (verb == "help" && words.size() == 1) return std::string(kHelp) + "ok\n";
  // Echoes the whole line as it arrived, blanks included.
  return Error("unknown request: " + std::string(line) + " (try help)");
}

}  // namespace kelo::sim
