// What the person at the headless screen answers: the next message boxes and file dialogs
// take the answers queued for them (by the scripted user), and every one shown is recorded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win32/window.h"

namespace kelo::platform::window {

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string title;
  UINT type = 0;
  int answer = 0;
};

struct FileDialogRecord {
  HWND owner = nullptr;
  std::u16string title;
  std::u16string filter;  // the filter pairs joined with '|'
  DWORD flags = 0;        // OFN_*, as the program asked
  bool accepted = false;
  std::u16string path;
};

void AnswersQueueMessageBox(int answer);
std::optional<int> AnswersTakeMessageBox();
// Whether a message box without a queued answer is shown as a window and waits for the
// scripted user (otherwise it answers its default button at once).
void AnswersSetShowMessageBoxes(bool show);
bool AnswersShowMessageBoxes();
void AnswersRecordMessageBox(MessageBoxRecord record);
std::vector<MessageBoxRecord> AnswersMessageBoxes();

// A path to accept the next file dialog with, or nothing to cancel it.
void AnswersQueueFileDialog(std::optional<std::u16string> path);
std::optional<std::optional<std::u16string>> AnswersTakeFileDialog();
void AnswersRecordFileDialog(FileDialogRecord record);
std::vector<FileDialogRecord> AnswersFileDialogs();

void AnswersClear();

}  // namespace kelo::platform::window
