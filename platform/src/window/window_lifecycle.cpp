/*
 * Builds windows from a class and a set of arguments, runs their creation messages, and tears them
 * down. Creation fills in the Window object and inserts it before WM_NCCREATE is sent, so the
 * procedure can already use its handle; a failed creation message destroys the window again.
 * Destruction runs only on the owning thread. Owned top-level windows go first, then the focus is
 * taken away if it lies in the tree, and then each window in the tree is notified and removed.
 */
#include "window/window_lifecycle.h"

#include "kernel/current_thread.h"
#include "win32/gdi_bitmap.h"
#include "window/message_dispatch.h"
#include "window/message_queue.h"
#include "window/window_class.h"
#include "window/window_object.h"

namespace kelo::platform::window {
namespace {

// The size a top-level window gets when the caller leaves it to the system.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// The caller has already marked hwnd as destroying, and each child is marked here before the
// recursion, so a child already in teardown is skipped. After WM_NCDESTROY the window's queued
// messages are dropped and its drawing bitmap is deleted. Only then is the handle removed, so the
// procedure can still look itself up during both messages.
void DestroyTree(HWND hwnd, ThreadQueue& queue) {
  WindowSend(hwnd, WM_DESTROY, 0, 0, true);
  for (HWND child : WindowChildren(hwnd)) {
    auto window = WindowFind(child);
    if (!window || window->destroying) continue;
    window->destroying = true;
    DestroyTree(child, queue);
  }
  WindowSend(hwnd, WM_NCDESTROY, 0, 0, true);
  QueueForgetWindow(queue, hwnd);
  if (auto window = WindowFind(hwnd); window && window->drawing) DeleteObject(window->drawing);
  WindowRemove(hwnd);
}

}  // namespace

HWND WindowCreate(const WindowCreateArgs& args) {
  auto windowClass = ClassFind(args.className);
  if (!windowClass) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  auto window = std::make_shared<Window>();
  window->threadId = CurrentThreadId();
  // Makes sure the creating thread has a message queue, since the new window belongs to this
  // thread.
  QueueCurrent();
  window->windowClass = windowClass;
  window->procedure = args.procedure ? args.procedure : windowClass->procedure;
  window->unicode = args.procedure ? args.procedureUnicode : windowClass->unicode;
  window->style = args.style;
  window->exStyle = args.exStyle;
  window->instance = args.instance;
  // A negative extra-byte count from the class is treated as none.
  window->extraBytes.assign(static_cast<size_t>(std::max(windowClass->windowExtra, 0)), 0);
  if (args.style & WS_CHILD) {
    if (!WindowGet(args.parent)) return nullptr;
    window->parent = args.parent;
    window->id = reinterpret_cast<LONG_PTR>(args.menuOrId);
  } else if (args.parent) {
    // The owner is the root of the given window, so passing a child as the owner gives the window
    // that child's top-level ancestor.
    window->owner = WindowRoot(args.parent);
  }
  // Only x and width are tested for CW_USEDEFAULT, as on Windows. With x = CW_USEDEFAULT the
  // window goes to 0,0 whatever y is, and with width = CW_USEDEFAULT it gets 640 by 480. Otherwise
  // negative sizes are clamped to 0.
  const bool defaultPlace = args.x == CW_USEDEFAULT;
  const bool defaultSize = args.width == CW_USEDEFAULT;
  const int x = defaultPlace ? 0 : args.x;
  const int y = defaultPlace ? 0 : args.y;
  const int width = defaultSize ? kDefaultWidth : std::max(args.width, 0);
  const int height = defaultSize ? kDefaultHeight : std::max(args.height, 0);
  window->rect = {x, y, x + width, y + height};
  HWND hwnd = WindowInsert(window);

  const std::u16string className = args.className;
  CREATESTRUCTW create{args.createParam,  args.instance,     args.menuOrId, args.parent, height, width, y, x, static_cast<LONG>(args.style),
                       args.text.c_str(), className.c_str(), args.exStyle};
  // Both structures are built so the procedure gets the layout that matches the caller's character
  // set. The ANSI strings live in locals that outlast both creation messages.
  std::string ansiText = TextToAnsi(args.text);
  std::string ansiClass = TextToAnsi(className);
  CREATESTRUCTA createAnsi{
      args.createParam, args.instance,     args.menuOrId, args.parent, height, width, y, x, static_cast<LONG>(args.style),
      ansiText.c_str(), ansiClass.c_str(), args.exStyle};
  const LPARAM createParam = args.callerUnicode ? reinterpret_cast<LPARAM>(&create) : reinterpret_cast<LPARAM>(&createAnsi);
  // WM_NCCREATE returning 0 or WM_CREATE returning -1 aborts creation. The half-made window is
  // destroyed, so it still gets WM_DESTROY and WM_NCDESTROY, and null is returned.
  if (!WindowCall(hwnd, WM_NCCREATE, 0, createParam, args.callerUnicode) ||
      WindowCall(hwnd, WM_CREATE, 0, createParam, args.callerUnicode) == -1) {
    WindowDestroy(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return hwnd;
}

bool WindowDestroy(HWND hwnd) {
  auto window = WindowGet(hwnd);
  if (!window) return false;
  if (window->threadId != CurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // A repeated call during teardown, such as one from WM_DESTROY, returns true without doing the
  // work again.
  if (window->destroying) return true;
  auto queue = QueueCurrent();
  // Owned windows go first, as on Windows.
  for (HWND other : WindowTopLevels()) {
    auto owned = WindowFind(other);
    if (owned && owned->owner == hwnd && !owned->destroying) WindowDestroy(other);
  }
  {
    std::lock_guard guard(WindowLock());
    window->destroying = true;
    // Marked and hidden under the lock, so Find and IsWindow stop returning the window before any
    // destruction message is sent.
    window->style &= ~WS_VISIBLE;
  }
  // The window that has the focus loses it before its window goes.
  HWND focus = queue->focus;
  if (focus && WindowIsDescendant(hwnd, focus)) {
    queue->focus = nullptr;
    WindowSend(focus, WM_KILLFOCUS, 0, 0, true);
  }
  DestroyTree(hwnd, *queue);
  return true;
}

}  // namespace kelo::platform::window
