// A second process for the registry tests; it finds the machine through KELO_ROOT.
//   registry_helper set-string KEY NAME TEXT      HKLM\KEY gets NAME = TEXT (REG_SZ)
//   registry_helper expect-string KEY NAME TEXT   exit 0 when HKLM\KEY has NAME = TEXT
//   registry_helper write-many KEY PREFIX COUNT   for i below COUNT: creates HKLM\KEY\PREFIXi
//                                                 and sets PREFIXi = i (REG_DWORD) on HKLM\KEY
//   registry_helper delete-key KEY                deletes HKLM\KEY
// Exit code 0 on success, 1 when an expectation fails, 2 on a registry error or bad use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32.h"

namespace {

int Fail(const char* what, LSTATUS status) {
  std::fprintf(stderr, "registry_helper: %s failed with %d\n", what, static_cast<int>(status));
  return 2;
}

int SetString(const char* key, const char* name, const char* text) {
  HKEY opened;
  LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr);
  if (status != ERROR_SUCCESS) return Fail("RegCreateKeyExA", status);
  status = RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(opened);
  return status == ERROR_SUCCESS ? 0 : Fail("RegSetValueExA", status);
}

int ExpectString(const char* key, const char* name, const char* text) {
  HKEY opened;
  LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened);
  if (status != ERROR_SUCCESS) return Fail("RegOpenKeyExA", status);
  char buffer[512];
  DWORD type = 0;
  DWORD size = sizeof buffer;
  status = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS) return Fail("RegQueryValueExA", status);
  return type == REG_SZ && size == std::strlen(text) + 1 && std::memcmp(buffer, text, size) == 0 ? 0 : 1;
}

int WriteMany(const char* key, const char* prefix, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    HKEY opened;
    LSTATUS status =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(key) + "\\" + name).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr);
    if (status != ERROR_SUCCESS) return Fail("RegCreateKeyExA", status);
    RegCloseKey(opened);
    status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE, &opened);
    if (status != ERROR_SUCCESS) return Fail("RegOpenKeyExA", status);
    const DWORD value = static_cast<DWORD>(i);
    status = RegSetValueExA(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) return Fail("RegSetValueExA", status);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "set-string" && argc == 5) return SetString(argv[2], argv[3], argv[4]);
  if (command == "expect-string" && argc == 5) return ExpectString(argv[2], argv[3], argv[4]);
  if (command == "write-many" && argc == 5) return WriteMany(argv[2], argv[3], std::atoi(argv[4]));
  if (command == "delete-key" && argc == 3) {
    const LSTATUS status = RegDeleteKeyA(HKEY_LOCAL_MACHINE, argv[2]);
    return status == ERROR_SUCCESS ? 0 : Fail("RegDeleteKeyA", status);
  }
  std::fprintf(stderr, "registry_helper: bad arguments\n");
  return 2;
}
