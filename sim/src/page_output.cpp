#include "kelosim/page_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kelosim/png_file.h"

namespace kelo::sim {
namespace {

std::string TemporaryPath(const std::string& folder, const std::string& name) { return folder + "/." + name + ".part"; }

bool RenameIntoPlace(const std::string& from, const std::string& to, std::string* error) {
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
  std::snprintf(stem, sizeof stem, "page-%04u", number);
  return stem;
}

bool PageFilesWrite(const std::string& folder, const Page& page, std::uint32_t number, std::string* error) {
  std::string stem = PageFileStem(number);
  std::string binPart = TemporaryPath(folder, stem + ".bin");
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
  writer_ = std::thread([this] { Run(); });
  return true;
}

void PageOutput::Stop() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void PageOutput::PagePrinted(PagePtr page, std::uint32_t number) {
  {
    std::lock_guard guard(lock_);
    pending_.emplace_back(std::move(page), number);
  }
  changed_.notify_all();
}

bool PageOutput::WaitIdle(std::chrono::milliseconds bound) {
  std::unique_lock guard(lock_);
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
    changed_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) return;
    auto [page, number] = std::move(pending_.front());
    pending_.pop_front();
    writing_ = true;
    guard.unlock();
    std::string error;
    bool ok = PageFilesWrite(folder_, *page, number, &error);
    if (ok) {
      log_.Write("page %u written: %dx%d, %zu data bytes", number, page->header.width, page->header.height,
                 page->data.size());
    } else {
      log_.Write("page %u not written: %s", number, error.c_str());
    }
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
