// Controls of the stand-in's headless window system, for tests, samples and the scripted
// user on Linux: what a person at the screen would do and what a tool would observe there.
// The system never includes this header.
#pragma once

#include "win32.h"

// Runs fn(context) on the thread that owns the window, inside its message handling, as a
// message sent to the window would run. FALSE when the window is gone or its thread did not
// take the call within timeoutMs (a call already running is always awaited).
typedef void (*KeloWindowTask)(void* context);
KELO_IMPORT BOOL KeloPlatformRunOnWindowThread(HWND window, KeloWindowTask task, void* context, DWORD timeoutMs);

// Waits until the thread that owns the window has handled everything posted and sent to it
// and waits for more input (as WaitForInputIdle does). FALSE when the window is gone or that
// did not happen within timeoutMs.
KELO_IMPORT BOOL KeloPlatformWaitForWindowIdle(HWND window, DWORD timeoutMs);

// Moves the window system's clock (which drives timers) forward.
KELO_IMPORT void KeloPlatformAdvanceWindowClock(DWORD milliseconds);

// The dialog resource a dialog was made from; 0 for a template in memory or another window.
KELO_IMPORT WORD KeloPlatformDialogTemplateId(HWND dialog);

// Draws the top-level window with its shown controls, in the classic look, into a PNG file at
// a host path; on the window's thread, within timeoutMs.
KELO_IMPORT BOOL KeloPlatformWindowPicture(HWND window, const char* hostPngPath, DWORD timeoutMs);

// Answers for the next message box (IDOK, IDYES, ...) and file dialog (a path, or NULL to
// cancel), taken in the order queued.
KELO_IMPORT void KeloPlatformAnswerMessageBox(int answer);
KELO_IMPORT void KeloPlatformAnswerFileDialog(LPCWSTR path);
// TRUE: a message box without a queued answer appears as a modal window and waits to be
// answered by a click; FALSE (the default): it answers its default button at once.
KELO_IMPORT void KeloPlatformShowMessageBoxes(BOOL show);

typedef struct KeloMessageBoxRecord {
  HWND owner;
  UINT type;
  int answer;
  WCHAR text[1024];
  WCHAR title[256];
} KeloMessageBoxRecord;

typedef struct KeloFileDialogRecord {
  HWND owner;
  DWORD flags;  // OFN_*, as the program asked
  BOOL accepted;
  WCHAR title[256];
  WCHAR filter[512];
  WCHAR path[MAX_PATH];
} KeloFileDialogRecord;

// The message boxes and file dialogs shown so far, oldest first; FALSE past the last.
KELO_IMPORT size_t KeloPlatformMessageBoxCount(void);
KELO_IMPORT BOOL KeloPlatformMessageBoxAt(size_t index, KeloMessageBoxRecord* record);
KELO_IMPORT size_t KeloPlatformFileDialogCount(void);
KELO_IMPORT BOOL KeloPlatformFileDialogAt(size_t index, KeloFileDialogRecord* record);
// Forgets the records and any answers not yet taken, and stops showing message boxes.
KELO_IMPORT void KeloPlatformResetAnswers(void);

// The mouse actions of a person on parts of controls that are not windows of their own. Each
// is posted to the control like input and reaches it on its thread, where it gives the
// messages and notifications that action gives on Windows (platform/testing/scripted_user.h
// lists them).
KELO_IMPORT BOOL KeloPlatformPickComboItem(HWND combo, int item);
KELO_IMPORT BOOL KeloPlatformClickTrackbarChannel(HWND trackbar, BOOL pastThumb);
KELO_IMPORT BOOL KeloPlatformDragTrackbarThumb(HWND trackbar, int position);
KELO_IMPORT BOOL KeloPlatformClickUpDownArrow(HWND updown, BOOL up);
// kind: 0 click, 1 double click, 2 right click, 3 right double click; item -1: the empty part.
KELO_IMPORT BOOL KeloPlatformClickListViewItem(HWND listview, int item, int kind);
KELO_IMPORT BOOL KeloPlatformClickTab(HWND tabControl, int tab);
