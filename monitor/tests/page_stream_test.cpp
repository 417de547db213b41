// Cutting the job stream into pages whatever the spooler's chunks: headers and pages split
// anywhere, several pages in one chunk, blocks without the magic values, and page lengths
// at and beyond what the printer can take.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "job/page_record.h"
#include "page_queue.h"
#include "page_stream.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes PageRecord(LONG width, LONG height, BYTE seed) {
  PageHeader header;
  EXPECT_TRUE(PageHeaderInit(&header, width, height));
  Bytes record(PAGE_HEADER_SIZE + header.DataLength);
  PageHeaderEncode(&header, record.data());
  for (size_t i = PAGE_HEADER_SIZE; i < record.size(); ++i) record[i] = static_cast<BYTE>(i * 13 + seed);
  return record;
}

// A header whose data length says `dataLength`, whatever the picture.
Bytes HeaderClaiming(DWORD dataLength) {
  PageHeader header;
  EXPECT_TRUE(PageHeaderInit(&header, 4, 4));
  header.DataLength = dataLength;
  Bytes bytes(PAGE_HEADER_SIZE);
  PageHeaderEncode(&header, bytes.data());
  return bytes;
}

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

class PageStream : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = static_cast<PortContext*>(calloc(1, sizeof(PortContext)));
    ASSERT_TRUE(port_);
    InitializeCriticalSection(&port_->queueLock);
    port_->pageSemaphore = CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr);
    ASSERT_TRUE(port_->pageSemaphore);
  }
  void TearDown() override {
    PageStreamDiscard(port_);
    PageQueueDiscard(port_);
    CloseHandle(port_->pageSemaphore);
    DeleteCriticalSection(&port_->queueLock);
    free(port_);
  }

  void Consume(const Bytes& stream, size_t chunk = SIZE_MAX) {
    for (size_t offset = 0; offset < stream.size();) {
      const size_t size = std::min(chunk, stream.size() - offset);
      PageStreamConsume(port_, stream.data() + offset, static_cast<DWORD>(size));
      offset += size;
    }
  }
  // The queued pages, oldest first, as the bytes the sender would send; empties the queue.
  std::vector<Bytes> Pages() {
    std::vector<Bytes> pages;
    while (PageNode* page = PageQueuePop(port_)) {
      EXPECT_EQ(page->port, port_);
      const BYTE* bytes = PageNodeBytes(page);
      pages.emplace_back(bytes, bytes + PAGE_HEADER_SIZE + page->dataLength);
      PageNodeFree(page);
    }
    return pages;
  }
  // Takes every count of the page semaphore and says how many there were.
  int Wakeups() {
    int count = 0;
    while (WaitForSingleObject(port_->pageSemaphore, 0) == WAIT_OBJECT_0) ++count;
    return count;
  }

  PortContext* port_ = nullptr;
};

TEST_F(PageStream, AnyChunkingGivesTheSamePagesAsOneCall) {
  const std::vector<Bytes> records = {PageRecord(4, 4, 1), PageRecord(40, 30, 2), PageRecord(4, 1, 3), PageRecord(12, 8, 4)};
  const Bytes stream = Join(records);
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{127}, size_t{128}, size_t{129}, size_t{1000}, stream.size()}) {
    SCOPED_TRACE(chunk);
    Consume(stream, chunk);
    EXPECT_EQ(Wakeups(), 4);
    EXPECT_EQ(Pages(), records);
    EXPECT_EQ(port_->headerFill, 0u);
    EXPECT_FALSE(port_->currentPage);
  }
}

TEST_F(PageStream, TwoPagesAndTenBytesOfAThirdQueueTwoAndKeepTheTenBytes) {
  const Bytes first = PageRecord(4, 4, 1), second = PageRecord(8, 4, 2), third = PageRecord(4, 8, 3);
  Consume(Join({first, second, Bytes(third.begin(), third.begin() + 10)}));
  EXPECT_EQ(Wakeups(), 2);
  EXPECT_EQ(Pages(), (std::vector<Bytes>{first, second}));
  EXPECT_EQ(port_->headerFill, 10u);
  EXPECT_FALSE(port_->currentPage);

  Consume(Bytes(third.begin() + 10, third.end()));
  EXPECT_EQ(Wakeups(), 1);
  EXPECT_EQ(Pages(), std::vector<Bytes>{third});
}

TEST_F(PageStream, BlocksWithoutBothMagicValuesAreDroppedAndTheNextHeaderIsRead) {
  const Bytes page = PageRecord(4, 4, 1);
  Bytes noMagic(PAGE_HEADER_SIZE, 0x5A);
  Bytes firstOnly = page;  // the second magic value wrong
  firstOnly[4] ^= 0x01;
  Bytes secondOnly = page;  // the first magic value wrong
  secondOnly[3] ^= 0x80;
  Consume(Join({noMagic, page, Bytes(firstOnly.begin(), firstOnly.begin() + PAGE_HEADER_SIZE), page,
                Bytes(secondOnly.begin(), secondOnly.begin() + PAGE_HEADER_SIZE), page}),
          50);
  EXPECT_EQ(Pages(), (std::vector<Bytes>{page, page, page}));
}

TEST_F(PageStream, APageWithoutDataIsQueuedAtItsHeader) {
  const Bytes empty = HeaderClaiming(0);
  Consume(empty);
  EXPECT_EQ(Wakeups(), 1);
  EXPECT_EQ(Pages(), std::vector<Bytes>{empty});
}

TEST_F(PageStream, TheLongestPageOfThePrinterIsTaken) {
  // 1252 x 3000 pixels, 3 bytes each, rounded up to a multiple of 128.
  Bytes page = HeaderClaiming(11268096);
  page.resize(PAGE_HEADER_SIZE + 11268096, 0xC3);
  page.back() = 0x3C;
  Consume(page, 1 << 20);
  EXPECT_EQ(port_->pageError, 0u);
  EXPECT_EQ(Wakeups(), 1);
  EXPECT_TRUE(Pages() == std::vector<Bytes>{page}) << "an 11 MB page is not printed";
}

TEST_F(PageStream, ALongerPageStopsTheStreamAfterThePagesBeforeIt) {
  for (DWORD claimed : {11268096u + 1u, 11268096u + 128u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(claimed);
    port_->pageError = 0;
    const Bytes before = PageRecord(4, 4, 1), after = PageRecord(4, 4, 2);
    Consume(Join({before, HeaderClaiming(claimed), after, after}), 64);
    EXPECT_EQ(port_->pageError, 1u);
    // One wake-up for the page before, one more for the sender to find the queue empty.
    EXPECT_EQ(Wakeups(), 2);
    EXPECT_EQ(Pages(), std::vector<Bytes>{before});
    EXPECT_FALSE(port_->currentPage);
    // Nothing after it is framed any more.
    Consume(after);
    EXPECT_EQ(Wakeups(), 0);
  }
}

TEST_F(PageStream, ThePageBeingCollectedIsDiscardedAtTheEnd) {
  const Bytes page = PageRecord(16, 16, 1);
  Consume(Bytes(page.begin(), page.end() - 1));
  ASSERT_TRUE(port_->currentPage);
  PageStreamDiscard(port_);
  EXPECT_FALSE(port_->currentPage);
  EXPECT_EQ(port_->headerFill, 0u);
  EXPECT_EQ(Wakeups(), 0);
  Consume(page);
  EXPECT_EQ(Pages(), std::vector<Bytes>{page});
}

}  // namespace
