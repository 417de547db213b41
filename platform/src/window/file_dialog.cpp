// The file-open dialog. It takes the path the scripted user queued for it (or cancels when
// none is queued, as a person closing it would), and is recorded with its title and filter.
#include <cstring>

#include "win32/commdlg.h"
#include "window/message_dispatch.h"
#include "window/user_answers.h"

using namespace kelo::platform;
using namespace kelo::platform::window;

namespace {

constexpr DWORD kOldestStructSize = 136;  // the layout before pvReserved, dwReserved and FlagsEx

thread_local DWORD lastDialogError = 0;

template <typename Char>
std::u16string ToText(const Char* text) {
  if (!text) return {};
  if constexpr (sizeof(Char) == 1) {
    return TextFromAnsi(text);
  } else {
    return std::u16string(text);
  }
}

// The filter's description and pattern pairs, each ending in a terminator, the whole in two.
template <typename Char>
std::u16string FilterText(const Char* filter) {
  std::u16string joined;
  if (!filter) return joined;
  for (const Char* part = filter; *part;) {
    size_t length = 0;
    while (part[length]) ++length;
    if (!joined.empty()) joined += u'|';
    joined += ToText(std::basic_string<Char>(part, length).c_str());
    part += length + 1;
  }
  return joined;
}

template <typename Name>
BOOL Open(Name* ofn) {
  lastDialogError = 0;
  if (!ofn || ofn->lStructSize < kOldestStructSize) {
    lastDialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  using Char = std::remove_pointer_t<decltype(ofn->lpstrFile)>;
  FileDialogRecord record{ofn->hwndOwner, ToText(ofn->lpstrTitle), FilterText(ofn->lpstrFilter), ofn->Flags, false, {}};
  auto answer = AnswersTakeFileDialog();
  if (!answer || !*answer) {
    AnswersRecordFileDialog(std::move(record));
    return FALSE;
  }
  const std::u16string& path = **answer;
  std::basic_string<Char> chosen;
  if constexpr (sizeof(Char) == 1) {
    chosen = TextToAnsi(path);
  } else {
    chosen = path;
  }
  if (!ofn->lpstrFile || chosen.size() + 1 > ofn->nMaxFile) {
    // The first two bytes of the buffer tell the size it needs.
    if (ofn->lpstrFile && ofn->nMaxFile * sizeof(Char) >= sizeof(WORD)) {
      const WORD needed = static_cast<WORD>(std::min<size_t>(chosen.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &needed, sizeof needed);
    }
    lastDialogError = FNERR_BUFFERTOOSMALL;
    AnswersRecordFileDialog(std::move(record));
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, chosen.c_str(), (chosen.size() + 1) * sizeof(Char));
  const size_t slash = chosen.find_last_of(static_cast<Char>('\\'));
  const size_t nameStart = slash == std::basic_string<Char>::npos ? 0 : slash + 1;
  const size_t dot = chosen.find_last_of(static_cast<Char>('.'));
  ofn->nFileOffset = static_cast<WORD>(nameStart);
  ofn->nFileExtension = static_cast<WORD>(dot == std::basic_string<Char>::npos || dot < nameStart ? 0 : dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const auto name = chosen.substr(nameStart);
    const size_t count = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, name.c_str(), count * sizeof(Char));
    ofn->lpstrFileTitle[count] = 0;
  }
  record.accepted = true;
  record.path = path;
  AnswersRecordFileDialog(std::move(record));
  return TRUE;
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) { return Open(ofn); }
KELO_IMPORT BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) { return Open(ofn); }
KELO_IMPORT DWORD WINAPI CommDlgExtendedError(void) { return lastDialogError; }

}  // extern "C"
