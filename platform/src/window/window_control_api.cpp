// The stand-in's own window-system controls (kelo_window_control.h).
#include <cstring>

#include "kelo_window_control.h"
#include "window/control_support.h"
#include "window/message_queue.h"
#include "window/user_answers.h"
#include "window/window_snapshot.h"
#include "window_paint/window_picture.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

// Takes the length N from the record's array type, so no caller can pass a size that differs from
// the array.
template <size_t N>
void CopyText(const std::u16string& text, WCHAR (&buffer)[N]) {
  TextDeliver(text, buffer, N);
}

// Posts the scripted input to the control's queue instead of calling the control, so the control
// handles it in order with its other messages. An unknown handle fails with
// ERROR_INVALID_WINDOW_HANDLE before anything is posted.
BOOL SendInput(HWND control, UINT input, WPARAM wParam, LPARAM lParam) {
  if (!WindowFind(control)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostMessageW(control, input, wParam, lParam);
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL KeloPlatformRunOnWindowThread(HWND window, KeloWindowTask task, void* context, DWORD timeoutMs) {
  // A null task fails at once; otherwise the result is WindowRunOnThread's, turned into a BOOL.
  if (!task) return FALSE;
  return WindowRunOnThread(
      window, [&] { task(context); }, std::chrono::milliseconds(timeoutMs));
}

KELO_IMPORT BOOL KeloPlatformWaitForWindowIdle(HWND window, DWORD timeoutMs) {
  // The queue is looked up under the window lock but waited on after the lock is released. This
  // lets the window's thread keep handling messages, and take the lock, while this call waits.
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard guard(WindowLock());
    auto found = WindowFind(window);
    if (!found) return FALSE;
    queue = QueueOf(found->threadId);
  }
  return queue && QueueWaitIdle(*queue, std::chrono::milliseconds(timeoutMs));
}

KELO_IMPORT void KeloPlatformAdvanceWindowClock(DWORD milliseconds) { ClockAdvance(milliseconds); }

KELO_IMPORT WORD KeloPlatformDialogTemplateId(HWND dialog) {
  std::lock_guard guard(WindowLock());
  auto window = WindowFind(dialog);
  return window ? window->templateId : 0;
}

KELO_IMPORT BOOL KeloPlatformWindowPicture(HWND window, const char* hostPngPath, DWORD timeoutMs) {
  if (!hostPngPath || !WindowFind(window)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // written is set only inside the task, so a task that does not run within the timeout leaves the
  // result FALSE.
  bool written = false;
  const std::string path = hostPngPath;
  const bool ran = WindowRunOnThread(
      window, [&] { written = paint::PictureWritePng(WindowSnapshot(window), path); }, std::chrono::milliseconds(timeoutMs));
  return ran && written;
}

KELO_IMPORT void KeloPlatformAnswerMessageBox(int answer) { AnswersQueueMessageBox(answer); }

KELO_IMPORT void KeloPlatformAnswerFileDialog(LPCWSTR path) {
  // A null path queues a cancel for the next file dialog.
  AnswersQueueFileDialog(path ? std::optional<std::u16string>(path) : std::nullopt);
}

KELO_IMPORT void KeloPlatformShowMessageBoxes(BOOL show) { AnswersSetShowMessageBoxes(show != FALSE); }

KELO_IMPORT size_t KeloPlatformMessageBoxCount(void) { return AnswersMessageBoxes().size(); }

KELO_IMPORT BOOL KeloPlatformMessageBoxAt(size_t index, KeloMessageBoxRecord* record) {
  // Works on a copy of the list, so index is checked against the count at this moment; a count
  // read earlier may have grown since.
  const auto boxes = AnswersMessageBoxes();
  if (!record || index >= boxes.size()) return FALSE;
  const auto& box = boxes[index];
  record->owner = box.owner;
  record->type = box.type;
  record->answer = box.answer;
  CopyText(box.text, record->text);
  CopyText(box.title, record->title);
  return TRUE;
}

KELO_IMPORT size_t KeloPlatformFileDialogCount(void) { return AnswersFileDialogs().size(); }

KELO_IMPORT BOOL KeloPlatformFileDialogAt(size_t index, KeloFileDialogRecord* record) {
  const auto dialogs = AnswersFileDialogs();
  if (!record || index >= dialogs.size()) return FALSE;
  const auto& dialog = dialogs[index];
  record->owner = dialog.owner;
  record->flags = dialog.flags;
  record->accepted = dialog.accepted;
  CopyText(dialog.title, record->title);
  CopyText(dialog.filter, record->filter);
  CopyText(dialog.path, record->path);
  return TRUE;
}

KELO_IMPORT void KeloPlatformResetAnswers(void) { AnswersClear(); }

// These calls post control-specific input messages that the control handles on its own thread;
// each fails only when the handle is unknown or posting fails.
KELO_IMPORT BOOL KeloPlatformPickComboItem(HWND combo, int item) { return SendInput(combo, kInputComboPick, static_cast<WPARAM>(item), 0); }
KELO_IMPORT BOOL KeloPlatformClickTrackbarChannel(HWND trackbar, BOOL pastThumb) {
  return SendInput(trackbar, kInputTrackbarPage, pastThumb ? 1 : 0, 0);
}
KELO_IMPORT BOOL KeloPlatformDragTrackbarThumb(HWND trackbar, int position) {
  // The position goes through INT_PTR so a negative value keeps its sign inside WPARAM.
  return SendInput(trackbar, kInputTrackbarDrag, static_cast<WPARAM>(static_cast<INT_PTR>(position)), 0);
}
KELO_IMPORT BOOL KeloPlatformClickUpDownArrow(HWND updown, BOOL up) { return SendInput(updown, kInputUpDownClick, up ? 1 : 0, 0); }
KELO_IMPORT BOOL KeloPlatformClickListViewItem(HWND listview, int item, int kind) {
  return SendInput(listview, kInputListViewClick, static_cast<WPARAM>(static_cast<INT_PTR>(item)), kind);
}
KELO_IMPORT BOOL KeloPlatformClickTab(HWND tabControl, int tab) {
  return SendInput(tabControl, kInputTabClick, static_cast<WPARAM>(tab), 0);
}

}  // extern "C"
