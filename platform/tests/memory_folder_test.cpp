// The memory folder: files of one drive folder kept in the process instead of on the disk,
// with the dispositions, file pointers and results of disk files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kelo_platform.h"
#include "kelo_test_support.h"
#include "win32.h"

namespace {

// Each test gets C:\Temp as the memory folder and gives it up again. SetUp asserts the switch so
// that a refused folder stops the test before any file call reaches the disk. TearDown passes
// nullptr before the machine is torn down, so no memory files reach the next test.
class MemoryFolderTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(KeloPlatformSetMemoryFolder("C:\\Temp"));
  }
  void TearDown() override {
    KeloPlatformSetMemoryFolder(nullptr);
    MachineTest::TearDown();
  }

  // Both share flags are given so that a second handle on an open file can be made, as the pointer
  // test needs.
  static HANDLE Open(const char* path, DWORD access, DWORD disposition) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // A short write counts as a failure: the result is true only when every byte of the text was
  // taken.
  static bool Write(HANDLE file, const std::string& text) {
    DWORD written = 0;
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  }
  // Reads at most `size` bytes from the handle's current pointer and trims the buffer to the count
  // read, so the end of the file gives an empty string. A failed read is reported through EXPECT,
  // and whatever `read` holds is still returned.
  static std::string Read(HANDLE file, DWORD size = 64) {
    std::string buffer(size, '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer.data(), size, &read, nullptr));
    buffer.resize(read);
    return buffer;
  }
  // The whole file as a fresh handle reads it.
  static std::string Content(const char* path) {
    HANDLE file = Open(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string content = Read(file, 4096);
    CloseHandle(file);
    return content;
  }
};

TEST_F(MemoryFolderTest, FilesAreWrittenReadAndDeletedWithoutTouchingTheDisk) {
  // The folder is not on the disk, yet its files can be made: it counts as present.
  ASSERT_FALSE(std::filesystem::exists(HostPath("c:\\temp")));
  HANDLE file = Open("c:\\temp\\a.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_TRUE(Write(file, "hello, memory"));
  EXPECT_EQ(GetFileSize(file, nullptr), 13u);
  // "hello, memory" is 13 bytes, so moving to 7 leaves the 6 bytes "memory" for a request of 64.
  EXPECT_EQ(SetFilePointer(file, 7, nullptr, FILE_BEGIN), 7u);
  EXPECT_EQ(Read(file), "memory");
  EXPECT_TRUE(FlushFileBuffers(file));
  CloseHandle(file);

  // The same file by another spelling of its name.
  EXPECT_EQ(Content("C:\\TEMP\\A.BIN"), "hello, memory");
  EXPECT_EQ(GetFileAttributesA("c:\\temp\\a.bin"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(std::filesystem::exists(HostPath("c:\\temp\\a.bin")));

  // After the delete, both the attribute lookup and a second delete fail with
  // ERROR_FILE_NOT_FOUND, as a missing disk file would.
  EXPECT_TRUE(DeleteFileA("c:\\temp\\a.bin"));
  EXPECT_EQ(GetFileAttributesA("c:\\temp\\a.bin"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(DeleteFileA("c:\\temp\\a.bin"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(MemoryFolderTest, DispositionsBehaveAsOnDisk) {
  EXPECT_EQ(Open("c:\\temp\\x", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Open("c:\\temp\\x", GENERIC_WRITE, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);

  // On a new file, CREATE_ALWAYS leaves the last error at ERROR_SUCCESS. On an existing one it
  // reports ERROR_ALREADY_EXISTS, as tested below.
  HANDLE file = Open("c:\\temp\\x", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(Write(file, "0123456789"));
  CloseHandle(file);

  EXPECT_EQ(Open("c:\\temp\\x", GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

  // OPEN_ALWAYS keeps the content and says it was there; a write overwrites from the start.
  file = Open("c:\\temp\\x", GENERIC_WRITE, OPEN_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_TRUE(Write(file, "ab"));
  CloseHandle(file);
  // "ab" lands on offsets 0 and 1 of "0123456789", and the length stays 10.
  EXPECT_EQ(Content("c:\\temp\\x"), "ab23456789");

  // CREATE_ALWAYS empties it.
  file = Open("c:\\temp\\x", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(file);
  EXPECT_EQ(Content("c:\\temp\\x"), "");

  // A handle does what its access allows, and no overlapped I/O is offered.
  file = Open("c:\\temp\\x", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Write(file, "no"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(file);
  // The share mode is 0 here. The open fails only because of FILE_FLAG_OVERLAPPED.
  EXPECT_EQ(CreateFileA("c:\\temp\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST_F(MemoryFolderTest, EachHandleHasItsOwnPointerAndADeletedFileStaysWithItsHandles) {
  HANDLE writer = Open("c:\\temp\\shared", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Write(writer, "abcdef"));
  HANDLE reader = Open("c:\\temp\\shared", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The writer stands at 6 after "abcdef", and the reader starts at 0. "gh" then goes to offsets 6
  // and 7, making "abcdefgh", and the reader goes on from 3 with "defgh".
  EXPECT_EQ(Read(reader, 3), "abc");  // from the start, not from where the writer stands
  ASSERT_TRUE(Write(writer, "gh"));
  EXPECT_EQ(Read(reader), "defgh");

  // The deleted file's data stays readable through the open handles. The name is gone once the
  // last handle closes.
  ASSERT_TRUE(DeleteFileA("c:\\temp\\shared"));
  EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_BEGIN), 0u);
  EXPECT_EQ(Read(reader), "abcdefgh");
  CloseHandle(reader);
  CloseHandle(writer);
  EXPECT_EQ(Content("c:\\temp\\shared"), "<missing>");
}

TEST_F(MemoryFolderTest, OnlyTheFolderItselfIsInMemoryAndEndingItDropsItsFiles) {
  // HostPath gives the disk location of a drive path. A subfolder of the memory folder and a
  // sibling folder both stay on the disk, so only direct children of C:\Temp live in memory.
  std::filesystem::create_directories(HostPath("c:\\temp\\sub"));
  std::filesystem::create_directories(HostPath("c:\\other"));
  for (const char* path : {"c:\\temp\\sub\\on-disk", "c:\\other\\on-disk"}) {
    HANDLE file = Open(path, GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    CloseHandle(file);
    EXPECT_TRUE(std::filesystem::exists(HostPath(path))) << path;
  }

  HANDLE file = Open("c:\\temp\\kept", GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // Ending the memory folder drops its files. Turning it on again gives an empty folder, not the
  // old one.
  ASSERT_TRUE(KeloPlatformSetMemoryFolder(nullptr));
  // Back on the disk, where the folder does not exist.
  EXPECT_EQ(GetFileAttributesA("c:\\temp\\kept"), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(KeloPlatformSetMemoryFolder("c:\\temp"));
  EXPECT_EQ(Content("c:\\temp\\kept"), "<missing>");

  // A UNC path is refused with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(KeloPlatformSetMemoryFolder("\\\\server\\share"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
