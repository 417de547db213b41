// The edit class, single line: typed characters replace the selection, a number edit refuses
// anything but digits, the text is limited, and the parent hears EN_UPDATE and EN_CHANGE
// after every change and EN_SETFOCUS and EN_KILLFOCUS with the focus.
#include <algorithm>

#include "window/builtin_classes.h"
#include "window/control_support.h"

namespace kelo::platform::window {
namespace {

constexpr size_t kDefaultLimit = 30000;
// The limit EM_LIMITTEXT sets when given 0.
constexpr size_t kLargestLimit = 0x7FFFFFFE;
// A WM_CHAR character; the next three are virtual-key codes seen in WM_KEYDOWN.
constexpr WPARAM kBackspace = 0x08;
constexpr WPARAM kDelete = 0x2E;
constexpr WPARAM kHome = 0x24;
constexpr WPARAM kEnd = 0x23;

class EditState : public ControlState {
 public:
  // Indices in UTF-16 units; start may lie after end, so readers take the smaller as the
  // beginning, and the text can change under them.
  size_t selectionStart = 0;
  size_t selectionEnd = 0;
  size_t limit = kDefaultLimit;
};

void Changed(HWND hwnd) {
  ControlInvalidate(hwnd);
  NotifyCommand(hwnd, EN_UPDATE);
  NotifyCommand(hwnd, EN_CHANGE);
}

// Keeps both ends within the current text length before they are used as indices.
void ClampSelection(EditState& state, size_t length) {
  state.selectionStart = std::min(state.selectionStart, length);
  state.selectionEnd = std::min(state.selectionEnd, length);
}

// Replaces the selection with `insert`, as typing or EM_REPLACESEL does; false when nothing
// changed.
bool ReplaceSelection(HWND hwnd, EditState& state, std::u16string insert) {
  std::u16string text = ControlText(hwnd);
  ClampSelection(state, text.size());
  const size_t from = std::min(state.selectionStart, state.selectionEnd);
  const size_t to = std::max(state.selectionStart, state.selectionEnd);
  // Room is the limit less the text left once the selection is removed, floored at 0. Example:
  // limit 5, text abcd, selection 1 to 3 leave 2 characters, so room is 3 and wxyz is cut to wxy
  // with EN_MAXTEXT.
  const size_t room = state.limit - std::min(state.limit, text.size() - (to - from));
  if (insert.size() > room) {
    insert.resize(room);
    NotifyCommand(hwnd, EN_MAXTEXT);
    // Only an empty insertion into an empty selection changes nothing; a cut-down deletion still
    // goes ahead.
    if (insert.empty() && from == to) return false;
  }
  text.replace(from, to - from, insert);
  // The caret goes after the inserted text.
  state.selectionStart = state.selectionEnd = from + insert.size();
  ControlSetTextQuietly(hwnd, std::move(text));
  return true;
}

void Type(HWND hwnd, EditState& state, char16_t character) {
  const DWORD style = ControlStyle(hwnd);
  if (style & ES_READONLY) return;
  if (character == kBackspace) {
    std::u16string text = ControlText(hwnd);
    ClampSelection(state, text.size());
    // Backspace with no selection widens it by one character to the left, then deletes it; at
    // position 0 nothing happens.
    if (state.selectionStart == state.selectionEnd) {
      if (state.selectionStart == 0) return;
      --state.selectionStart;
    }
    if (ReplaceSelection(hwnd, state, u"")) Changed(hwnd);
    return;
  }
  // Other control characters, Tab and Enter among them, are ignored.
  if (character < 0x20) return;
  if ((style & ES_NUMBER) && (character < u'0' || character > u'9')) {
    MessageBeep(0);  // Windows refuses the character with a beep (and a balloon tip)
    return;
  }
  if (ReplaceSelection(hwnd, state, std::u16string(1, character))) Changed(hwnd);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  EditState* state = ControlStateOf<EditState>(hwnd);
  if (!state) return 0;
  switch (message) {
    case WM_SETTEXT: {
      DefWindowProcW(hwnd, message, wParam, lParam);
      // New text resets the caret to the start and sends the change notifications.
      state->selectionStart = state->selectionEnd = 0;
      Changed(hwnd);
      return TRUE;
    }
    case WM_CHAR: Type(hwnd, *state, static_cast<char16_t>(wParam)); return 0;
    case WM_KEYDOWN: {
      const size_t length = ControlText(hwnd).size();
      ClampSelection(*state, length);
      if (wParam == kDelete) {
        // Delete with no selection widens it by one to the right, unless the caret is at the end.
        if (state->selectionStart == state->selectionEnd && state->selectionEnd < length) ++state->selectionEnd;
        if (state->selectionStart != state->selectionEnd && !(ControlStyle(hwnd) & ES_READONLY) && ReplaceSelection(hwnd, *state, u""))
          Changed(hwnd);
      } else if (wParam == VK_LEFT) {
        // The arrows collapse the selection next to its end point, whichever side of the start
        // that is.
        state->selectionStart = state->selectionEnd = state->selectionEnd > 0 ? state->selectionEnd - 1 : 0;
      } else if (wParam == VK_RIGHT) {
        state->selectionStart = state->selectionEnd = std::min(state->selectionEnd + 1, length);
      } else if (wParam == kHome) {
        state->selectionStart = state->selectionEnd = 0;
      } else if (wParam == kEnd) {
        state->selectionStart = state->selectionEnd = length;
      }
      return 0;
    }
    case EM_SETSEL: {
      const size_t length = ControlText(hwnd).size();
      const auto start = static_cast<INT_PTR>(wParam);
      const auto end = static_cast<INT_PTR>(lParam);
      // A negative start removes the selection, leaving the caret at its end; a negative end
      // selects through the end of the text, so 0, -1 selects all.
      if (start < 0) {
        state->selectionStart = state->selectionEnd = std::min(state->selectionEnd, length);  // no selection
      } else {
        state->selectionStart = std::min(static_cast<size_t>(start), length);
        state->selectionEnd = end < 0 ? length : std::min(static_cast<size_t>(end), length);
      }
      ControlInvalidate(hwnd);
      return 0;
    }
    case EM_GETSEL: {
      ClampSelection(*state, ControlText(hwnd).size());
      const DWORD from = static_cast<DWORD>(std::min(state->selectionStart, state->selectionEnd));
      const DWORD to = static_cast<DWORD>(std::max(state->selectionStart, state->selectionEnd));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
      // The return value packs both positions as 16 bits, capped at 0xFFFF; the pointers get the
      // full values.
      return MAKELONG(std::min<DWORD>(from, 0xFFFF), std::min<DWORD>(to, 0xFFFF));
    }
    case EM_REPLACESEL:
      if (lParam && ReplaceSelection(hwnd, *state, reinterpret_cast<const char16_t*>(lParam))) Changed(hwnd);
      return 0;
    case EM_LIMITTEXT: state->limit = wParam == 0 ? kLargestLimit : static_cast<size_t>(wParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(state->limit);
    case EM_SETREADONLY: {
      std::lock_guard guard(WindowLock());
      if (auto window = WindowFind(hwnd))
        window->style = wParam ? window->style | ES_READONLY : window->style & ~static_cast<DWORD>(ES_READONLY);
      ControlInvalidate(hwnd);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      if (IsWindowEnabled(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_SETFOCUS:
      ControlInvalidate(hwnd);
      NotifyCommand(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      ControlInvalidate(hwnd);
      NotifyCommand(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      // Chars and arrows stay with the edit, so the dialog manager's arrow navigation skips it;
      // DLGC_HASSETSEL makes dialog focus select all, and a multiline edit keeps every key.
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | ((ControlStyle(hwnd) & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace kelo::platform::window
