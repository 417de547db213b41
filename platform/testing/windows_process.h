// Windows programs a test starts through CreateProcess, with their standard streams on
// anonymous pipes of the stand-in. Every wait is bounded.
#pragma once

#include <string>

#include "win32.h"

namespace kelo::testing {

struct WindowsRun {
  BOOL started = FALSE;
  DWORD startError = ERROR_SUCCESS;  // CreateProcess's last error when it failed
  DWORD exitCode = STILL_ACTIVE;     // STILL_ACTIVE when it did not end in time (it is killed then)
  std::string out;
  std::string err;
};

// The drive path ("Z:\...") of a host path.
std::string WindowsPathOfHost(const std::string& hostPath);

// Reads a pipe's read end until every write end is closed; fails the test when the end is
// not ERROR_BROKEN_PIPE.
std::string ReadPipeToEnd(HANDLE readEnd);

// Runs `commandLine` (CreateProcessA with a null application name, or `application`) to its
// end: `input` is written to its stdin, which is then closed; its stdout and stderr are read
// as they come. `currentDirectory` is lpCurrentDirectory.
WindowsRun RunWindowsProgram(const std::string& commandLine, const std::string& input = "", const char* currentDirectory = nullptr,
                             const char* application = nullptr);

// A pipe whose ends close with the object; the write end is inheritable, the read end not.
class OutputPipe {
 public:
  OutputPipe();
  ~OutputPipe();
  OutputPipe(const OutputPipe&) = delete;
  OutputPipe& operator=(const OutputPipe&) = delete;

  // Closes the parent's write end, so that the read end ends when the child's copy closes.
  void CloseWriteEnd();

  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

}  // namespace kelo::testing
