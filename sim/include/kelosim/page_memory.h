// The printer's page memory: pages received and not yet printed, oldest first, and room
// promised to pages still arriving. Not locked; the printer model holds it under its lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "kelosim/page.h"

namespace kelo::sim {

enum class Admission {
  kAccepted,  // room is reserved for the page
  kWait,      // no room now; printing will make some
  kTooLarge,  // larger than the whole memory
};

class PageMemory {
 public:
  // Reserves room for a page of `dataLength` bytes when the pages held and reserved leave
  // that much of `memoryBytes` and fewer than `pageLimit` pages.
  Admission Reserve(std::uint32_t dataLength, std::uint64_t memoryBytes, std::uint32_t pageLimit);
  // Gives back a reservation whose page never arrived.
  void Cancel(std::uint32_t dataLength);
  // Turns the reservation for the page's data length into the page, at the back of the queue.
  void Commit(PagePtr page);

  bool Empty() const { return pages_.empty(); }
  std::size_t Count() const { return pages_.size(); }
  // Bytes of the pages held and of the reservations.
  std::uint64_t BytesHeld() const { return bytesHeld_; }
  const Page& Front() const { return *pages_.front(); }
  // Takes the oldest page out and frees its memory.
  PagePtr PopFront();

 private:
  std::deque<PagePtr> pages_;
  std::uint64_t bytesHeld_ = 0;
  std::uint32_t reservations_ = 0;
};

}  // namespace kelo::sim
