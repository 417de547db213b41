/*
 * Converts text between UTF-8 and UTF-16 with the platform's code-page calls, and turns spooler
 * error codes into message text. Each conversion first calls with no output buffer to learn the
 * size, then converts into a string of exactly that size.
 */
#include "wide_text.h"

#include <string>

namespace kelo::cli {

std::u16string WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  // The input length is passed explicitly, so the count in UTF-16 units covers no NUL and the
  // result carries none.
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  return wide;
}

std::string Utf8FromWide(const WCHAR* text) {
  // A null pointer and an empty string both give "".
  if (!text || !*text) return {};
  // Length -1 makes the byte count include the terminating NUL, which is trimmed off below.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), bytes, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);  // the NUL
  return narrow;
}

std::string SpoolErrorText(DWORD error) {
  struct Known {
    DWORD error;
    const char* text;
  };
  static constexpr Known kKnown[] = {
      {ERROR_FILE_NOT_FOUND, "a file is missing"},
      {ERROR_ACCESS_DENIED, "access denied"},
      {ERROR_INVALID_PARAMETER, "invalid parameter"},
      {ERROR_MOD_NOT_FOUND, "the library is not in the system folder"},
      {ERROR_UNKNOWN_PORT, "unknown port"},
      {ERROR_UNKNOWN_PRINTER_DRIVER, "no driver of that name is installed"},
      {ERROR_INVALID_PRINTER_NAME, "no printer of that name, or a name a printer cannot have"},
      {ERROR_PRINTER_ALREADY_EXISTS, "a printer of that name exists"},
      {ERROR_INVALID_ENVIRONMENT, "unknown environment"},
      {ERROR_PRINTER_DELETED, "the printer was deleted"},
      {ERROR_UNKNOWN_PRINT_MONITOR, "no monitor of that name is installed"},
      {ERROR_PRINTER_DRIVER_IN_USE, "the driver is in use"},
      {ERROR_PRINT_MONITOR_IN_USE, "the monitor is in use"},
      {ERROR_REGISTRY_CORRUPT, "the machine's registry file is damaged (its name is told above)"},
      {ERROR_REGISTRY_IO_FAILED, "the machine's registry file cannot be read or written (its name is told above)"},
      {ERROR_PROCESS_ABORTED, "the service's process ended as it started"},
      {ERROR_CANTWRITE, "the machine's service record cannot be written"},
  };
  for (const Known& known : kKnown) {
    // A known code gives its text followed by the number, as in "access denied (error 5)".
    if (known.error == error) return std::string(known.text) + " (error " + std::to_string(error) + ")";
  }
  // Codes not in the table give only the number.
  return "error " + std::to_string(error);
}

}  // namespace kelo::cli
