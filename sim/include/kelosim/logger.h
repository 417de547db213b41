// The virtual printer's log: one line per event worth knowing about (connections, refused
// packets, injected faults, written pages), to stderr or to a sink of the caller's.
#pragma once

#include <functional>
#include <mutex>
#include <string_view>

namespace kelo::sim {

class Logger {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // Without a sink, lines go to stderr with the local time in front.
  explicit Logger(Sink sink = {});
  // Formats one line (printf style, no line end needed) and hands it to the sink.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  std::mutex lock_;
  Sink sink_;
};

}  // namespace kelo::sim
