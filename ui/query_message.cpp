/*
 * Formats a message into a caller's buffer while counting the length the whole text needs, so a
 * short or missing buffer still gets the full size. MessageWriter truncates its writes one unit
 * before the buffer's end and counts every counted unit whether or not it fits. QueryMessageFormat
 * walks the format, sends plain units straight to the writer, and takes one argument, in order,
 * for each conversion.
 */
#include "query_message.h"

namespace {

constexpr int kResourceUnits = 255;

class MessageWriter {
 public:
  // A size of 0 drops the buffer, so not even the terminating NUL is written.
  MessageWriter(LPWSTR buffer, DWORD size) : buffer_(size > 0 ? buffer : NULL), size_(size) {}

  void Put(WCHAR unit, bool counted = true) {
    // The written_ + 1 check keeps the last unit for the NUL: with size 4 at most 3 units land.
    if (buffer_ != NULL && written_ + 1 < size_) buffer_[written_++] = unit;
    // An uncounted unit is written when there is room but adds nothing to the returned size.
    if (counted) ++needed_;
  }
  void PutText(LPCWSTR text, size_t length) {
    for (size_t i = 0; i < length; ++i) Put(text[i]);
  }
  void PutNumber(ULONGLONG value, unsigned base, bool upper) {
    WCHAR digits[24];
    size_t count = 0;
    // Digits come out least significant first and are put in reverse; the do-while makes 0 print
    // "0". 24 units hold any 64-bit value in base 10 (20 digits) or 16.
    do {
      const unsigned digit = static_cast<unsigned>(value % base);
      digits[count++] = static_cast<WCHAR>(digit < 10 ? W('0') + digit : (upper ? W('A') : W('a')) + digit - 10);
      value /= base;
    } while (value != 0);
    while (count > 0) Put(digits[--count]);
  }
  DWORD Finish() {
    if (buffer_ != NULL) {
      buffer_[written_] = 0;
      buffer_[size_ - 1] = 0;
    }
    // The + 1 counts the NUL: "ab" into a 2-unit buffer writes "a" and a NUL and returns 3.
    return needed_ + 1;
  }

 private:
  LPWSTR buffer_;
  DWORD size_;
  DWORD written_ = 0;
  DWORD needed_ = 0;
};

}  // namespace

DWORD QueryMessageFormat(HINSTANCE strings, LPWSTR buffer, DWORD size, LPCWSTR format, const QueryMessageArgument* arguments,
                         size_t count) {
  MessageWriter writer(buffer, size);
  size_t next = 0;
  auto take = [&]() { return next < count ? arguments[next++] : QueryMessageArgument{NULL, 0}; };
  for (const WCHAR* unit = format; *unit != 0; ++unit) {
    if (*unit != W('%')) {
      writer.Put(*unit);
      continue;
    }
    // A '%' at the very end of the format ends the text.
    const WCHAR conversion = *++unit;
    if (conversion == 0) break;
    switch (conversion) {
      case W('!'): {
        WCHAR text[kResourceUnits + 1];
        // With a 256-unit buffer at most 255 characters are copied; an unknown number gives 0 and
        // writes nothing.
        const int length = LoadStringW(strings, take().number, text, kResourceUnits + 1);
        if (length > 0) writer.PutText(text, static_cast<size_t>(length));
        break;
      }
      case W('s'): {
        const LPCWSTR text = take().text;
        if (text == NULL) {
          writer.Put(W(' '), false);
        } else {
          writer.PutText(text, static_cast<size_t>(lstrlenW(text)));
        }
        break;
      }
      case W('c'): writer.Put(static_cast<WCHAR>(take().number)); break;
      case W('d'): {
        // Going through LONG and widening first lets the negation below hold 2147483648 for an
        // argument of 0x80000000.
        const LONGLONG value = static_cast<LONG>(take().number);
        if (value < 0) writer.Put(W('-'));
        writer.PutNumber(static_cast<ULONGLONG>(value < 0 ? -value : value), 10, false);
        break;
      }
      case W('u'): writer.PutNumber(take().number, 10, false); break;
      case W('x'):
      case W('X'): writer.PutNumber(take().number, 16, conversion == W('X')); break;
      // This covers "%%", which writes a single '%'.
      default: writer.Put(conversion); break;
    }
  }
  return writer.Finish();
}
