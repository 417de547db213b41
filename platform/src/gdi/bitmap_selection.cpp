/*
 * Keeps the bitmaps that are selected into memory contexts in one process-wide set, made on first
 * use and guarded by a mutex. Take adds a handle, Release removes it and Held tests it, each under
 * the lock.
 */
#include "gdi/bitmap_selection.h"

#include <mutex>
#include <set>

namespace kelo::platform {
namespace {

struct Selection {
  std::mutex lock;
  std::set<HBITMAP> selected;
};

Selection& TheSelection() {
  static Selection selection;
  return selection;
}

}  // namespace

bool BitmapSelectionTake(HBITMAP bitmap) {
  Selection& selection = TheSelection();
  std::lock_guard guard(selection.lock);
  // insert's second is false when the handle is already in the set, so a bitmap already taken is
  // refused.
  return selection.selected.insert(bitmap).second;
}

void BitmapSelectionRelease(HBITMAP bitmap) {
  Selection& selection = TheSelection();
  std::lock_guard guard(selection.lock);
  // Erasing a handle that is not in the set leaves the set unchanged.
  selection.selected.erase(bitmap);
}

bool BitmapSelectionHeld(HBITMAP bitmap) {
  Selection& selection = TheSelection();
  std::lock_guard guard(selection.lock);
  return selection.selected.count(bitmap) != 0;
}

}  // namespace kelo::platform
