// Page records of the job stream as the end-to-end tests spool them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "job/page_record.h"
#include "win32.h"

namespace kelo::monitor::testing {

// A page record of a width x height picture whose data differ from page to page (`seed`).
inline std::vector<BYTE> PageRecord(LONG width, LONG height, BYTE seed) {
  PageHeader header;
  EXPECT_TRUE(PageHeaderInit(&header, width, height));
  std::vector<BYTE> record(PAGE_HEADER_SIZE + header.DataLength);
  PageHeaderEncode(&header, record.data());
  for (size_t i = PAGE_HEADER_SIZE; i < record.size(); ++i) record[i] = static_cast<BYTE>((i >> 3) * 31 + seed);
  return record;
}

}  // namespace kelo::monitor::testing
