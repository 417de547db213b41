/*
 * Runs a property sheet or wizard modally. SheetRun collects the pages from their handles, Build
 * sizes a dialog frame around the largest page template and adds the tab control or wizard
 * buttons, and a local message loop then runs until End sets ended. SheetProcedure, the frame's
 * dialog procedure, gets its Sheet from DWLP_USER and turns button clicks and PSM_ messages into
 * page notifications sent through NotifyPage. Each page becomes a child dialog only when it is
 * first activated, so notifications reach only the pages made so far. The Sheet lives on
 * SheetRun's stack, and its request pointer is only used during that call.
 */
#include "window/property_sheet.h"

#include <algorithm>
#include <memory>

#include "win32/controls.h"
#include "window/dialog_state.h"
#include "window/message_dispatch.h"
#include "window/property_sheet_page.h"
#include "window/window_lifecycle.h"
#include "window/window_object.h"

namespace kelo::platform::window {
namespace {

// Classic sheet metrics in pixels.
constexpr int kMargin = 7;
// Height of the tab strip above the page area, and the gap between the tab control's edge and the
// page.
constexpr int kTabHeader = 21;
constexpr int kTabInset = 4;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// hwnd stays null until CreatePage makes the page's dialog; changed follows PSM_CHANGED and
// PSM_UNCHANGED and drives the Apply button.
struct PageSlot {
  std::shared_ptr<SheetPage> page;
  HPROPSHEETPAGE handle = nullptr;
  HWND hwnd = nullptr;
  bool changed = false;
};

// current is -1 until the first activation. saved becomes true after an Apply or Finish that went
// through and decides the result. ended stops SheetRun's loop, and confirmed tells whether OK or
// Finish ended it.
struct Sheet {
  const SheetRequest* request = nullptr;
  HWND hwnd = nullptr;
  HWND tab = nullptr;
  std::vector<PageSlot> pages;
  int current = -1;
  RECT pageArea{};
  bool wizard = false;
  bool saved = false;
  INT_PTR restartFlags = 0;
  bool ended = false;
  bool confirmed = false;
};

// Null until WM_INITDIALOG stores the Sheet pointer passed as the dialog's init parameter.
Sheet* SheetOf(HWND hwnd) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

// A dialog procedure returns its real answer through DWLP_MSGRESULT; TRUE tells the dialog manager
// the message was handled.
INT_PTR Reply(HWND hwnd, LONG_PTR value) {
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value);
  return TRUE;
}

HWND Button(const Sheet& sheet, int id) { return GetDlgItem(sheet.hwnd, id); }

LRESULT NotifyPage(Sheet& sheet, int index, UINT code, LPARAM param) {
  HWND page = sheet.pages[static_cast<size_t>(index)].hwnd;
  // A page not yet made answers 0, which every caller takes as consent.
  if (!page) return 0;
  PSHNOTIFY notice{};
  notice.hdr.hwndFrom = sheet.hwnd;
  notice.hdr.idFrom = 0;
  notice.hdr.code = code;
  notice.lParam = param;
  return WindowSend(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice), true);
}

bool CreatePage(Sheet& sheet, int index) {
  PageSlot& slot = sheet.pages[static_cast<size_t>(index)];
  if (slot.hwnd) return true;
  // The page's callback may veto creation; the slot then stays without a window and activation
  // fails.
  if (!slot.page->Callback(nullptr, PSPCB_CREATE)) return false;
  DialogTemplate child = *slot.page->dialogTemplate;
  // Frame and popup styles are stripped so the template becomes a child control inside pageArea;
  // WS_VISIBLE is removed so the page stays hidden until Activate shows it.
  child.style =
      (child.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED | DS_CENTER)) |
      WS_CHILD | DS_CONTROL;
  child.exStyle |= WS_EX_CONTROLPARENT;
  child.x = child.y = 0;
  const PROPSHEETPAGEW& description = slot.page->Description();
  // The page's dialog procedure receives the page description data as its init parameter.
  slot.hwnd = DialogCreate(child, description.hInstance, sheet.hwnd, description.pfnDlgProc,
                           reinterpret_cast<LPARAM>(slot.page->description.data()), slot.page->unicode, slot.page->templateId);
  if (!slot.hwnd) return false;
  // Sized to pageArea without repainting.
  MoveWindow(slot.hwnd, sheet.pageArea.left, sheet.pageArea.top, sheet.pageArea.right - sheet.pageArea.left,
             sheet.pageArea.bottom - sheet.pageArea.top, FALSE);
  return true;
}

int PageOfTemplate(const Sheet& sheet, LRESULT templateId) {
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    // Matches a wizard page's answer against template ids; -1 when no page has it.
    if (sheet.pages[i].page->templateId == templateId) return static_cast<int>(i);
  }
  return -1;
}

// Shows a page: made on first display, the old page hidden, PSN_SETACTIVE told.
bool Activate(Sheet& sheet, int index) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return false;
  if (!CreatePage(sheet, index)) return false;
  // The old page is hidden only when a different page is chosen; activating the current page again
  // only repeats PSN_SETACTIVE.
  if (sheet.current >= 0 && sheet.current != index) ShowWindow(sheet.pages[static_cast<size_t>(sheet.current)].hwnd, SW_HIDE);
  sheet.current = index;
  HWND page = sheet.pages[static_cast<size_t>(index)].hwnd;
  if (sheet.tab) SendMessageW(sheet.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowWindow(page, SW_SHOW);
  const LRESULT answer = NotifyPage(sheet, index, PSN_SETACTIVE, 0);
  if (sheet.wizard && answer != 0) {
    // A wizard page may refuse to be shown and name the page to show instead (-1: the next).
    const int other = answer == -1 ? index + 1 : PageOfTemplate(sheet, answer);
    // Recursion stops when the answer names the same page; an unknown template gives -1 and keeps
    // the page, and index + 1 past the last page makes the inner Activate fail.
    if (other != index && other >= 0) return Activate(sheet, other);
  }
  return true;
}

// Asks the current page whether it may be left.
bool KillActive(Sheet& sheet) {
  if (sheet.current < 0) return true;
  // A nonzero PSN_KILLACTIVE answer keeps the page current.
  return NotifyPage(sheet, sheet.current, PSN_KILLACTIVE, 0) == 0;
}

void UpdateApply(Sheet& sheet) {
  HWND apply = Button(sheet, kSheetApplyId);
  if (!apply) return;
  const bool any = std::any_of(sheet.pages.begin(), sheet.pages.end(), [](const PageSlot& slot) { return slot.changed; });
  EnableWindow(apply, any);
}

// Applies every page made so far; false when a page refused.
bool Apply(Sheet& sheet, bool closing) {
  // The current page must agree to lose activation before any page applies.
  if (!KillActive(sheet)) return false;
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    if (!sheet.pages[i].hwnd) continue;
    const LRESULT answer = NotifyPage(sheet, static_cast<int>(i), PSN_APPLY, closing ? TRUE : FALSE);
    // PSNRET_INVALID makes the refusing page current, PSNRET_INVALID_NOCHANGEPAGE keeps the
    // current one; pages after the refusing one are not told.
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
      Activate(sheet, answer == PSNRET_INVALID ? static_cast<int>(i) : sheet.current);
      return false;
    }
  }
  sheet.saved = true;
  for (auto& slot : sheet.pages) slot.changed = false;
  UpdateApply(sheet);
  // Apply now leaves the sheet open, so the current page is told it is active again.
  if (!closing) NotifyPage(sheet, sheet.current, PSN_SETACTIVE, 0);
  return true;
}

void End(Sheet& sheet, bool confirmed) {
  sheet.ended = true;
  sheet.confirmed = confirmed;
  // SheetRun's loop checks ended only after GetMessageW returns; the posted WM_NULL makes it
  // return even when nothing else is queued.
  PostMessageW(sheet.hwnd, WM_NULL, 0, 0);
}

void Cancel(Sheet& sheet) {
  // A nonzero PSN_QUERYCANCEL answer keeps the sheet open.
  if (sheet.current >= 0 && NotifyPage(sheet, sheet.current, PSN_QUERYCANCEL, 0)) return;
  for (size_t i = 0; i < sheet.pages.size(); ++i) NotifyPage(sheet, static_cast<int>(i), PSN_RESET, FALSE);
  End(sheet, false);
}

void Step(Sheet& sheet, bool forward) {
  if (sheet.current < 0) return;
  const LRESULT answer = NotifyPage(sheet, sheet.current, forward ? PSN_WIZNEXT : PSN_WIZBACK, 0);
  // -1 keeps the current page, 0 moves one page in the chosen direction, any other answer names a
  // template; Back with 0 on page 2 goes to page 1.
  if (answer == -1) return;
  const int target = answer == 0 ? sheet.current + (forward ? 1 : -1) : PageOfTemplate(sheet, answer);
  // Moving past either end is ignored before the page is asked to deactivate.
  if (target < 0 || target >= static_cast<int>(sheet.pages.size())) return;
  if (!KillActive(sheet)) return;
  Activate(sheet, target);
}

void Finish(Sheet& sheet) {
  if (sheet.current >= 0 && NotifyPage(sheet, sheet.current, PSN_WIZFINISH, 0)) return;
  // Finish sets saved without sending PSN_APPLY to the pages.
  sheet.saved = true;
  End(sheet, true);
}

void SetWizardButtons(Sheet& sheet, DWORD flags) {
  EnableWindow(Button(sheet, kSheetBackId), (flags & PSWIZB_BACK) != 0);
  // Either finish flag shows Finish in Next's place and makes it the default button;
  // PSWIZB_DISABLEDFINISH shows it disabled.
  const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  HWND next = Button(sheet, kSheetNextId);
  HWND finishButton = Button(sheet, kSheetFinishId);
  ShowWindow(next, finish ? SW_HIDE : SW_SHOW);
  EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
  ShowWindow(finishButton, finish ? SW_SHOW : SW_HIDE);
  EnableWindow(finishButton, (flags & PSWIZB_FINISH) != 0);
  SendMessageW(sheet.hwnd, DM_SETDEFID, static_cast<WPARAM>(finish ? kSheetFinishId : kSheetNextId), 0);
}

// With PSH_PROPTITLE, "Mouse" becomes "Mouse Properties".
std::u16string CaptionOf(const std::u16string& title, DWORD flags) { return (flags & PSH_PROPTITLE) ? title + u" Properties" : title; }

INT_PTR CALLBACK SheetProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Messages before WM_INITDIALOG find no Sheet and return FALSE.
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    return FALSE;
  }
  Sheet* sheet = SheetOf(hwnd);
  if (!sheet) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // Only clicks are acted on; PSM_PRESSBUTTON reaches here as a posted click.
      if (HIWORD(wParam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          // OK applies with closing set and ends the sheet only when every page accepted.
          if (Apply(*sheet, true)) End(*sheet, true);
          return TRUE;
        case IDCANCEL: Cancel(*sheet); return TRUE;
        case kSheetApplyId: Apply(*sheet, false); return TRUE;
        case kSheetBackId: Step(*sheet, false); return TRUE;
        case kSheetNextId: Step(*sheet, true); return TRUE;
        case kSheetFinishId: Finish(*sheet); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Notifications from windows other than the tab control are left unhandled.
      if (header->hwndFrom != sheet->tab) return FALSE;
      // Replying TRUE to TCN_SELCHANGING keeps the old tab when the current page refuses to be
      // left.
      if (header->code == TCN_SELCHANGING) return Reply(hwnd, KillActive(*sheet) ? FALSE : TRUE);
      if (header->code == TCN_SELCHANGE) Activate(*sheet, static_cast<int>(SendMessageW(sheet->tab, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      for (auto& slot : sheet->pages) {
        // wParam is a page window; a handle that matches no made page changes nothing.
        if (slot.hwnd == reinterpret_cast<HWND>(wParam)) slot.changed = message == PSM_CHANGED;
      }
      UpdateApply(*sheet);
      return TRUE;
    case PSM_APPLY: return Reply(hwnd, Apply(*sheet, false));
    case PSM_SETWIZBUTTONS: SetWizardButtons(*sheet, static_cast<DWORD>(lParam)); return TRUE;
    case PSM_PRESSBUTTON: {
      // wParam indexes this table, so 1 presses Next; values of 6 or more are ignored, and the
      // click is posted to run after this message returns.
      static constexpr int kIds[] = {kSheetBackId, kSheetNextId, kSheetFinishId, IDOK, kSheetApplyId, IDCANCEL};
      if (wParam < std::size(kIds))
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kIds[wParam], BN_CLICKED), reinterpret_cast<LPARAM>(Button(*sheet, kIds[wParam])));
      return TRUE;
    }
    case PSM_SETCURSEL: {
      int index = static_cast<int>(wParam);
      // A non-null lParam page handle that matches a page overrides the wParam index; Activate
      // rejects an index outside the pages.
      for (size_t i = 0; lParam && i < sheet->pages.size(); ++i) {
        if (sheet->pages[i].handle == reinterpret_cast<HPROPSHEETPAGE>(lParam)) index = static_cast<int>(i);
      }
      if (!KillActive(*sheet)) return Reply(hwnd, FALSE);
      return Reply(hwnd, Activate(*sheet, index));
    }
    case PSM_SETTITLEW:
    case PSM_SETTITLEA: {
      std::u16string title;
      if (IS_INTRESOURCE(static_cast<ULONG_PTR>(lParam))) {
        const WCHAR* text = nullptr;
        // With a buffer length of 0, LoadStringW returns a read-only pointer to the resource text
        // instead of copying it.
        const int length = LoadStringW(sheet->request->instance, LOWORD(lParam), reinterpret_cast<LPWSTR>(&text), 0);
        if (length > 0 && text) title.assign(text, static_cast<size_t>(length));
      } else {
        title =
            message == PSM_SETTITLEW ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : TextFromAnsi(reinterpret_cast<LPCSTR>(lParam));
      }
      SetWindowTextW(hwnd, CaptionOf(title, static_cast<DWORD>(wParam)).c_str());
      return TRUE;
    }
    case PSM_QUERYSIBLINGS:
      for (const auto& slot : sheet->pages) {
        if (!slot.hwnd) continue;
        // Forwarded to the made pages in order; the first nonzero answer is returned.
        if (LRESULT answer = SendMessageW(slot.hwnd, PSM_QUERYSIBLINGS, wParam, lParam)) return Reply(hwnd, answer);
      }
      return Reply(hwnd, 0);
    case PSM_GETCURRENTPAGEHWND:
      // 0 once the sheet has ended or before any page is shown.
      return Reply(hwnd, sheet->ended || sheet->current < 0
                             ? 0
                             : reinterpret_cast<LONG_PTR>(sheet->pages[static_cast<size_t>(sheet->current)].hwnd));
    case PSM_GETTABCONTROL: return Reply(hwnd, reinterpret_cast<LONG_PTR>(sheet->tab));
    case PSM_CANCELTOCLOSE:
      EnableWindow(Button(*sheet, IDCANCEL), FALSE);
      // The button keeps the command id IDOK after it is relabelled.
      SetWindowTextW(Button(*sheet, IDOK), u"Close");
      return TRUE;
    // Collected restart flags become SheetRun's result when the sheet saved.
    case PSM_RESTARTWINDOWS: sheet->restartFlags |= ID_PSRESTARTWINDOWS; return TRUE;
    case PSM_REBOOTSYSTEM: sheet->restartFlags |= ID_PSREBOOTSYSTEM; return TRUE;
    default: return FALSE;
  }
}

HWND AddButton(HWND sheet, int id, const char16_t* text, int x, int y, DWORD style) {
  WindowCreateArgs args;
  args.className = u"Button";
  args.text = text;
  args.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
  args.x = x;
  args.y = y;
  args.width = kButtonWidth;
  args.height = kButtonHeight;
  args.parent = sheet;
  args.menuOrId = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id));
  return WindowCreate(args);
}

// Lays the sheet out around the largest page and makes its tabs and buttons.
bool Build(Sheet& sheet) {
  // Each template's size in dialog units is converted with that template's own font metrics; the
  // largest width and height set the page area.
  int pageWidth = 0, pageHeight = 0;
  for (const auto& slot : sheet.pages) {
    const DialogUnits units = DialogUnitsOf(*slot.page->dialogTemplate);
    pageWidth = std::max(pageWidth, units.ToPixelsX(slot.page->dialogTemplate->cx));
    pageHeight = std::max(pageHeight, units.ToPixelsY(slot.page->dialogTemplate->cy));
  }
  DialogTemplate frame;
  frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  frame.exStyle = WS_EX_CONTROLPARENT;
  frame.title = sheet.wizard ? sheet.request->caption : CaptionOf(sheet.request->caption, sheet.request->flags);
  frame.hasFont = true;
  frame.pointSize = 8;
  frame.fontName = u"MS Shell Dlg";
  const DialogUnits units = DialogUnitsOf(frame);
  int clientWidth, clientHeight, buttonsY;
  if (sheet.wizard) {
    // The wizard's page starts at the frame's top-left corner with no margin; an etched line lies
    // at pageHeight and the buttons sit below it.
    sheet.pageArea = {0, 0, pageWidth, pageHeight};
    buttonsY = pageHeight + kMargin + 2;
    clientWidth = std::max(pageWidth, 3 * kButtonWidth + 2 * kButtonGap + 2 * kMargin + kMargin);
  } else {
    // The page area sits inside the tab control below its header: a 200 by 150 page spans (11, 32)
    // to (211, 182), putting the buttons at y 193 and the client height at 223.
    sheet.pageArea = {kMargin + kTabInset, kMargin + kTabHeader + kTabInset, kMargin + kTabInset + pageWidth,
                      kMargin + kTabHeader + kTabInset + pageHeight};
    buttonsY = sheet.pageArea.bottom + kTabInset + kMargin;
    clientWidth = std::max(pageWidth + 2 * (kMargin + kTabInset), 3 * kButtonWidth + 2 * kButtonGap + 2 * kMargin);
  }
  clientHeight = buttonsY + kButtonHeight + kMargin;
  // Pixels go back to dialog units, rounding up at 4 units per base width and 8 per base height;
  // with a base width of 6, 251 pixels give (1004 + 5) / 6 = 168 units.
  frame.cx = static_cast<short>((clientWidth * 4 + units.baseX - 1) / units.baseX);
  frame.cy = static_cast<short>((clientHeight * 8 + units.baseY - 1) / units.baseY);
  // The Sheet pointer reaches SheetProcedure as WM_INITDIALOG's lParam.
  sheet.hwnd = DialogCreate(frame, sheet.request->instance, sheet.request->owner, SheetProcedure, reinterpret_cast<LPARAM>(&sheet),
                            sheet.request->unicode, 0);
  if (!sheet.hwnd) return false;
  RECT client;
  GetClientRect(sheet.hwnd, &client);
  const int right = client.right - kMargin;
  if (sheet.wizard) {
    WindowCreateArgs line;
    line.className = u"Static";
    line.style = WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ;
    line.x = 0;
    line.y = pageHeight;
    line.width = client.right;
    line.height = 2;
    line.parent = sheet.hwnd;
    line.menuOrId = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(0xFFFF));
    WindowCreate(line);
    const int cancelX = right - kButtonWidth;
    // Next and Finish share one position, and SetWizardButtons shows only one of them; Back sits
    // directly left of Next.
    const int nextX = cancelX - kMargin - kButtonWidth;
    AddButton(sheet.hwnd, kSheetBackId, u"< &Back", nextX - kButtonWidth, buttonsY, WS_GROUP);
    AddButton(sheet.hwnd, kSheetNextId, u"&Next >", nextX, buttonsY, BS_DEFPUSHBUTTON);
    HWND finish = AddButton(sheet.hwnd, kSheetFinishId, u"Finish", nextX, buttonsY, BS_PUSHBUTTON);
    ShowWindow(finish, SW_HIDE);
    AddButton(sheet.hwnd, IDCANCEL, u"Cancel", cancelX, buttonsY, BS_PUSHBUTTON);
    // Only Next is enabled until a page sends PSM_SETWIZBUTTONS.
    SetWizardButtons(sheet, PSWIZB_NEXT);
  } else {
    WindowCreateArgs tab;
    tab.className = u"SysTabControl32";
    tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP;
    tab.x = kMargin;
    tab.y = kMargin;
    tab.width = pageWidth + 2 * kTabInset;
    tab.height = kTabHeader + pageHeight + 2 * kTabInset;
    tab.parent = sheet.hwnd;
    tab.menuOrId = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kSheetTabId));
    sheet.tab = WindowCreate(tab);
    // Tabs are inserted in page order, so tab index equals page index, which TCN_SELCHANGE relies
    // on.
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = sheet.pages[i].page->title.data();
      SendMessageW(sheet.tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    const bool apply = !(sheet.request->flags & PSH_NOAPPLYNOW);
    // Buttons are placed from right to left: Apply if present, then Cancel, then OK.
    int x = right - kButtonWidth;
    if (apply) {
      HWND applyButton = AddButton(sheet.hwnd, kSheetApplyId, u"&Apply", x, buttonsY, BS_PUSHBUTTON);
      EnableWindow(applyButton, FALSE);
      x -= kButtonWidth + kButtonGap;
    }
    AddButton(sheet.hwnd, IDCANCEL, u"Cancel", x, buttonsY, BS_PUSHBUTTON);
    x -= kButtonWidth + kButtonGap;
    AddButton(sheet.hwnd, IDOK, u"OK", x, buttonsY, BS_DEFPUSHBUTTON | WS_GROUP);
  }
  return true;
}

}  // namespace

SheetOutcome SheetRun(const SheetRequest& request) {
  Sheet sheet;
  sheet.request = &request;
  sheet.wizard = (request.flags & (PSH_WIZARD | PSH_WIZARD97)) != 0;
  for (HPROPSHEETPAGE handle : request.pages) {
    auto page = SheetPageFind(handle);
    // Handles unknown to SheetPageFind are skipped, so page indices count only the known pages.
    if (page) sheet.pages.push_back({page, handle, nullptr, false});
  }
  auto release = [&] {
    // With ownsPages, every handle in the request is destroyed on each exit path, including the
    // unknown ones.
    if (!request.ownsPages) return;
    for (HPROPSHEETPAGE handle : request.pages) SheetPageDestroy(handle);
  };
  if (sheet.pages.empty()) {
    release();
    SetLastError(ERROR_INVALID_PARAMETER);
    return {-1, false};
  }
  // The owner's root window is disabled for the modal run and re-enabled afterwards only if it was
  // enabled before.
  HWND owner = request.owner ? WindowRoot(request.owner) : nullptr;
  HWND focusBefore = GetFocus();
  if (!Build(sheet)) {
    release();
    return {-1, false};
  }
  if (request.callback) request.callback(sheet.hwnd, PSCB_INITIALIZED, 0);
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  // startPage is clamped to the last page, so 9 with 3 pages gives 2; if that page fails to
  // activate, the first page is tried.
  const int start = static_cast<int>(std::min(request.startPage, sheet.pages.size() - 1));
  if (!Activate(sheet, start)) Activate(sheet, 0);
  ShowWindow(sheet.hwnd, SW_SHOW);
  DialogFocusControl(DialogNextTabItem(sheet.hwnd, nullptr, false));
  MSG message;
  while (!sheet.ended && IsWindow(sheet.hwnd)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // On WM_QUIT or an error the quit is posted again for the caller's loop, and the sheet closes.
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // DialogHandleMessage gives the sheet its keyboard navigation; other messages are translated
    // and dispatched.
    if (!DialogHandleMessage(sheet.hwnd, message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  // The sheet window, with the page dialogs made as its children, is destroyed before the page
  // handles are released.
  if (IsWindow(sheet.hwnd)) DestroyWindow(sheet.hwnd);
  release();
  if (focusBefore && IsWindow(focusBefore)) SetFocus(focusBefore);
  // 0 when nothing was saved, otherwise the collected restart flags or 1; a save with
  // PSM_REBOOTSYSTEM received gives ID_PSREBOOTSYSTEM.
  const INT_PTR result = sheet.saved ? (sheet.restartFlags ? sheet.restartFlags : 1) : 0;
  return {result, sheet.confirmed};
}

}  // namespace kelo::platform::window
