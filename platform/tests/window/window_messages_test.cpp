// Windows and their messages: classes, creation and destruction order, sent and posted
// messages within and across threads, timers on the window system's clock, focus order and
// texts between ANSI and Unicode windows.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "window_test_support.h"
#include "kelo_window_control.h"
#include "window_thread.h"

namespace kelo::testing {
namespace {

using Events = std::vector<std::string>;

// Set by the fixture for each test so that RecordingProc, a plain window procedure with no
// instance data, can reach that test's log.
EventLog* events = nullptr;

// Reads the ANSI title, cut to at most 31 characters, so that log lines name windows by their
// titles.
std::string Name(HWND hwnd) {
  char text[32] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// Logs the messages under test as text lines; every other message goes to DefWindowProcW.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: events->Add("destroy " + Name(hwnd)); return 0;
    case WM_NCDESTROY: events->Add("ncdestroy " + Name(hwnd)); return 0;
    // wParam is the window losing focus, or null when no window had it.
    case WM_SETFOCUS: events->Add("setfocus " + Name(hwnd) + " from " + (wParam ? Name(reinterpret_cast<HWND>(wParam)) : "none")); return 0;
    // wParam is the window gaining focus, or null when none does.
    case WM_KILLFOCUS: events->Add("killfocus " + Name(hwnd) + " to " + (wParam ? Name(reinterpret_cast<HWND>(wParam)) : "none")); return 0;
    case WM_TIMER: events->Add("timer " + std::to_string(wParam)); return 0;
    case WM_APP:
      // lParam carries the sender's idea of the window's thread id, so "on 1" shows that the
      // handler ran on that thread.
      events->Add("app " + std::to_string(wParam) + " on " + std::to_string(GetCurrentThreadId() == static_cast<DWORD>(lParam) ? 1 : 0));
      // The doubled value lets a sender check that the result came back: 21 returns 42.
      return static_cast<LRESULT>(wParam) * 2;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

class WindowMessagesTest : public ::testing::Test {
 protected:
  // Registers the recording class for each test; TearDown unregisters it so that the next test's
  // registration is not refused as a duplicate.
  void SetUp() override {
    events = &log_;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = u"KeloRecording";
    RegisterClassExW(&windowClass);
  }
  void TearDown() override {
    UnregisterClassW(u"KeloRecording", nullptr);
    events = nullptr;
  }

  HWND Make(const char16_t* name, HWND parent, int id = 0) {
    // Children are created visible and carry their id in the menu parameter; top-level windows are
    // created hidden.
    return CreateWindowExW(0, u"KeloRecording", name, parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPED, 0, 0, 100, 50, parent,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
  }

  EventLog log_;
};

TEST_F(WindowMessagesTest, UnknownClassAndDuplicateClassAreRefused) {
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  WNDCLASSEXW again{};
  again.cbSize = sizeof again;
  again.lpfnWndProc = RecordingProc;
  // This name differs from the registered one only in case, yet it is refused.
  again.lpszClassName = u"kelorecording";  // names are compared without case
  EXPECT_EQ(RegisterClassExW(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

TEST_F(WindowMessagesTest, DestroyTellsParentsFirstAndFreesChildrenFirst) {
  HWND top = Make(u"top", nullptr);
  HWND child = Make(u"child", top, 5);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_EQ(GetDlgItem(top, 5), child);
  EXPECT_EQ(GetDlgCtrlID(child), 5);
  EXPECT_TRUE(DestroyWindow(top));
  // WM_DESTROY reaches the parent before its child, while WM_NCDESTROY comes child first, so the
  // parent is the last to be freed.
  EXPECT_EQ(log_.Take(), (Events{"destroy top", "destroy child", "ncdestroy child", "ncdestroy top"}));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowMessagesTest, FocusMovesWithKillFocusBeforeSetFocus) {
  HWND top = Make(u"top", nullptr);
  HWND first = Make(u"first", top, 1);
  HWND second = Make(u"second", top, 2);
  SetFocus(first);
  SetFocus(second);
  EXPECT_EQ(GetFocus(), second);
  // The first SetFocus has no previous focus; after that, each move tells the old window before
  // the new one.
  EXPECT_EQ(log_.Take(), (Events{"setfocus first from none", "killfocus first to second", "setfocus second from first"}));
  EnableWindow(second, FALSE);  // a disabled window loses the keyboard
  EXPECT_EQ(GetFocus(), nullptr);
  // Destroying top also destroys its two children.
  DestroyWindow(top);
}

TEST_F(WindowMessagesTest, WindowValuesAndUserDataAreKept) {
  HWND top = Make(u"top", nullptr);
  // Returns the previous value, which is zero for a new window.
  EXPECT_EQ(SetWindowLongPtrW(top, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), 1234);
  MoveWindow(top, 10, 20, 300, 200, TRUE);
  RECT rect;
  GetWindowRect(top, &rect);
  EXPECT_EQ(rect.left, 10);
  // bottom is top plus height: 20 + 200 = 220.
  EXPECT_EQ(rect.bottom, 220);
  // ShowWindow returns whether the window was visible before, and Make creates top-level windows
  // hidden.
  EXPECT_TRUE(ShowWindow(top, SW_SHOW) == FALSE);
  EXPECT_TRUE(IsWindowVisible(top));
  DestroyWindow(top);
}

TEST_F(WindowMessagesTest, TextCrossesBetweenAnsiAndUnicode) {
  HWND top = Make(u"top", nullptr);
  EXPECT_TRUE(SetWindowTextA(top, "Grüße"));
  char16_t wide[16] = {};
  // "Grüße" is five characters in UTF-16.
  EXPECT_EQ(GetWindowTextW(top, wide, 16), 5);
  EXPECT_EQ(std::u16string(wide), u"Grüße");
  char narrow[4] = {};
  // The buffer holds 3 bytes plus the terminator; "ü" would need bytes 3 and 4, so only "Gr" fits.
  EXPECT_EQ(GetWindowTextA(top, narrow, 4), 2);  // cut to whole characters that fit
  EXPECT_STREQ(narrow, "Gr");
  // In the ANSI encoding ü and ß take two bytes each: 1 + 1 + 2 + 2 + 1 = 7.
  EXPECT_EQ(GetWindowTextLengthA(top), 7);
  DestroyWindow(top);
}

TEST_F(WindowMessagesTest, MessagesSentFromAnotherThreadRunOnTheWindowsThreadInsideItsWait) {
  std::atomic<HWND> window{nullptr};
  WindowThread ui([&] {
    // Created on the window thread, so that thread owns the window and receives its messages.
    window = Make(u"ui", nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    DestroyWindow(window);
    return static_cast<INT_PTR>(message.wParam);
  });
  while (!window) std::this_thread::yield();
  // The thread id of the window's owner, passed in lParam so that RecordingProc can compare it
  // with the thread it runs on.
  const DWORD uiThread = GetWindowThreadProcessId(window, nullptr);
  // SendMessageW across threads waits for the window's thread to run the procedure and returns
  // that procedure's result.
  EXPECT_EQ(SendMessageW(window, WM_APP, 21, static_cast<LPARAM>(uiThread)), 42);
  EXPECT_EQ(log_.Take(), (Events{"app 21 on 1"}));
  PostMessageW(window, WM_APP, 1, static_cast<LPARAM>(uiThread));
  PostMessageW(window, WM_APP, 2, static_cast<LPARAM>(uiThread));
  // Both posted messages must be dispatched before the log is read.
  KeloPlatformWaitForWindowIdle(window, 10000);
  EXPECT_EQ(log_.Take(), (Events{"app 1 on 1", "app 2 on 1"}));
  // WM_QUIT makes GetMessageW return 0, which ends the loop; the thread then returns the quit code
  // 7.
  PostThreadMessageW(uiThread, WM_QUIT, 7, 0);
  EXPECT_EQ(ui.Wait(), 7);
}

TEST_F(WindowMessagesTest, TimersFireOnTheWindowClockAndStopWhenKilled) {
  HWND top = Make(u"top", nullptr);
  // One hour is 3,600,000 ms, so the timer comes due only when the test advances the window clock.
  constexpr UINT kHour = 3600 * 1000;
  SetTimer(top, 101, kHour, nullptr);
  MSG message;
  // Nothing is due yet, so no message of any kind is waiting.
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  KeloPlatformAdvanceWindowClock(kHour);
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
  DispatchMessageW(&message);
  EXPECT_EQ(log_.Take(), (Events{"timer 101"}));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));  // due again one period later
  KillTimer(top, 101);
  // Even two periods later nothing arrives, because the timer is gone.
  KeloPlatformAdvanceWindowClock(2 * kHour);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(top);
}

TEST_F(WindowMessagesTest, PostedMessagesComeBeforeQuit) {
  HWND top = Make(u"top", nullptr);
  // Quit is requested first, yet GetMessageW below returns the posted WM_APP before it reports the
  // quit.
  PostQuitMessage(3);
  PostMessageW(top, WM_APP, 5, static_cast<LPARAM>(GetCurrentThreadId()));
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, static_cast<UINT>(WM_APP));
  // FALSE means WM_QUIT, whose wParam is the code given to PostQuitMessage.
  EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.wParam, 3u);
  DestroyWindow(top);
}

}  // namespace
}  // namespace kelo::testing

namespace kelo::testing {
namespace {

// A picture control takes its bitmap's size unless its style keeps the control's own size.
TEST(BitmapControl, TakesItsBitmapsSizeUnlessItKeepsItsOwn) {
  // A hidden top-level Static window that serves only as the parent.
  HWND parent = CreateWindowExW(0, u"Static", u"parent", WS_OVERLAPPED, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  HDC screen = GetDC(nullptr);
  // 37 by 21 differs from the control's 300 by 200, so each case shows which size won.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 37, 21);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(bitmap, nullptr);
  struct Case {
    DWORD style;
    SIZE size;
  };
  // Only plain SS_BITMAP shrinks to the bitmap. SS_REALSIZECONTROL and SS_CENTERIMAGE keep 300 by
  // 200, and a text control (SS_LEFT) ignores the bitmap's size.
  for (const Case& control : {Case{SS_BITMAP, {37, 21}}, Case{SS_BITMAP | SS_REALSIZECONTROL, {300, 200}},
                              Case{SS_BITMAP | SS_CENTERIMAGE, {300, 200}}, Case{SS_LEFT, {300, 200}}}) {
    HWND picture = CreateWindowExW(0, u"Static", u"", WS_CHILD | control.style, 10, 20, 300, 200, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(picture, nullptr);
    SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    RECT rect{};
    GetWindowRect(picture, &rect);
    POINT corner{rect.left, rect.top};
    // Converted to the parent's client coordinates to check that the control keeps its place at
    // (10, 20) whatever its size.
    ScreenToClient(parent, &corner);
    // The style is printed on failure to tell the cases apart.
    EXPECT_EQ(rect.right - rect.left, control.size.cx) << control.style;
    EXPECT_EQ(rect.bottom - rect.top, control.size.cy) << control.style;
    EXPECT_EQ(corner.x, 10);
    EXPECT_EQ(corner.y, 20);
    DestroyWindow(picture);
  }
  DeleteObject(bitmap);
  DestroyWindow(parent);
}

}  // namespace
}  // namespace kelo::testing

namespace kelo::testing {
namespace {

TEST(WindowActivation, ShowingATopLevelWindowActivatesItUnlessTheCommandSaysNot) {
  HWND first = CreateWindowExW(0, u"Static", u"first", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND second = CreateWindowExW(0, u"Static", u"second", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"Static", u"child", WS_CHILD, 0, 0, 10, 10, first, nullptr, nullptr, nullptr);
  ASSERT_TRUE(first && second && child);
  ShowWindow(first, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), first);
  // SW_SHOWNA shows without activating, so first stays active.
  ShowWindow(second, SW_SHOWNA);
  EXPECT_EQ(GetActiveWindow(), first);
  // Showing the child leaves first as the active window.
  ShowWindow(child, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), first);
  ShowWindow(second, SW_HIDE);
  // SW_SHOWNORMAL activates the window, so second becomes active.
  ShowWindow(second, SW_SHOWNORMAL);
  EXPECT_EQ(GetActiveWindow(), second);
  DestroyWindow(second);
  DestroyWindow(first);
}

}  // namespace
}  // namespace kelo::testing
