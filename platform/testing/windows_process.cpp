/*
 * Starts Windows programs with their standard streams on anonymous pipes and collects what they
 * print. RunWindowsProgram makes an inheritable stdin pipe and two OutputPipe objects, starts the
 * process with handle inheritance, and closes the parent's copies of the child's ends. It then
 * feeds stdin and drains stdout and stderr on three threads while waiting at most kProgramBoundMs
 * for the process. ReadPipeToEnd keeps reading until the pipe breaks, which happens only once
 * every write end is closed.
 */
#include "windows_process.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kelo::testing {
namespace {

// Long enough for any program of the tests on a loaded machine; a program still running then
// is hung.
constexpr DWORD kProgramBoundMs = 60000;

}  // namespace

std::string WindowsPathOfHost(const std::string& hostPath) {
  // Prefixes the drive and turns each slash around, so "/tmp/a" becomes "Z:\tmp\a".
  std::string path = "Z:" + hostPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string ReadPipeToEnd(HANDLE readEnd) {
  std::string data;
  std::vector<char> buffer(65536);
  DWORD got = 0;
  // Each successful read appends what it got. The loop ends at the first failing read, which the
  // next line expects to be the broken pipe of closed writers.
  while (ReadFile(readEnd, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
    data.append(buffer.data(), got);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  return data;
}

OutputPipe::OutputPipe() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  EXPECT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  EXPECT_TRUE(SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0));
}

OutputPipe::~OutputPipe() {
  CloseWriteEnd();
  if (read) CloseHandle(read);
}

void OutputPipe::CloseWriteEnd() {
  if (write) CloseHandle(write);
  write = nullptr;
}

WindowsRun RunWindowsProgram(const std::string& commandLine, const std::string& input, const char* currentDirectory,
                             const char* application) {
  WindowsRun run;
  OutputPipe out, err;
  // The child reads stdin: its read end is the inheritable one.
  HANDLE inRead = nullptr, inWrite = nullptr;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  EXPECT_TRUE(CreatePipe(&inRead, &inWrite, &inherit, 0));
  EXPECT_TRUE(SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0));

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION information{};
  std::string line = commandLine;
  run.started = CreateProcessA(application, line.data(), nullptr, nullptr, TRUE, 0, nullptr, currentDirectory, &startup, &information);
  run.startError = run.started ? ERROR_SUCCESS : GetLastError();
  // The parent's copies of the child's ends must close here: otherwise the readers would never see
  // the pipe break, and the child would never see the end of its stdin.
  CloseHandle(inRead);
  out.CloseWriteEnd();
  err.CloseWriteEnd();
  if (!run.started) {
    CloseHandle(inWrite);
    return run;
  }

  // stdin is written on its own thread, so a child that fills stdout before reading its input
  // cannot stall the parent in WriteFile while nobody reads.
  std::thread feeder([&] {
    DWORD written = 0;
    if (!input.empty()) WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(inWrite);
  });
  std::thread outReader([&] { run.out = ReadPipeToEnd(out.read); });
  std::thread errReader([&] { run.err = ReadPipeToEnd(err.read); });
  // The readers end when the program does: its copies are the last write ends.
  if (WaitForSingleObject(information.hProcess, kProgramBoundMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end: " << commandLine;
    // Terminating the program closes its write ends, which lets the reader threads below finish.
    TerminateProcess(information.hProcess, 1);
  }
  outReader.join();
  errReader.join();
  feeder.join();
  EXPECT_TRUE(GetExitCodeProcess(information.hProcess, &run.exitCode));
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
  return run;
}

}  // namespace kelo::testing
