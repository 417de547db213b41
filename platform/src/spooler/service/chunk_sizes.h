// The sizes in which the service hands a job's data to the port: varying from one byte to
// 64 KiB, a small one now and then, so that a monitor meets page headers and pages split
// anywhere, as it would behind the real spooler. The same job gets the same sizes each run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelo::platform {

inline constexpr size_t kMaxChunkSize = 64 * 1024;

class ChunkSizes {
 public:
  explicit ChunkSizes(uint32_t seed) : state_(seed * 2654435761u | 1u) {}

  // The next size, 1 to kMaxChunkSize.
  size_t Next();

 private:
  uint32_t state_;
  unsigned count_ = 0;
};

}  // namespace kelo::platform
