// Fuzz target: the job stream cut into pages over arbitrary bytes in arbitrary chunks. The
// first byte of the input picks the chunk sizes, the rest is the stream. The pages queued, the
// wake-ups given to the sender, the page error and what is left half collected must be what
// a plain reading of the stream gives, and nothing may be read or written outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "job/page_record.h"
#include "page_queue.h"
#include "page_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Require(bool condition) {
  if (!condition) std::abort();
}

uint32_t U32At(const uint8_t* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24; }

// What the stream holds, read in one pass from the start.
struct Reading {
  std::vector<Bytes> pages;
  bool pageError = false;
  bool inPage = false;  // the stream ends inside a page's data
  size_t fill = 0;      // bytes of the header or data collected at the end
};

Reading StreamRead(const uint8_t* data, size_t size) {
  Reading reading;
  size_t at = 0;
  while (at < size) {
    if (size - at < PAGE_HEADER_SIZE) {
      reading.fill = size - at;
      break;
    }
    const uint8_t* header = data + at;
    at += PAGE_HEADER_SIZE;
    if (U32At(header) != 0xA5A5A5A5u || U32At(header + 4) != 0x5A5A5A5Au) continue;
    const uint32_t length = U32At(header + 28);
    if (length > 11268096u) {
      reading.pageError = true;
      break;
    }
    if (size - at < length) {
      reading.inPage = true;
      reading.fill = size - at;
      break;
    }
    Bytes page(header, data + at + length);
    reading.pages.push_back(page);
    at += length;
  }
  return reading;
}

PortContext* Port() {
  static PortContext* port = [] {
    auto* created = static_cast<PortContext*>(calloc(1, sizeof(PortContext)));
    InitializeCriticalSection(&created->queueLock);
    created->pageSemaphore = CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr);
    Require(created->pageSemaphore != nullptr);
    return created;
  }();
  return port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned pattern = data[0];
  const uint8_t* stream = data + 1;
  const size_t streamSize = size - 1;

  PortContext* port = Port();
  // Chunk sizes from 1 byte to a little over two headers, varying with the pattern.
  size_t at = 0;
  for (unsigned i = 0; at < streamSize; ++i) {
    const size_t chunk = 1 + (pattern * 31 + i * 17) % 300;
    const size_t take = chunk < streamSize - at ? chunk : streamSize - at;
    PageStreamConsume(port, stream + at, static_cast<DWORD>(take));
    at += take;
  }

  const Reading expected = StreamRead(stream, streamSize);
  int wakeups = 0;
  while (WaitForSingleObject(port->pageSemaphore, 0) == WAIT_OBJECT_0) ++wakeups;
  Require(wakeups == static_cast<int>(expected.pages.size()) + (expected.pageError ? 1 : 0));
  for (const Bytes& page : expected.pages) {
    PageNode* queued = PageQueuePop(port);
    Require(queued != nullptr && PAGE_HEADER_SIZE + queued->dataLength == page.size());
    Require(memcmp(PageNodeBytes(queued), page.data(), page.size()) == 0);
    PageNodeFree(queued);
  }
  Require(PageQueuePop(port) == nullptr);
  Require((port->pageError != 0) == expected.pageError);
  if (!expected.pageError) {
    Require((port->currentPage != nullptr) == expected.inPage);
    Require(port->headerFill == expected.fill);
  }

  PageStreamDiscard(port);
  port->pageError = 0;
  return 0;
}
