// A program for the process tests to start; it talks through its standard handles.
//   process_helper describe [ARG...]   writes "image=" its executable's Windows path,
//                                      "root=" its machine root, "folder=" its current host
//                                      folder, then "arg=" each ARG, one line each
//   process_helper echo                copies its stdin to its stdout until the input ends
//   process_helper flood BYTES         writes BYTES bytes of the pattern 0, 1, .. 250, 0, ..
//                                      to stdout and "done" to stderr
//   process_helper exit CODE           exits with CODE
//   process_helper sleep               sleeps until it is killed
// Bad use exits with 99.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "kelo_platform.h"

namespace {

constexpr int kBadUse = 99;

bool Write(DWORD which, const std::string& text) {
  DWORD written = 0;
  return WriteFile(GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

int Describe(int argc, char** argv) {
  char image[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, image, MAX_PATH);
  std::error_code ignored;
  std::string text = std::string("image=") + image + "\nroot=" + KeloPlatformGetRoot() +
                     "\nfolder=" + std::filesystem::current_path(ignored).string() + "\n";
  for (int i = 2; i < argc; ++i) text += std::string("arg=") + argv[i] + "\n";
  return Write(STD_OUTPUT_HANDLE, text) ? 0 : 1;
}

int Echo() {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    if (!Write(STD_OUTPUT_HANDLE, std::string(buffer, got))) return 1;
  }
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : 2;
}

int Flood(unsigned long bytes) {
  std::string piece(65536, '\0');
  unsigned long sent = 0;
  while (sent < bytes) {
    const unsigned long size = std::min<unsigned long>(piece.size(), bytes - sent);
    for (unsigned long i = 0; i < size; ++i) piece[i] = static_cast<char>((sent + i) % 251);
    if (!Write(STD_OUTPUT_HANDLE, piece.substr(0, size))) return 1;
    sent += size;
  }
  return Write(STD_ERROR_HANDLE, "done") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "describe") return Describe(argc, argv);
  if (command == "echo" && argc == 2) return Echo();
  if (command == "flood" && argc == 3) return Flood(std::strtoul(argv[2], nullptr, 10));
  if (command == "exit" && argc == 3) return std::atoi(argv[2]);
  if (command == "sleep" && argc == 2) {
    for (;;) Sleep(INFINITE);
  }
  return kBadUse;
}
