/*
 * Keeps an ordered list of text items, adding them at the end or in case-insensitive order,
 * inserting at an index, removing, and searching by prefix or exact text with wrap-around.
 */
#include "window/item_list.h"

#include "text/utf.h"

namespace kelo::platform::window {
namespace {

bool LessIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = Utf16FoldCase(a[i]);
    const char16_t y = Utf16FoldCase(b[i]);
    if (x != y) return x < y;
  }
  // With equal units the shorter text comes first.
  return a.size() < b.size();
}

}  // namespace

int ItemList::Add(std::u16string text, bool sorted) {
  size_t at = items_.size();
  if (sorted) {
    at = 0;
    while (at < items_.size() && !LessIgnoringCase(text, items_[at].text)) ++at;
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), ListItem{std::move(text), 0});
  return static_cast<int>(at);
}

int ItemList::Insert(int index, std::u16string text) {
  // A negative index appends; an index beyond Count() is refused with -1.
  if (index < 0) index = Count();
  if (index > Count()) return -1;
  items_.insert(items_.begin() + index, ListItem{std::move(text), 0});
  return index;
}

bool ItemList::Remove(int index) {
  if (!Valid(index)) return false;
  items_.erase(items_.begin() + index);
  return true;
}

int ItemList::Find(int after, std::u16string_view text, bool exact) const {
  const int count = Count();
  if (count == 0) return -1;
  const int start = Valid(after) ? after + 1 : 0;
  for (int step = 0; step < count; ++step) {
    // The search wraps: with four items and after 2 it tries 3, 0, 1, 2; an invalid after starts
    // at 0.
    const int index = (start + step) % count;
    const std::u16string& candidate = items_[static_cast<size_t>(index)].text;
    // Without exact, text only needs to be a prefix.
    if (exact ? candidate.size() != text.size() : candidate.size() < text.size()) continue;
    if (Utf16EqualsIgnoringCase(std::u16string_view(candidate).substr(0, text.size()), text)) return index;
  }
  return -1;
}

}  // namespace kelo::platform::window
