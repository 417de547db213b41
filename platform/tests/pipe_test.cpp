// Anonymous pipes in the process and as the standard streams of a child; handle inheritance.
#include <gtest/gtest.h>

#include <string>

#include "kelo_test_support.h"
#include "windows_process.h"

namespace {

using kelo::testing::OutputPipe;
using kelo::testing::ReadPipeToEnd;
using kelo::testing::RunWindowsProgram;
using kelo::testing::WindowsPathOfHost;

class PipeTest : public kelo::testing::MachineTest {
 protected:
  // The quotes keep the helper's Windows path one argument even if it contains spaces.
  static std::string Helper() { return "\"" + WindowsPathOfHost(KELO_PROCESS_HELPER) + ".exe\""; }

  static void Write(HANDLE end, const std::string& text) {
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(end, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    EXPECT_EQ(written, text.size());
  }
};

TEST_F(PipeTest, AReadTakesWhatHasArrivedAndTheEndIsABrokenPipe) {
  OutputPipe pipe;
  Write(pipe.write, "abc");
  char buffer[100];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(pipe.read, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "abc");
  Write(pipe.write, "de");
  pipe.CloseWriteEnd();
  ASSERT_TRUE(ReadFile(pipe.read, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "de");
  // Once the writer is closed and all data taken, ReadFile fails with ERROR_BROKEN_PIPE and zero
  // bytes instead of succeeding with zero.
  EXPECT_FALSE(ReadFile(pipe.read, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  EXPECT_EQ(got, 0u);
}

TEST_F(PipeTest, AWriteWithoutAReaderFailsWithNoData) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  CloseHandle(read);
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(write, "x", 1, &written, nullptr));
  // With the read end closed the write fails with ERROR_NO_DATA and nothing is written.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
  CloseHandle(write);
}

TEST_F(PipeTest, PeekShowsWhatWaitsWithoutTakingIt) {
  OutputPipe pipe;
  Write(pipe.write, "hello");
  char peeked[3];
  // The outputs are preset so a value left untouched shows: five bytes wait, three are copied, and
  // 0 bytes are left of a message.
  DWORD copied = 0, available = 0, left = 7;
  ASSERT_TRUE(PeekNamedPipe(pipe.read, peeked, sizeof peeked, &copied, &available, &left));
  EXPECT_EQ(std::string(peeked, copied), "hel");
  EXPECT_EQ(available, 5u);
  EXPECT_EQ(left, 0u);
  pipe.CloseWriteEnd();
  EXPECT_EQ(ReadPipeToEnd(pipe.read), "hello");
  // After the data is drained and the writer closed, even a peek fails with ERROR_BROKEN_PIPE.
  EXPECT_FALSE(PeekNamedPipe(pipe.read, nullptr, 0, nullptr, &available, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

TEST_F(PipeTest, InheritanceIsAFlagOfEachHandle) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  // Preset to 7 so a call that leaves it alone fails the check; a new pipe's handles are not
  // inheritable.
  DWORD flags = 7;
  EXPECT_TRUE(GetHandleInformation(read, &flags));
  EXPECT_EQ(flags, 0u);
  EXPECT_TRUE(SetHandleInformation(write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
  EXPECT_TRUE(GetHandleInformation(write, &flags));
  EXPECT_EQ(flags, static_cast<DWORD>(HANDLE_FLAG_INHERIT));
  EXPECT_TRUE(GetHandleInformation(read, &flags));
  EXPECT_EQ(flags, 0u);
  // HANDLE_FLAG_PROTECT_FROM_CLOSE is refused with ERROR_NOT_SUPPORTED.
  EXPECT_FALSE(SetHandleInformation(write, HANDLE_FLAG_PROTECT_FROM_CLOSE, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  CloseHandle(read);
  CloseHandle(write);
  // A closed handle is no longer known, so its information cannot be read.
  EXPECT_FALSE(GetHandleInformation(write, &flags));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(PipeTest, StandardInputComesThroughAPipeToItsEnd) {
  const std::string input = "first line\nsecond line\n";
  const auto run = RunWindowsProgram(Helper() + " echo", input);
  ASSERT_TRUE(run.started) << run.startError;
  EXPECT_EQ(run.out, input);
  // The child read its input to ERROR_BROKEN_PIPE.
  EXPECT_EQ(run.exitCode, 0u);
}

TEST_F(PipeTest, ALargeOutputArrivesWhole) {
  constexpr size_t kSize = size_t{6} << 20;
  const auto run = RunWindowsProgram(Helper() + " flood " + std::to_string(kSize));
  ASSERT_TRUE(run.started) << run.startError;
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.err, "done");
  ASSERT_EQ(run.out.size(), kSize);
  size_t mismatches = 0;
  // Counts the bytes that differ from i % 251, the helper's flood pattern, so a failure reports a
  // number instead of printing 6 MiB.
  for (size_t i = 0; i < kSize; ++i) mismatches += static_cast<unsigned char>(run.out[i]) != i % 251;
  EXPECT_EQ(mismatches, 0u);
}

// Whether a sleeping child holds the write end is seen without blocking: once the parent's
// copy is closed, the pipe is broken unless the child has one. A child lets go of the
// descriptors it does not keep as it starts its program, a moment after CreateProcess returns.
TEST_F(PipeTest, OnlyInheritableStandardHandlesReachTheChild) {
  // Each case leaves out one of the three conditions: an inheritable handle, bInheritHandles TRUE,
  // or the pipe given as standard output. In every case the child must end up without the write
  // end.
  const struct {
    bool inheritableHandle;
    BOOL inheritHandles;
    bool asStdout;
  } cases[] = {
      {false, TRUE, true},
      {true, FALSE, true},
      {true, TRUE, false},
  };
  const auto broken = [](HANDLE read) {
    DWORD available = 0;
    return !PeekNamedPipe(read, nullptr, 0, nullptr, &available, nullptr) && GetLastError() == ERROR_BROKEN_PIPE;
  };
  for (const auto& c : cases) {
    OutputPipe pipe;
    // Sets or clears the inherit flag on the write end, whichever the case needs.
    SetHandleInformation(pipe.write, HANDLE_FLAG_INHERIT, c.inheritableHandle ? HANDLE_FLAG_INHERIT : 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = c.asStdout ? pipe.write : nullptr;
    PROCESS_INFORMATION child{};
    std::string line = Helper() + " sleep";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, c.inheritHandles, 0, nullptr, nullptr, &startup, &child));
    pipe.CloseWriteEnd();
    // Polled rather than checked once, because the child lets go of descriptors it does not keep
    // only a moment after CreateProcessA returns.
    EXPECT_TRUE(kelo::testing::WaitForCondition([&] { return broken(pipe.read); }))
        << c.inheritableHandle << c.inheritHandles << c.asStdout;
    EXPECT_TRUE(TerminateProcess(child.hProcess, 1));
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
}

// The standard handle the child inherits keeps the pipe open until the child ends.
TEST_F(PipeTest, AnInheritedStandardHandleKeepsThePipeOpenWhileTheChildRuns) {
  OutputPipe pipe;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = pipe.write;
  PROCESS_INFORMATION child{};
  std::string line = Helper() + " sleep";
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child));
  pipe.CloseWriteEnd();
  DWORD available = 7;
  // The child's inherited copy keeps the pipe open: the peek succeeds with nothing available
  // instead of failing as broken.
  EXPECT_TRUE(PeekNamedPipe(pipe.read, nullptr, 0, nullptr, &available, nullptr));
  EXPECT_EQ(available, 0u);
  EXPECT_TRUE(TerminateProcess(child.hProcess, 1));
  // Once the terminated child's copy is gone, reading to the end returns nothing rather than
  // blocking.
  EXPECT_EQ(ReadPipeToEnd(pipe.read), "");
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
}

TEST_F(PipeTest, TheStandardHandlesCanBeReplaced) {
  const HANDLE original = GetStdHandle(STD_OUTPUT_HANDLE);
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), original);
  OutputPipe pipe;
  ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, pipe.write));
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), pipe.write);
  ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, original));
  // A value that is not one of the standard handle selectors yields INVALID_HANDLE_VALUE with
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(GetStdHandle(0x1234), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
