/*
 * Reads printer facts from the spooler through its two-call size protocol: SpoolerQuery first asks
 * with no buffer to learn the size, then asks again into a buffer of exactly that size. Record
 * copies the fixed leading struct out of those bytes. PrinterDriverPath reads level-2 driver
 * information and copies out its path. PrinterDefaultSettings reads level-2 printer information
 * and copies the settings record it points to, after checking that the record lies inside the same
 * buffer. Pointers found in a record are followed only while its buffer is still alive.
 */
#include "gdi/printer_query.h"

#include <cstring>

#include "win32/errors.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

// Runs a spooler query through its buffer protocol; nothing with its last error.
template <typename F>
std::optional<std::vector<BYTE>> SpoolerQuery(F&& query) {
  DWORD needed = 0;
  // A first call that succeeds with no buffer, or fails for any reason but a short buffer, ends
  // the query; a failure that left ERROR_SUCCESS is given ERROR_INVALID_DATA so the caller always
  // sees an error.
  if (query(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  std::vector<BYTE> buffer(needed);
  if (!query(buffer.data(), needed, &needed)) return std::nullopt;
  return buffer;
}

template <typename T>
T Record(const std::vector<BYTE>& buffer) {
  // Copying rather than casting avoids reading T through a byte pointer; callers first check that
  // the buffer holds at least sizeof(T) bytes.
  T record;
  std::memcpy(&record, buffer.data(), sizeof record);
  return record;
}

}  // namespace

std::optional<std::u16string> PrinterDriverPath(HANDLE printer) {
  auto buffer =
      SpoolerQuery([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterDriverW(printer, nullptr, 2, data, size, needed); });
  if (!buffer || buffer->size() < sizeof(DRIVER_INFO_2W)) return std::nullopt;
  const auto info = Record<DRIVER_INFO_2W>(*buffer);
  // An empty path is refused just like a missing one.
  if (!info.pDriverPath || !*info.pDriverPath) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return std::nullopt;
  }
  return std::u16string(info.pDriverPath);
}

std::vector<BYTE> PrinterDefaultSettings(HANDLE printer) {
  auto buffer = SpoolerQuery([&](LPBYTE data, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, data, size, needed); });
  if (!buffer || buffer->size() < sizeof(PRINTER_INFO_2W)) return {};
  const auto info = Record<PRINTER_INFO_2W>(*buffer);
  // The record must lie whole inside the answer.
  const BYTE* start = buffer->data();
  const BYTE* end = start + buffer->size();
  const auto* settings = reinterpret_cast<const BYTE*>(info.pDevMode);
  // At least the bytes before dmFields must remain, since dmSize and dmDriverExtra are read from
  // them.
  if (!settings || settings < start || end - settings < static_cast<ptrdiff_t>(offsetof(DEVMODEW, dmFields))) return {};
  WORD publicSize, privateSize;
  std::memcpy(&publicSize, settings + offsetof(DEVMODEW, dmSize), sizeof publicSize);
  std::memcpy(&privateSize, settings + offsetof(DEVMODEW, dmDriverExtra), sizeof privateSize);
  const size_t size = static_cast<size_t>(publicSize) + privateSize;
  // For example, a dmSize of 220 and a dmDriverExtra of 100 need 320 bytes from the record's start
  // to the end of the buffer.
  if (publicSize < offsetof(DEVMODEW, dmFields) || static_cast<size_t>(end - settings) < size) return {};
  return std::vector<BYTE>(settings, settings + size);
}

}  // namespace kelo::platform
