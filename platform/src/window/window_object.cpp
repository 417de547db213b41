/*
 * Keeps the process's windows in the kernel handle table, along with the parent and child tree
 * over them. It answers tree and geometry questions from each window's stored rectangle and
 * styles. Insertion and removal add or drop a handle in its parent's children or in a process-wide
 * top-level list, always under the window lock. The queries take the same lock and walk upward
 * through parent handles, resolving each one with WindowFind. Screen positions are sums, level by
 * level, of each rectangle's offset and its frame insets. The extra-byte accessors read and write
 * a window's class bytes with bounds checks.
 */
#include "window/window_object.h"

#include <algorithm>
#include <cstring>

#include "kernel/handle_table.h"

namespace kelo::platform::window {
namespace {

// Handles of parentless windows in insertion order; changed and copied only under the window lock.
std::vector<HWND>& TopLevelList() {
  static auto* list = new std::vector<HWND>;  // outlives threads still running at exit
  return *list;
}

}  // namespace

// Recursive because locked functions call others that lock again, as WindowScreenRect does through
// WindowClientOrigin. It is never destroyed, like the top-level list.
std::recursive_mutex& WindowLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

// A null handle gives null at once, and a handle naming another kind of kernel object gives null
// because the cast fails.
std::shared_ptr<Window> WindowFind(HWND handle) {
  if (!handle) return nullptr;
  return std::dynamic_pointer_cast<Window>(HandleTableGet(reinterpret_cast<HANDLE>(handle)));
}

std::shared_ptr<Window> WindowGet(HWND handle) {
  auto window = WindowFind(handle);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// The raw pointer is taken before the shared pointer moves into the table, since the handle is
// only known after insertion and must be written back into the window. If the parent handle no
// longer resolves, the window joins neither list.
HWND WindowInsert(std::shared_ptr<Window> window) {
  std::lock_guard guard(WindowLock());
  auto* raw = window.get();
  HWND handle = reinterpret_cast<HWND>(HandleTableInsert(std::move(window)));
  raw->handle = handle;
  if (raw->parent) {
    if (auto parent = WindowFind(raw->parent)) parent->children.push_back(handle);
  } else {
    TopLevelList().push_back(handle);
  }
  return handle;
}

// Unknown handles are ignored. The handle leaves its parent's children, or the top-level list,
// before its table entry goes.
void WindowRemove(HWND handle) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(handle);
  if (!window) return;
  if (window->parent) {
    if (auto parent = WindowFind(window->parent)) std::erase(parent->children, handle);
  } else {
    std::erase(TopLevelList(), handle);
  }
  HandleTableRemove(reinterpret_cast<HANDLE>(handle));
}

std::vector<HWND> WindowTopLevels() {
  std::lock_guard guard(WindowLock());
  return TopLevelList();
}

std::vector<HWND> WindowChildren(HWND handle) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(handle);
  return window ? window->children : std::vector<HWND>{};
}

// Climbs parent handles until a window has none or its parent no longer resolves, and returns the
// last window reached; an unknown handle gives null.
HWND WindowRoot(HWND handle) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(handle);
  while (window && window->parent) {
    auto parent = WindowFind(window->parent);
    if (!parent) break;
    window = parent;
  }
  return window ? window->handle : nullptr;
}

// A window counts as its own descendant, since the walk starts at the handle itself. The walk ends
// at a null parent, for which WindowFind returns null.
bool WindowIsDescendant(HWND ancestor, HWND handle) {
  std::lock_guard guard(WindowLock());
  for (auto window = WindowFind(handle); window; window = WindowFind(window->parent)) {
    if (window->handle == ancestor) return true;
  }
  return false;
}

FrameInsets WindowFrameInsets(DWORD style, DWORD exStyle) {
  // Classic metrics: a 3-pixel dialog or sizing frame, a 1-pixel border, an 18-pixel caption
  // with its 1-pixel line, and a 2-pixel sunken client edge.
  int edge = 0;
  if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    edge = 3;
  } else if (style & WS_BORDER) {
    edge = 1;
  }
  if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
  // WS_CAPTION is WS_BORDER plus WS_DLGFRAME, so a caption always comes with the 3-pixel edge.
  // WS_CAPTION alone gives {3, 22, 3, 3}, and adding WS_EX_CLIENTEDGE gives {5, 24, 5, 5}.
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
  return {edge, edge + caption, edge, edge};
}

// Adds, for the window and each ancestor, its rectangle's top-left and its frame insets. For a
// borderless child at (10, 10) in a WS_CAPTION top-level window at (100, 50), this gives (10 + 100
// + 3, 10 + 50 + 22) = (113, 82).
POINT WindowClientOrigin(HWND handle) {
  std::lock_guard guard(WindowLock());
  POINT origin{0, 0};
  for (auto window = WindowFind(handle); window; window = WindowFind(window->parent)) {
    const auto insets = WindowFrameInsets(window->style, window->exStyle);
    origin.x += window->rect.left + insets.left;
    origin.y += window->rect.top + insets.top;
  }
  return origin;
}

// The stored rectangle is in the parent's client coordinates, so it is shifted by the parent's
// client origin. An unknown handle gives an empty rectangle.
RECT WindowScreenRect(HWND handle) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(handle);
  if (!window) return {};
  POINT origin = window->parent ? WindowClientOrigin(window->parent) : POINT{0, 0};
  return {origin.x + window->rect.left, origin.y + window->rect.top, origin.x + window->rect.right, origin.y + window->rect.bottom};
}

// False as soon as the window or any ancestor lacks WS_VISIBLE; the last lookup also makes an
// unknown handle false.
bool WindowIsShown(HWND handle) {
  std::lock_guard guard(WindowLock());
  for (auto window = WindowFind(handle); window; window = WindowFind(window->parent)) {
    if (!(window->style & WS_VISIBLE)) return false;
  }
  return WindowFind(handle) != nullptr;
}

// The value must lie wholly inside the bytes. With 16 extra bytes and an 8-byte LONG_PTR, offset 8
// is read but offset 9 gives 0.
LONG_PTR WindowExtraGet(const Window& window, int offset) {
  if (offset < 0 || static_cast<size_t>(offset) + sizeof(LONG_PTR) > window.extraBytes.size()) return 0;
  LONG_PTR value;
  std::memcpy(&value, window.extraBytes.data() + offset, sizeof value);
  return value;
}

// Same bounds as WindowExtraGet, and a failure writes nothing. The old value is copied out before
// the new one is stored.
bool WindowExtraSet(Window& window, int offset, LONG_PTR value, LONG_PTR* previous) {
  if (offset < 0 || static_cast<size_t>(offset) + sizeof(LONG_PTR) > window.extraBytes.size()) return false;
  std::memcpy(previous, window.extraBytes.data() + offset, sizeof value);
  std::memcpy(window.extraBytes.data() + offset, &value, sizeof value);
  return true;
}

}  // namespace kelo::platform::window
