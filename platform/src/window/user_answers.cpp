/*
 * Keeps the scripted user's answers and the record of shown dialogs in one process-wide table
 * behind a single mutex. Message-box answers and file-dialog answers wait in first-in, first-out
 * queues, and each Take call removes one answer from the front. Each dialog that is shown is
 * appended to a record list, and readers get a copy of the whole list. AnswersClear empties all
 * four lists and turns off showing message boxes, so a test can start from a known state.
 */
#include "window/user_answers.h"

#include <deque>
#include <mutex>

namespace kelo::platform::window {
namespace {

struct Answers {
  std::mutex lock;
  std::deque<int> messageBoxAnswers;
  bool showMessageBoxes = false;
  std::vector<MessageBoxRecord> messageBoxes;
  // An empty inner optional is a queued cancel, and a string is the path to accept.
  std::deque<std::optional<std::u16string>> fileAnswers;
  std::vector<FileDialogRecord> fileDialogs;
};

Answers& Shared() {
  // Allocated on first use and never deleted, so no destructor runs at exit and late callers still
  // find a live table.
  static auto* answers = new Answers;
  return *answers;
}

}  // namespace

void AnswersQueueMessageBox(int answer) {
  std::lock_guard guard(Shared().lock);
  Shared().messageBoxAnswers.push_back(answer);
}

std::optional<int> AnswersTakeMessageBox() {
  std::lock_guard guard(Shared().lock);
  auto& queue = Shared().messageBoxAnswers;
  if (queue.empty()) return std::nullopt;
  const int answer = queue.front();
  queue.pop_front();
  return answer;
}

void AnswersSetShowMessageBoxes(bool show) {
  std::lock_guard guard(Shared().lock);
  Shared().showMessageBoxes = show;
}

bool AnswersShowMessageBoxes() {
  std::lock_guard guard(Shared().lock);
  return Shared().showMessageBoxes;
}

void AnswersRecordMessageBox(MessageBoxRecord record) {
  std::lock_guard guard(Shared().lock);
  Shared().messageBoxes.push_back(std::move(record));
}

// Returns a copy taken under the lock, so the caller can read it while other threads keep
// recording.
std::vector<MessageBoxRecord> AnswersMessageBoxes() {
  std::lock_guard guard(Shared().lock);
  return Shared().messageBoxes;
}

void AnswersQueueFileDialog(std::optional<std::u16string> path) {
  std::lock_guard guard(Shared().lock);
  Shared().fileAnswers.push_back(std::move(path));
}

// The outer optional is empty when nothing is queued. That is distinct from a queued cancel, which
// is an engaged outer optional holding an empty inner one.
std::optional<std::optional<std::u16string>> AnswersTakeFileDialog() {
  std::lock_guard guard(Shared().lock);
  auto& queue = Shared().fileAnswers;
  if (queue.empty()) return std::nullopt;
  auto answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

void AnswersRecordFileDialog(FileDialogRecord record) {
  std::lock_guard guard(Shared().lock);
  Shared().fileDialogs.push_back(std::move(record));
}

std::vector<FileDialogRecord> AnswersFileDialogs() {
  std::lock_guard guard(Shared().lock);
  return Shared().fileDialogs;
}

void AnswersClear() {
  std::lock_guard guard(Shared().lock);
  Shared().messageBoxAnswers.clear();
  Shared().messageBoxes.clear();
  Shared().fileAnswers.clear();
  Shared().fileDialogs.clear();
  Shared().showMessageBoxes = false;
}

}  // namespace kelo::platform::window
