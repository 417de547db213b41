// Message boxes. Nobody sits at the headless screen: a box takes the answer the scripted
// user queued for it, or, when boxes are to be shown, becomes a real modal dialog that the
// scripted user finds and clicks; otherwise it answers its default button. Every box is
// recorded with its text, title, type and answer.
#include <algorithm>
#include <vector>

#include "win32/controls.h"
#include "window/dialog_state.h"
#include "window/message_dispatch.h"
#include "window/user_answers.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// The value is defined locally so ButtonsOf can switch on it.
constexpr UINT kCancelTryContinue = 6;  // MB_CANCELTRYCONTINUE
// kTextId is the control id of the text static and kIconId that of the icon static.
constexpr WORD kTextId = 0xFFFF;
constexpr WORD kIconId = 20;

struct BoxButton {
  int id;
  const char16_t* label;
};

// Buttons are listed left to right, and any unknown type gets OK alone. The ampersand marks each
// label's mnemonic.
std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case kCancelTryContinue: return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    default: return {{IDOK, u"OK"}};
  }
}

int DefaultAnswer(UINT type) {
  const auto buttons = ButtonsOf(type);
  // The MB_DEFMASK bits pick the nth button: MB_YESNO|MB_DEFBUTTON2 gives index 1, which is IDNO.
  // An index past the buttons falls back to the first, so MB_DEFBUTTON3 on an OK box gives IDOK.
  const size_t index = (type & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0].id;
}

// The box's buttons end it; Escape ends it only when it has a Cancel button or just OK.
INT_PTR CALLBACK BoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The type is stored in DWLP_USER so that WM_COMMAND can rebuild the button list later.
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    const UINT type = static_cast<UINT>(lParam);
    if (HWND icon = GetDlgItem(hwnd, kIconId)) {
      const UINT iconType = type & MB_ICONMASK;
      // Hand, question and exclamation each pick their own stock icon, and any other icon type
      // gets the last one.
      const WORD stock = iconType == MB_ICONHAND          ? 32513
                         : iconType == MB_ICONQUESTION    ? 32514
                         : iconType == MB_ICONEXCLAMATION ? 32515
                                                          : 32516;
      SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(stock))), 0);
    }
    if (HWND button = GetDlgItem(hwnd, DefaultAnswer(type))) SetFocus(button);
    // Returning FALSE after setting focus keeps the focus on the default button.
    return FALSE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const UINT type = static_cast<UINT>(GetWindowLongPtrW(hwnd, DWLP_USER));
    const auto buttons = ButtonsOf(type);
    int id = LOWORD(wParam);
    // IDCANCEL with no Cancel button, as from Escape, counts as OK in a one-button box and is
    // ignored otherwise, so the box stays open.
    if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL)) {
      if (buttons.size() != 1) return TRUE;
      id = IDOK;
    }
    // Only the ids of the box's own buttons end it; other commands are swallowed.
    if (std::any_of(buttons.begin(), buttons.end(), [&](const BoxButton& b) { return b.id == id; })) EndDialog(hwnd, id);
    return TRUE;
  }
  return FALSE;
}

DialogTemplate BoxTemplate(const std::u16string& text, const std::u16string& title, UINT type) {
  DialogTemplate box;
  box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  box.title = title;
  box.hasFont = true;
  box.pointSize = 8;
  box.fontName = u"MS Shell Dlg";
  // The text's size in dialog units is estimated from its characters: 4 per character and 8 per
  // line, with \r not counted.
  size_t lines = 1, longest = 0, current = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      ++lines;
      current = 0;
    } else if (c != u'\r') {
      longest = std::max(longest, ++current);
    }
  }
  const bool icon = (type & MB_ICONMASK) != 0;
  const short textX = icon ? 37 : 7;
  // For example, "Hello\nWorld!" has 2 lines and a longest line of 6, so its width of 24 is
  // clamped up to 40 and its height is 16, or 20 with an icon.
  const short textWidth = static_cast<short>(std::clamp<size_t>(longest * 4, 40, 300));
  const short textHeight = static_cast<short>(std::max<size_t>(lines * 8, icon ? 20 : 8));
  const auto buttons = ButtonsOf(type);
  // Buttons are 50 wide with 4 between them, so two buttons take 104.
  const short buttonsWidth = static_cast<short>(buttons.size() * 54 - 4);
  // With an icon and two buttons the width is max(37 + 40 + 7, 104 + 14) = 118, and the buttons
  // start at (118 - 104) / 2 = 7.
  box.cx = static_cast<short>(std::max<int>(textX + textWidth + 7, buttonsWidth + 14));
  box.cy = static_cast<short>(7 + textHeight + 10 + 14 + 7);
  if (icon) {
    box.items.push_back({0, WS_CHILD | WS_VISIBLE | SS_ICON, 0, 7, 7, 21, 20, kIconId, u"Static", u"", 0, {}});
  }
  box.items.push_back({0, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, textX, 7, textWidth, textHeight, kTextId, u"Static", text, 0, {}});
  short x = static_cast<short>((box.cx - buttonsWidth) / 2);
  const int defaultId = DefaultAnswer(type);
  for (const auto& button : buttons) {
    // Only the default answer's button gets BS_DEFPUSHBUTTON, and only the first button starts a
    // group.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (button.id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                        (&button == &buttons.front() ? WS_GROUP : 0);
    box.items.push_back(
        {0, style, 0, x, static_cast<short>(box.cy - 21), 50, 14, static_cast<DWORD>(button.id), u"Button", button.label, 0, {}});
    x = static_cast<short>(x + 54);
  }
  return box;
}

int Show(HWND owner, std::u16string text, std::u16string title, UINT type) {
  if (title.empty()) title = u"Error";  // Windows' caption for a box without one
  int answer;
  // A queued answer wins even when boxes are to be shown, and then no box appears.
  if (auto queued = AnswersTakeMessageBox()) {
    answer = *queued;
  } else if (AnswersShowMessageBoxes()) {
    answer =
        static_cast<int>(DialogRunModal(BoxTemplate(text, title, type), nullptr, owner, BoxProcedure, static_cast<LPARAM>(type), true, 0));
  } else {
    answer = DefaultAnswer(type);
  }
  // Every path records the box with its answer before returning it.
  AnswersRecordMessageBox({owner, std::move(text), std::move(title), type, answer});
  return answer;
}

}  // namespace

extern "C" {

KELO_IMPORT int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  return Show(hWnd, lpText ? lpText : u"", lpCaption ? lpCaption : u"", uType);
}

KELO_IMPORT int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // TextFromAnsi turns a null text or caption into an empty string.
  return Show(hWnd, TextFromAnsi(lpText), TextFromAnsi(lpCaption), uType);
}

// The headless system has no speaker.
KELO_IMPORT int WINAPI MessageBeep(UINT) { return TRUE; }

}  // extern "C"
