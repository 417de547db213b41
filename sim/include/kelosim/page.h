// A page as the printer holds it from its last byte received to its output, and the
// receiver of printed pages.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kelosim/page_header.h"

namespace kelo::sim {

struct Page {
  PacketBytes headerBytes;         // the 128 bytes as received
  PageHeader header;               // decoded and checked
  std::vector<std::uint8_t> data;  // the data length bytes as received
  std::uint64_t inkUnits = 0;      // ink of one copy (supplies.h)
};
using PagePtr = std::shared_ptr<const Page>;

// Where printed pages go, in print order; `number` counts printed pages from 1.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // Called with the printer's lock held: must not block or call back into the printer.
  virtual void PagePrinted(PagePtr page, std::uint32_t number) = 0;
};

}  // namespace kelo::sim
