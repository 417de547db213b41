/*
 * Writes printed pages to a folder on a background thread. PagePrinted queues each page under the
 * lock. Run takes the pages one at a time, writes a .bin of header and data bytes plus a .png of
 * the picture, and counts successes and failures. Numbering continues past the highest page file
 * found at Start, which must run before PagePrinted. Stop lets the writer drain the queue before
 * it exits.
 */
#include "kelosim/page_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "png_file.h"

namespace kelo::sim {
namespace {

std::string TemporaryPath(const std::string& folder, const std::string& name) { return folder + "/." + name + ".part"; }

bool RenameIntoPlace(const std::string& from, const std::string& to, std::string* error) {
  // On failure the temporary file is removed so no .part file is left behind.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = "rename " + to + ": " + std::strerror(errno);
  std::remove(from.c_str());
  return false;
}

bool BinWrite(const std::string& path, const Page& page, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(page.headerBytes.data(), 1, page.headerBytes.size(), file) == page.headerBytes.size() &&
            std::fwrite(page.data.data(), 1, page.data.size(), file) == page.data.size();
  // The file is closed even after a failed write, and a failed close also counts as a failure.
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    *error = path + ": write failed";
    std::remove(path.c_str());
  }
  return ok;
}

}  // namespace

std::string PageFileStem(std::uint32_t number) {
  char stem[32];
  // Pads to at least four digits: 7 gives page-0007 and 12345 gives page-12345.
  std::snprintf(stem, sizeof stem, "page-%04u", number);
  return stem;
}

std::uint32_t PageFilesLastNumber(const std::string& folder) {
  std::uint32_t last = 0;
  std::error_code failure;
  // A directory error ends the scan, keeping what was found so far.
  for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end; entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with("page-") || !(name.ends_with(".bin") || name.ends_with(".png"))) continue;
    // Strips the five-character "page-" prefix and the four-character extension: "page-0042.png"
    // yields "0042".
    const std::string digits = name.substr(5, name.size() - 9);
    // Nine digits at most keeps the stoul result within 32 bits.
    if (digits.size() < 4 || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    last = std::max(last, static_cast<std::uint32_t>(std::stoul(digits)));
  }
  return last;
}

bool PageFilesWrite(const std::string& folder, const Page& page, std::uint32_t number, std::string* error) {
  std::string stem = PageFileStem(number);
  std::string binPart = TemporaryPath(folder, stem + ".bin");
  // The .bin is in place before the PNG is tried, so a PNG failure still leaves the .bin file.
  if (!BinWrite(binPart, page, error) || !RenameIntoPlace(binPart, folder + "/" + stem + ".bin", error)) return false;
  // The header was checked when the page arrived: the data holds the whole picture.
  std::string pngPart = TemporaryPath(folder, stem + ".png");
  auto width = static_cast<std::uint32_t>(page.header.width);
  auto height = static_cast<std::uint32_t>(page.header.height);
  if (!PngWriteRgb(pngPart, width, height, page.data.data(), error)) {
    std::remove(pngPart.c_str());
    return false;
  }
  return RenameIntoPlace(pngPart, folder + "/" + stem + ".png", error);
}

PageOutput::PageOutput(std::string folder, Logger& log) : folder_(std::move(folder)), log_(log) {}

PageOutput::~PageOutput() { Stop(); }

bool PageOutput::Start(std::string* error) {
  std::error_code failure;
  std::filesystem::create_directories(folder_, failure);
  if (failure || !std::filesystem::is_directory(folder_)) {
    *error = "output folder " + folder_ + ": " + (failure ? failure.message() : "not a folder");
    return false;
  }
  // Later page numbers are offset by this, so a rerun does not overwrite earlier files.
  earlierPages_ = PageFilesLastNumber(folder_);
  writer_ = std::thread([this] { Run(); });
  return true;
}

void PageOutput::Stop() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The joinable check lets the destructor call this when no writer was started.
  if (writer_.joinable()) writer_.join();
}

void PageOutput::PagePrinted(PagePtr page, std::uint32_t number) {
  {
    std::lock_guard guard(lock_);
    pending_.emplace_back(std::move(page), earlierPages_ + number);
  }
  changed_.notify_all();
}

bool PageOutput::WaitIdle(std::chrono::milliseconds bound) {
  std::unique_lock guard(lock_);
  // True once the queue is empty and no write is in progress; false if bound runs out first.
  return changed_.wait_for(guard, bound, [this] { return pending_.empty() && !writing_; });
}

std::uint32_t PageOutput::PagesWritten() {
  std::lock_guard guard(lock_);
  return written_;
}

std::uint32_t PageOutput::WriteFailures() {
  std::lock_guard guard(lock_);
  return failures_;
}

void PageOutput::Run() {
  std::unique_lock guard(lock_);
  for (;;) {
    // Returns only when stopping with nothing pending, so queued pages are written before the
    // thread exits.
    changed_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) return;
    auto [page, number] = std::move(pending_.front());
    pending_.pop_front();
    writing_ = true;
    // The lock is dropped during file writes, so PagePrinted and the counters stay usable
    // meanwhile.
    guard.unlock();
    std::string error;
    bool ok = PageFilesWrite(folder_, *page, number, &error);
    if (ok) {
      log_.Write("page %u written: %dx%d, %zu data bytes", number, page->header.width, page->header.height, page->data.size());
    } else {
      log_.Write("page %u not written: %s", number, error.c_str());
    }
    // Frees the page before retaking the lock.
    page.reset();
    guard.lock();
    writing_ = false;
    if (ok) {
      ++written_;
    } else {
      ++failures_;
    }
    changed_.notify_all();
  }
}

}  // namespace kelo::sim
