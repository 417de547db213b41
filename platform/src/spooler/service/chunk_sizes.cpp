#include "spooler/service/chunk_sizes.h"

namespace kelo::platform {

size_t ChunkSizes::Next() {
  // xorshift32: cheap, and the same sequence for the same job.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  constexpr size_t kSmallChunk = 200;  // shorter than a page header
  const bool small = ++count_ % 4 == 0;
  return 1 + state_ % (small ? kSmallChunk : kMaxChunkSize);
}

}  // namespace kelo::platform
