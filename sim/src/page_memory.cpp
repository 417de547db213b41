/*
 * Admits queued pages against memory and count limits. A reservation holds a page's bytes before
 * the page arrives, Commit turns it into a queued page, and PopFront releases the bytes.
 */
#include "kelosim/page_memory.h"

namespace kelo::sim {

Admission PageMemory::Reserve(std::uint32_t dataLength, std::uint64_t memoryBytes, std::uint32_t pageLimit) {
  if (dataLength > memoryBytes) return Admission::kTooLarge;
  // The count includes uncommitted reservations, so pages still arriving count against pageLimit.
  if (pages_.size() + reservations_ >= pageLimit || bytesHeld_ + dataLength > memoryBytes) return Admission::kWait;
  bytesHeld_ += dataLength;
  ++reservations_;
  return Admission::kAccepted;
}

void PageMemory::Cancel(std::uint32_t dataLength) {
  bytesHeld_ -= dataLength;
  --reservations_;
}

void PageMemory::Commit(PagePtr page) {
  --reservations_;
  pages_.push_back(std::move(page));
}

PagePtr PageMemory::PopFront() {
  PagePtr page = std::move(pages_.front());
  pages_.pop_front();
  // The queue must be non-empty, and the data size released should equal the length reserved.
  bytesHeld_ -= page->data.size();
  return page;
}

}  // namespace kelo::sim
