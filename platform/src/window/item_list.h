// The strings of a combo box or list box with their item data, kept sorted for a sorting box.
#pragma once

#include <string>
#include <vector>

#include "win32/window.h"

namespace kelo::platform::window {

struct ListItem {
  std::u16string text;
  LPARAM data = 0;
};

class ItemList {
 public:
  // Adds at the end, or in sorted place (without regard to case); returns the index.
  int Add(std::u16string text, bool sorted);
  // Inserts before index (-1: at the end); -1 when index is out of range.
  int Insert(int index, std::u16string text);
  bool Remove(int index);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ListItem& At(int index) { return items_[static_cast<size_t>(index)]; }
  const ListItem& At(int index) const { return items_[static_cast<size_t>(index)]; }
  // The first item after `after` (wrapping) whose text starts with, or equals, `text`,
  // without regard to case; -1 when none.
  int Find(int after, std::u16string_view text, bool exact) const;

 private:
  std::vector<ListItem> items_;
};

}  // namespace kelo::platform::window
