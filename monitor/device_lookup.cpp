/*
 * Maps a spooler port name to an open handle on the USB printer behind that port.
 * OpenPrinterDevice parses the port number, then CandidatesCollect walks the interface subkeys of
 * the USB printer class in the registry. Through CandidateRead it keeps each one whose port
 * description starts with the maker's name, along with its port number and device instance. The
 * first candidate on the port gives the start of an interface path. DevicePathFind looks for that
 * path among the present interfaces through SetupAPI, and the path found is opened; nothing is
 * cached between calls.
 */
#include "device_lookup.h"

#include <stdio.h>

#include <vector>

#include "monitor_log.h"

namespace {

// {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}: the USB printer device interface class.
const GUID kUsbPrintInterfaceClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
// Registry key with one subkey per interface of the class; CandidateRead reads each of them.
const WCHAR kDeviceClassKey[] = W("SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
const WCHAR kMakerName[] = PRINTER_MAKER_NAME;
// Interface paths begin with this; with the rewritten device instance after it, it forms the
// prefix DevicePathFind matches.
const WCHAR kInterfacePrefix[] = W("\\\\?\\");

// Byte limit for a registry string read; 512 bytes is 256 characters, and every text buffer gets
// one more character for the terminator.
constexpr DWORD kValueBytes = 512;
constexpr DWORD kValueChars = kValueBytes / sizeof(WCHAR);
constexpr DWORD kSubkeyNameChars = 256;

struct Candidate {
  DWORD portNumber;
  WCHAR instance[kValueChars + 1];
};

// The decimal number after "USB"; FALSE when the name has no digit there.
BOOL PortNumberParse(LPCWSTR portName, DWORD* number) {
  // Needs at least four characters: the first three are skipped as they stand, without being
  // checked, and at least one digit must follow.
  if (!portName || lstrlenW(portName) < 4) return FALSE;
  DWORD value = 0;
  LPCWSTR digit = portName + 3;
  if (*digit < '0' || *digit > '9') return FALSE;
  for (; *digit >= '0' && *digit <= '9'; ++digit) {
    const DWORD next = value * 10 + static_cast<DWORD>(*digit - '0');
    // Wrap-around shows as a lost quotient: with value 429496729 and digit 6, next wraps to 0, 0 /
    // 10 is not 429496729, and the name is refused.
    if (next / 10 != value) return FALSE;  // beyond 32 bits: no port has that number
    value = next;
  }
  *number = value;
  return TRUE;
}

// A string value read into `text` (kValueChars + 1), always terminated.
BOOL StringValueRead(HKEY key, LPCWSTR name, WCHAR* text) {
  DWORD type = 0;
  DWORD size = kValueBytes;
  // size comes back in bytes and never exceeds 512, so the index below is at most 256, the last
  // slot of the buffer.
  if (RegQueryValueExW(key, name, NULL, &type, reinterpret_cast<LPBYTE>(text), &size) != ERROR_SUCCESS) return FALSE;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return FALSE;
  // Registry strings need not carry a terminator, so one is written right after the bytes
  // returned.
  text[size / sizeof(WCHAR)] = 0;
  return TRUE;
}

// True when `text` begins with the maker's name; a shorter text fails at its terminator, so
// nothing past it is read.
BOOL MakerNameStarts(const WCHAR* text) {
  for (DWORD i = 0; kMakerName[i]; ++i) {
    if (text[i] != kMakerName[i]) return FALSE;
  }
  return TRUE;
}

// The candidate of one device interface subkey, when it is a printer of the maker.
BOOL CandidateRead(HKEY classKey, LPCWSTR subkeyName, Candidate* candidate) {
  HKEY subkey = NULL;
  if (RegOpenKeyExW(classKey, subkeyName, 0, KEY_READ, &subkey) != ERROR_SUCCESS) return FALSE;
  BOOL found = FALSE;
  HKEY parameters = NULL;
  if (RegOpenKeyExW(subkey, W("#\\Device Parameters"), 0, KEY_READ, &parameters) == ERROR_SUCCESS) {
    WCHAR description[kValueChars + 1];
    if (StringValueRead(parameters, W("Port Description"), description) && MakerNameStarts(description)) {
      DWORD type = 0;
      DWORD size = sizeof candidate->portNumber;
      // Port Number counts only as a REG_DWORD of exactly four bytes; otherwise the subkey yields
      // no candidate.
      if (RegQueryValueExW(parameters, W("Port Number"), NULL, &type, reinterpret_cast<LPBYTE>(&candidate->portNumber), &size) ==
              ERROR_SUCCESS &&
          type == REG_DWORD && size == sizeof candidate->portNumber && StringValueRead(subkey, W("DeviceInstance"), candidate->instance)) {
        // Interface paths write '#' where device instance IDs have '\', so the instance is
        // rewritten to match the path form.
        for (WCHAR* c = candidate->instance; *c; ++c) {
          if (*c == '\\') *c = '#';
        }
        found = TRUE;
      }
    }
    RegCloseKey(parameters);
  }
  RegCloseKey(subkey);
  return found;
}

// Every printer of the maker in the device class key, in enumeration order.
std::vector<Candidate> CandidatesCollect() {
  std::vector<Candidate> candidates;
  HKEY classKey = NULL;
  // When the class key cannot be opened, the result is simply an empty list.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDeviceClassKey, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return candidates;
  WCHAR name[kSubkeyNameChars];
  for (DWORD index = 0;; ++index) {
    DWORD length = kSubkeyNameChars;
    const LONG status = RegEnumKeyExW(classKey, index, name, &length, NULL, NULL, NULL, NULL);
    if (status == ERROR_MORE_DATA) continue;  // a name too long for any interface of the class
    // Enumeration ends at ERROR_NO_MORE_ITEMS or any other error; subkeys read up to that point
    // are kept.
    if (status != ERROR_SUCCESS) break;
    Candidate candidate;
    if (CandidateRead(classKey, name, &candidate)) candidates.push_back(candidate);
  }
  RegCloseKey(classKey);
  return candidates;
}

// Folds only 'A' to 'Z'; every other character compares as it is.
WCHAR AsciiLower(WCHAR c) { return c >= 'A' && c <= 'Z' ? static_cast<WCHAR>(c - 'A' + 'a') : c; }

BOOL PrefixMatches(const WCHAR* path, const WCHAR* prefix) {
  for (; *prefix; ++path, ++prefix) {
    // A path shorter than the prefix fails at its terminator.
    if (!*path || AsciiLower(*path) != AsciiLower(*prefix)) return FALSE;
  }
  return TRUE;
}

// The present interface of the class whose path starts with `prefix`, ignoring case; empty when none.
std::vector<WCHAR> DevicePathFind(const WCHAR* prefix) {
  std::vector<WCHAR> path;
  // DIGCF_PRESENT limits the set to interfaces of devices plugged in now.
  HDEVINFO set = SetupDiGetClassDevsW(&kUsbPrintInterfaceClass, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) {
    MonLog("No HDEVINFO available for this GUID\n");
    return path;
  }
  SP_DEVICE_INTERFACE_DATA data = {};
  data.cbSize = sizeof data;
  for (DWORD index = 0;; ++index) {
    // This loop normally ends when enumeration fails past the last interface, which is then
    // printed as an error.
    if (!SetupDiEnumDeviceInterfaces(set, NULL, &kUsbPrintInterfaceClass, index, &data)) {
      printf("Error :%d\n", static_cast<int>(GetLastError()));
      break;
    }
    DWORD needed = 0;
    // This call only measures the detail record's size; it passes no buffer and is expected to
    // fail.
    SetupDiGetDeviceInterfaceDetailW(set, &data, NULL, 0, &needed, NULL);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
      printf("Err:%d\n", static_cast<int>(GetLastError()));
      continue;
    }
    // Rounds up to whole DWORDs: needed 166 gives 42 DWORDs, which is 168 bytes.
    std::vector<DWORD> storage(needed / sizeof(DWORD) + 1);  // DWORD-aligned, as the record needs
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    // cbSize takes the fixed record size, not `needed`; the path's length is carried by the buffer
    // size passed below.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, needed, NULL, NULL)) {
      printf("Err:%d\n", static_cast<int>(GetLastError()));
      continue;
    }
    if (PrefixMatches(detail->DevicePath, prefix)) {
      // The copy includes the terminator, so path.data() can be opened directly.
      path.assign(detail->DevicePath, detail->DevicePath + lstrlenW(detail->DevicePath) + 1);
      break;
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  return path;
}

}  // namespace

HANDLE OpenPrinterDevice(LPCWSTR portName) {
  DWORD portNumber = 0;
  if (!PortNumberParse(portName, &portNumber)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::vector<Candidate> candidates = CandidatesCollect();
  const Candidate* chosen = NULL;
  // When several candidates share the port number, the first in enumeration order is used.
  for (const Candidate& candidate : candidates) {
    if (candidate.portNumber == portNumber) {
      chosen = &candidate;
      break;
    }
  }
  if (!chosen) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }

  // Four characters of interface prefix, at most 256 of instance, and a terminator.
  WCHAR prefix[4 + kValueChars + 1];
  lstrcpyW(prefix, kInterfacePrefix);
  lstrcatW(prefix, chosen->instance);
  const std::vector<WCHAR> path = DevicePathFind(prefix);
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(path.data(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                     FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, NULL);
}
