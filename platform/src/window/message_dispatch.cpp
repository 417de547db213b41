/*
 * Bridges window procedures and callers that use different character sets, and carries sent
 * messages and tasks to the thread that owns a window. WindowCall looks up the procedure under
 * WindowLock and calls it directly when caller and procedure agree on the character set. Otherwise
 * it goes through CallConverted, which rebuilds only the text-bearing messages that KindOf lists,
 * using temporary strings or buffers converted between UTF-16 and the UTF-8 that TextToAnsi and
 * TextFromAnsi use as ANSI. WindowSend and WindowRunOnThread run inline on the owning thread. From
 * any other thread they queue a SentMessage on the owner's queue and block until it is handled.
 */
#include "window/message_dispatch.h"

#include <cstring>
#include <vector>

#include "kernel/current_thread.h"
#include "text/utf.h"
#include "win32/controls.h"
#include "window/message_queue.h"
#include "window/window_object.h"

namespace kelo::platform::window {
namespace {

// How a message carries text, which decides the conversion CallConverted applies.
enum class TextKind {
  kNone,
  kInputString,    // lParam is a string the procedure reads
  kOutputBuffer,   // wParam is the buffer size, lParam the buffer; returns the length
  kIndexedOutput,  // wParam is an item index, lParam a buffer assumed large enough; returns the length
  kLength,         // returns a length in characters
  kCreateStruct,   // lParam is a CREATESTRUCT
};

// Any message not listed passes unchanged, whatever its parameters hold.
TextKind KindOf(UINT message) {
  switch (message) {
    case WM_SETTEXT:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case EM_REPLACESEL: return TextKind::kInputString;
    case WM_GETTEXT: return TextKind::kOutputBuffer;
    case CB_GETLBTEXT:
    case LB_GETTEXT: return TextKind::kIndexedOutput;
    case WM_GETTEXTLENGTH:
    case CB_GETLBTEXTLEN:
    case LB_GETTEXTLEN: return TextKind::kLength;
    case WM_CREATE:
    case WM_NCCREATE: return TextKind::kCreateStruct;
    default: return TextKind::kNone;
  }
}

// Item texts of combo and list boxes are only texts for boxes that keep strings; for the
// stand-in's boxes that is always so.
LRESULT CallConverted(WNDPROC procedure, bool procedureUnicode, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const TextKind kind = KindOf(message);
  // kNone and a null lParam skip conversion, so the procedure sees the raw null. kLength is exempt
  // from the null test because its lParam is not text.
  if (kind == TextKind::kNone || (kind != TextKind::kLength && !lParam)) return procedure(hwnd, message, wParam, lParam);
  if (procedureUnicode) {
    // An ANSI caller, a Unicode procedure.
    switch (kind) {
      case TextKind::kInputString: {
        // The converted string lives only until the procedure returns.
        std::u16string text = TextFromAnsi(reinterpret_cast<const char*>(lParam));
        return procedure(hwnd, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
      }
      case TextKind::kOutputBuffer: {
        // The wide buffer is one larger than the caller's and is terminated after the call.
        // TextDeliver then cuts the UTF-8 result to wParam bytes without splitting a character.
        std::vector<char16_t> wide(wParam + 1);
        procedure(hwnd, message, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
        wide.back() = 0;
        return static_cast<LRESULT>(TextDeliver(std::u16string_view(wide.data()), reinterpret_cast<char*>(lParam), wParam));
      }
      case TextKind::kIndexedOutput: {
        const UINT lengthMessage = message == CB_GETLBTEXT ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
        // The length is asked first so the temporary buffer fits, and a negative reply such as
        // LB_ERR is returned as is.
        LRESULT length = procedure(hwnd, lengthMessage, wParam, 0);
        if (length < 0) return length;
        std::vector<char16_t> wide(static_cast<size_t>(length) + 1);
        LRESULT result = procedure(hwnd, message, wParam, reinterpret_cast<LPARAM>(wide.data()));
        if (result < 0) return result;
        const std::string ansi = TextToAnsi(std::u16string_view(wide.data()));
        std::memcpy(reinterpret_cast<char*>(lParam), ansi.c_str(), ansi.size() + 1);
        return static_cast<LRESULT>(ansi.size());
      }
      case TextKind::kLength: {
        // The ANSI length of the text, which may be longer than its UTF-16 length.
        const UINT textMessage = message == WM_GETTEXTLENGTH ? WM_GETTEXT : message == CB_GETLBTEXTLEN ? CB_GETLBTEXT : LB_GETTEXT;
        // For example, "é" has a UTF-16 length of 1 and a UTF-8 length of 2, so this returns 2.
        LRESULT length = procedure(hwnd, message, wParam, lParam);
        if (length <= 0) return length;
        std::vector<char16_t> wide(static_cast<size_t>(length) + 1);
        if (textMessage == WM_GETTEXT) {
          // WM_GETTEXT takes the buffer size in wParam, while the item messages take the item
          // index.
          procedure(hwnd, textMessage, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
        } else {
          procedure(hwnd, textMessage, wParam, reinterpret_cast<LPARAM>(wide.data()));
        }
        return static_cast<LRESULT>(TextToAnsi(std::u16string_view(wide.data())).size());
      }
      case TextKind::kCreateStruct: {
        CREATESTRUCTW wide;
        // Every field is copied, then only the name and class pointers are replaced. Integer class
        // atoms, per IS_INTRESOURCE, pass unchanged, and the replacement strings last until the
        // call returns.
        std::memcpy(&wide, reinterpret_cast<const void*>(lParam), sizeof wide);
        const auto* ansi = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        std::u16string name = ansi->lpszName ? TextFromAnsi(ansi->lpszName) : u"";
        std::u16string className = IS_INTRESOURCE(ansi->lpszClass) ? u"" : TextFromAnsi(ansi->lpszClass);
        wide.lpszName = ansi->lpszName ? name.c_str() : nullptr;
        wide.lpszClass = IS_INTRESOURCE(ansi->lpszClass) ? reinterpret_cast<LPCWSTR>(ansi->lpszClass) : className.c_str();
        return procedure(hwnd, message, wParam, reinterpret_cast<LPARAM>(&wide));
      }
      case TextKind::kNone: break;
    }
  } else {
    // A Unicode caller, an ANSI procedure.
    switch (kind) {
      case TextKind::kInputString: {
        std::string text = TextToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(lParam)));
        return procedure(hwnd, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
      }
      case TextKind::kOutputBuffer: {
        // Each UTF-16 unit becomes at most 3 UTF-8 bytes, so wParam * 3 plus a terminator holds
        // any text the caller's buffer could take.
        std::vector<char> ansi(wParam * 3 + 1);
        procedure(hwnd, message, ansi.size(), reinterpret_cast<LPARAM>(ansi.data()));
        ansi.back() = 0;
        // The delivered text is truncated to wParam - 1 characters.
        return static_cast<LRESULT>(TextDeliver(TextFromAnsi(ansi.data()), reinterpret_cast<char16_t*>(lParam), wParam));
      }
      case TextKind::kIndexedOutput: {
        const UINT lengthMessage = message == CB_GETLBTEXT ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
        LRESULT length = procedure(hwnd, lengthMessage, wParam, 0);
        if (length < 0) return length;
        std::vector<char> ansi(static_cast<size_t>(length) + 1);
        LRESULT result = procedure(hwnd, message, wParam, reinterpret_cast<LPARAM>(ansi.data()));
        if (result < 0) return result;
        const std::u16string wide = TextFromAnsi(ansi.data());
        std::memcpy(reinterpret_cast<char16_t*>(lParam), wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
        return static_cast<LRESULT>(wide.size());
      }
      case TextKind::kLength: return procedure(hwnd, message, wParam, lParam);  // an upper bound, as Windows allows
      case TextKind::kCreateStruct: {
        CREATESTRUCTA ansi;
        std::memcpy(&ansi, reinterpret_cast<const void*>(lParam), sizeof ansi);
        const auto* wide = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        std::string name = wide->lpszName ? TextToAnsi(std::u16string_view(wide->lpszName)) : "";
        std::string className = IS_INTRESOURCE(wide->lpszClass) ? "" : TextToAnsi(std::u16string_view(wide->lpszClass));
        ansi.lpszName = wide->lpszName ? name.c_str() : nullptr;
        ansi.lpszClass = IS_INTRESOURCE(wide->lpszClass) ? reinterpret_cast<LPCSTR>(wide->lpszClass) : className.c_str();
        return procedure(hwnd, message, wParam, reinterpret_cast<LPARAM>(&ansi));
      }
      case TextKind::kNone: break;
    }
  }
  return procedure(hwnd, message, wParam, lParam);
}

}  // namespace

// A null pointer gives an empty string.
std::u16string TextFromAnsi(const char* text) { return text ? Utf16FromUtf8(text) : std::u16string(); }
std::u16string TextFromAnsi(std::string_view text) { return Utf16FromUtf8(text); }
std::string TextToAnsi(std::u16string_view text) { return Utf8FromUtf16(text); }

size_t TextDeliver(std::u16string_view text, char16_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  // One slot is kept for the terminator: capacity 4 with "hello" delivers "hel" and returns 3.
  const size_t count = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), count * sizeof(char16_t));
  buffer[count] = 0;
  return count;
}

size_t TextDeliver(std::u16string_view text, char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  std::string ansi = TextToAnsi(text);
  size_t count = std::min(ansi.size(), capacity - 1);
  while (count > 0 && count < ansi.size() && (static_cast<unsigned char>(ansi[count]) & 0xC0) == 0x80) --count;  // whole characters
  std::memcpy(buffer, ansi.data(), count);
  buffer[count] = 0;
  return count;
}

LRESULT WindowCall(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool callerUnicode) {
  WNDPROC procedure;
  bool unicode;
  {
    // The procedure and flag are copied under the lock, and the call happens after the lock is
    // released.
    std::lock_guard guard(WindowLock());
    auto window = WindowGet(hwnd);
    // An unknown window or a missing procedure gives 0 without any call.
    if (!window) return 0;
    procedure = window->procedure;
    unicode = window->unicode;
  }
  if (!procedure) return 0;
  if (callerUnicode == unicode) return procedure(hwnd, message, wParam, lParam);
  return CallConverted(procedure, unicode, hwnd, message, wParam, lParam);
}

LRESULT WindowSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool callerUnicode) {
  uint32_t owner;
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowGet(hwnd);
    if (!window) return 0;
    owner = window->threadId;
  }
  // On the owner's own thread the procedure runs inline, without a queue.
  if (owner == CurrentThreadId()) return WindowCall(hwnd, message, wParam, lParam, callerUnicode);
  auto target = QueueOf(owner);
  if (!target) return 0;
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->unicode = callerUnicode;
  // Waits without a bound, carrying the caller's character set in unicode. The result is read once
  // the wait returns.
  QueueSendAndWait(*target, sent, kNoBound);
  return sent->result;
}

// Runs the task on the window's owning thread. It gives false for an unknown window or an owner
// without a queue, and otherwise QueueSendAndWait's result under the given bound.
bool WindowRunOnThread(HWND hwnd, const std::function<void()>& task, std::chrono::milliseconds bound) {
  uint32_t owner;
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowFind(hwnd);
    if (!window) return false;
    owner = window->threadId;
  }
  if (owner == CurrentThreadId()) {
    task();
    return true;
  }
  auto target = QueueOf(owner);
  if (!target) return false;
  auto sent = std::make_shared<SentMessage>();
  sent->task = task;
  return QueueSendAndWait(*target, sent, bound);
}

}  // namespace kelo::platform::window
