/*
 * Acts as the scripted user. It finds top-level windows by title or dialog template, and controls
 * by id or text, through EnumWindows and EnumChildWindows. It acts by posting mouse and key
 * messages, or by asking the platform to perform a gesture, and then waits for the target's thread
 * to go idle. The one bound given at construction serves both as the polling deadline and, in
 * milliseconds, as the bound passed to the platform calls. The focus is read on the window's own
 * thread, because GetFocus answers only for the calling thread.
 */
#include "scripted_user.h"

#include <thread>
#include <vector>

namespace kelo::testing {
namespace {

// The pause between searches while a window is awaited.
constexpr auto kPoll = std::chrono::milliseconds(2);
// The control ids used with GetDlgItem to find a sheet's Apply, Back, Next and Finish buttons and
// its tab control.
constexpr int kApplyId = 0x3021;
constexpr int kBackId = 0x3023;
constexpr int kNextId = 0x3024;
constexpr int kFinishId = 0x3025;
constexpr int kTabId = 0x3020;

template <typename Found>
HWND Poll(std::chrono::milliseconds bound, Found found) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (HWND hwnd = found()) return hwnd;
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    std::this_thread::sleep_for(kPoll);
  }
}

struct TopLevelSearch {
  std::u16string title;
  WORD templateId;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<TopLevelSearch*>(lParam);
  // Hidden windows are skipped, and returning FALSE below stops EnumWindows at the first match.
  if (!IsWindowVisible(hwnd)) return TRUE;
  // A non-zero template id alone decides the match; the title is compared only when the id is 0.
  if (search->templateId && KeloPlatformDialogTemplateId(hwnd) != search->templateId) return TRUE;
  if (!search->templateId) {
    WCHAR text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    // Titles are compared whole; GetWindowTextW copies at most 511 characters, so a longer title
    // never matches.
    if (search->title != text) return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

struct ControlSearch {
  int id;
  // Points to the text to match; null means the search is by id.
  const std::u16string_view* text;
  std::vector<HWND> found;
};

BOOL CALLBACK MatchControl(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<ControlSearch*>(lParam);
  if (search->text) {
    WCHAR text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    if (*search->text == text) search->found.push_back(hwnd);
  } else if (GetDlgCtrlID(hwnd) == search->id) {
    search->found.push_back(hwnd);
  }
  // Returning TRUE keeps the walk going, so every match among all descendants is collected.
  return TRUE;
}

// The first visible match wins; when none is visible, the first hidden one is returned, and null
// when there is no match.
HWND Prefer(const std::vector<HWND>& found) {
  for (HWND hwnd : found) {
    if (IsWindowVisible(hwnd)) return hwnd;
  }
  return found.empty() ? nullptr : found.front();
}

}  // namespace

ScriptedUser::ScriptedUser(std::chrono::milliseconds bound) : bound_(bound) {}

HWND ScriptedUser::WaitForWindow(std::u16string_view title) const {
  return Poll(bound_, [&] {
    TopLevelSearch search{std::u16string(title), 0, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    // A window counts as found only once its thread is idle; that wait has its own bound, so one
    // poll may take up to the full bound.
    return search.found && WaitIdle(search.found) ? search.found : nullptr;
  });
}

HWND ScriptedUser::WaitForDialog(WORD templateId) const {
  return Poll(bound_, [&] {
    TopLevelSearch search{{}, templateId, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found && WaitIdle(search.found) ? search.found : nullptr;
  });
}

bool ScriptedUser::WaitForClose(HWND window) const {
  // Poll stops only on a non-null handle, so a window that is destroyed or hidden is signalled by
  // the non-null value 1, which is never used as a window.
  return Poll(bound_, [&]() -> HWND { return IsWindow(window) && IsWindowVisible(window) ? nullptr : reinterpret_cast<HWND>(1); }) !=
         nullptr;
}

HWND ScriptedUser::Find(HWND window, int id) const {
  ControlSearch search{id, nullptr, {}};
  EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
  return Prefer(search.found);
}

HWND ScriptedUser::FindByText(HWND window, std::u16string_view text) const {
  ControlSearch search{0, &text, {}};
  EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
  return Prefer(search.found);
}

HWND ScriptedUser::SheetButtonOf(HWND sheet, SheetButton button) const {
  switch (button) {
    case SheetButton::kOk: return GetDlgItem(sheet, IDOK);
    case SheetButton::kCancel: return GetDlgItem(sheet, IDCANCEL);
    case SheetButton::kApply: return GetDlgItem(sheet, kApplyId);
    case SheetButton::kBack: return GetDlgItem(sheet, kBackId);
    case SheetButton::kNext: return GetDlgItem(sheet, kNextId);
    case SheetButton::kFinish: return GetDlgItem(sheet, kFinishId);
  }
  return nullptr;
}

// The sheet returns the page's handle as the message result.
HWND ScriptedUser::CurrentPage(HWND sheet) const { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

std::u16string ScriptedUser::Text(HWND window) const {
  const int length = GetWindowTextLengthW(window);
  // One extra character leaves room for the terminating zero; the resize then keeps only the
  // characters actually copied, which may be fewer if the text changed in between.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

bool ScriptedUser::Enabled(HWND window) const { return IsWindowEnabled(window) != FALSE; }
bool ScriptedUser::Shown(HWND window) const { return IsWindowVisible(window) != FALSE; }

bool ScriptedUser::WaitIdle(HWND window) const { return KeloPlatformWaitForWindowIdle(window, BoundMs()) != FALSE; }

void ScriptedUser::Click(HWND control) const {
  // Posted rather than sent, so the messages queue up like real input; WaitIdle then waits until
  // the thread has handled them.
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageW(control, WM_LBUTTONUP, 0, 0);
  WaitIdle(control);
}

void ScriptedUser::PickComboItem(HWND combo, int item) const {
  KeloPlatformPickComboItem(combo, item);
  WaitIdle(combo);
}

HWND ScriptedUser::FocusOf(HWND window) const {
  struct Query {
    HWND focus;
  } query{nullptr};
  // The query travels through the void pointer and is filled on the window's own thread.
  KeloPlatformRunOnWindowThread(
      window, [](void* context) { static_cast<Query*>(context)->focus = GetFocus(); }, &query, BoundMs());
  return query.focus;
}

void ScriptedUser::PressKey(HWND window, WPARAM key, bool shift) const {
  HWND focus = FocusOf(window);
  // When that thread has no focus, the keys go to the given window itself.
  HWND target = focus ? focus : window;
  // Shift goes down before the key and up after it, so the key arrives shifted.
  if (shift) PostMessageW(target, WM_KEYDOWN, VK_SHIFT, 0);
  PostMessageW(target, WM_KEYDOWN, key, 0);
  PostMessageW(target, WM_KEYUP, key, 0);
  if (shift) PostMessageW(target, WM_KEYUP, VK_SHIFT, 0);
  WaitIdle(window);
}

void ScriptedUser::Type(HWND edit, std::u16string_view text) const {
  // The edit is clicked only when it lacks the focus, so an edit that already has it gets no extra
  // click.
  if (FocusOf(edit) != edit) Click(edit);
  // Selecting everything first makes the typed characters replace the old text.
  PostMessageW(edit, EM_SETSEL, 0, -1);  // Ctrl+A
  for (char16_t character : text) PostMessageW(edit, WM_CHAR, character, 0);
  WaitIdle(edit);
}

void ScriptedUser::Leave(HWND edit) const { PressTab(edit); }
void ScriptedUser::PressEnter(HWND window) const { PressKey(window, VK_RETURN, false); }
void ScriptedUser::PressEscape(HWND window) const { PressKey(window, VK_ESCAPE, false); }
void ScriptedUser::PressTab(HWND window, bool shift) const { PressKey(window, VK_TAB, shift); }

void ScriptedUser::TrackbarLine(HWND trackbar, bool forward) const {
  // Only a button-down is posted, to give the bar the focus before the arrow key is pressed.
  if (FocusOf(trackbar) != trackbar) {
    PostMessageW(trackbar, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    WaitIdle(trackbar);
  }
  PressKey(trackbar, forward ? VK_RIGHT : VK_LEFT, false);
}

void ScriptedUser::TrackbarPage(HWND trackbar, bool forward) const {
  KeloPlatformClickTrackbarChannel(trackbar, forward);
  WaitIdle(trackbar);
}

void ScriptedUser::TrackbarDrag(HWND trackbar, int position) const {
  KeloPlatformDragTrackbarThumb(trackbar, position);
  WaitIdle(trackbar);
}

void ScriptedUser::ClickUpDown(HWND updown, bool up) const {
  KeloPlatformClickUpDownArrow(updown, up);
  WaitIdle(updown);
}

void ScriptedUser::ClickListViewItem(HWND listview, int item, int kind) const {
  KeloPlatformClickListViewItem(listview, item, kind);
  WaitIdle(listview);
}

void ScriptedUser::SelectTab(HWND sheet, int tab) const {
  HWND tabs = GetDlgItem(sheet, kTabId);
  KeloPlatformClickTab(tabs, tab);
  // The sheet is waited on, not the tab control, since changing tabs may create or switch pages in
  // the sheet.
  WaitIdle(sheet);
}

void ScriptedUser::Press(HWND sheet, SheetButton button) const { Click(SheetButtonOf(sheet, button)); }

bool ScriptedUser::TakePicture(HWND window, const std::string& hostPngPath) const {
  // Waiting for idle first makes the picture show all the input handled so far.
  WaitIdle(window);
  return KeloPlatformWindowPicture(window, hostPngPath.c_str(), BoundMs()) != FALSE;
}

void ScriptedUser::AnswerNextMessageBox(int answer) const { KeloPlatformAnswerMessageBox(answer); }

void ScriptedUser::AnswerNextFileDialog(std::optional<std::u16string> path) const {
  // No path becomes a null pointer, which is the answer that cancels the dialog.
  KeloPlatformAnswerFileDialog(path ? path->c_str() : nullptr);
}

}  // namespace kelo::testing
