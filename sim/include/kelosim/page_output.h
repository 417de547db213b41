// The printer's output tray: every printed page is kept in the output folder as
// page-NNNN.bin (the 128 header bytes and the data bytes exactly as received) and
// page-NNNN.png (the header's width x height picture, RGB, top row first), numbered in print
// order after the highest number already in the folder (from 0001 in an empty one), so that
// a printer started again on the same folder never overwrites what it printed before. Each file is written under a hidden temporary name
// and renamed into place, the .bin before the .png, so a reader that sees a .png finds both files whole.
//
// The files are written on a thread of their own, so that a large picture never holds up the
// printer's answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "kelosim/logger.h"
#include "kelosim/page.h"

namespace kelo::sim {

// "page-0001" for page 1.
std::string PageFileStem(std::uint32_t number);
// The highest page number of the page files in `folder` (page-NNNN.bin or .png); 0 for none.
std::uint32_t PageFilesLastNumber(const std::string& folder);
// Writes both files of one page into `folder`. False with `error` on failure.
bool PageFilesWrite(const std::string& folder, const Page& page, std::uint32_t number, std::string* error);

class PageOutput final : public PageSink {
 public:
  PageOutput(std::string folder, Logger& log);
  ~PageOutput() override;

  // Creates the folder when missing, finds the last page number in it and starts the
  // writer. False with `error` on failure.
  bool Start(std::string* error);
  // Writes what is still queued, then ends the writer.
  void Stop();

  // Page `number` of this run is kept under the number after the folder's earlier pages.
  void PagePrinted(PagePtr page, std::uint32_t number) override;
  // Waits up to `bound` until every page printed so far is written; false if it is not.
  bool WaitIdle(std::chrono::milliseconds bound);
  std::uint32_t PagesWritten();
  std::uint32_t WriteFailures();

 private:
  void Run();

  const std::string folder_;
  Logger& log_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::pair<PagePtr, std::uint32_t>> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::uint32_t earlierPages_ = 0;  // the last number in the folder at the start
  std::uint32_t written_ = 0;
  std::uint32_t failures_ = 0;
  std::thread writer_;
};

}  // namespace kelo::sim
