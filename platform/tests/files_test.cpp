/*
 * Exercises the machine's Win32 file calls against the host folders behind its drives. A path such
 * as c:\temp\x lives under root() at /c/temp/x, its name is matched in any case, and narrow names
 * are read as UTF-8. FilesTest makes c:\temp before each test, and its Put, Content, Exists and
 * MakeReadOnly helpers work on host files through HostPath, so setup and results bypass the calls
 * under test. Handle closes what it holds at scope end, and kUnset is set as the last error before
 * calls whose effect on it is checked.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "kelo_test_support.h"
#include "win32.h"

namespace {

using kelo::testing::ReadHostFile;

constexpr DWORD kUnset = 0xDEADBEEF;  // a last error no call sets

// Owns one handle and closes it when destroyed; copying is deleted so no handle is closed twice.
// An invalid handle is not closed, so a temporary built from a failed open keeps that open's last
// error for the check after it.
struct Handle {
  HANDLE value;
  explicit Handle(HANDLE h) : value(h) {}
  ~Handle() {
    if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // Converts to HANDLE so a Handle can be passed straight to the file calls.
  operator HANDLE() const { return value; }
  bool valid() const { return value != INVALID_HANDLE_VALUE; }
};

class FilesTest : public kelo::testing::MachineTest {
 protected:
  // The base setup runs first; c:\temp then exists as a host folder in every test.
  void SetUp() override {
    MachineTest::SetUp();
    std::filesystem::create_directories(HostPath("c:\\temp"));
  }

  // Writes the host file directly and in binary, so content is exact and is set up without
  // CreateFile.
  void Put(const std::string& windowsPath, const std::string& content) {
    std::ofstream(HostPath(windowsPath), std::ios::binary) << content;
  }
  std::string Content(const std::string& windowsPath) const { return ReadHostFile(HostPath(windowsPath)); }
  bool Exists(const std::string& windowsPath) const { return std::filesystem::exists(HostPath(windowsPath)); }
  // 0444 leaves only read permission, which the machine reports as FILE_ATTRIBUTE_READONLY.
  void MakeReadOnly(const std::string& windowsPath) { ASSERT_EQ(chmod(HostPath(windowsPath).c_str(), 0444), 0); }

  // Shares reading and writing so that tests can hold several handles on one file at once.
  static HANDLE Open(const char* path, DWORD access, DWORD disposition) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // One ReadFile of at most 256 bytes from the current pointer, enough for every content these
  // tests write.
  static std::string ReadAll(HANDLE file) {
    char buffer[256];
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    return std::string(buffer, read);
  }
  // Fails the test unless every byte is written.
  static void Write(HANDLE file, const std::string& text) {
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    ASSERT_EQ(written, text.size());
  }
};

TEST_F(FilesTest, DrivePathsNameOneFileWhateverTheirCase) {
  {
    Handle created(Open("C:\\Temp\\Label.TXT", GENERIC_WRITE, CREATE_NEW));
    ASSERT_TRUE(created.valid()) << GetLastError();
    Write(created, "label");
  }
  // The file created as Label.TXT is found on the host under the lower-case name label.txt.
  EXPECT_EQ(ReadHostFile(root() + "/c/temp/label.txt"), "label");

  Handle wide(CreateFileW(u"c:\\temp\\label.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(wide.valid());
  EXPECT_EQ(ReadAll(wide), "label");

  // CREATE_NEW with other capitals finds the same file and fails with ERROR_FILE_EXISTS.
  EXPECT_FALSE(Handle(Open("c:\\TEMP\\LABEL.txt", GENERIC_WRITE, CREATE_NEW)).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

TEST_F(FilesTest, NarrowNamesAreUtf8) {
  // The narrow path holds the UTF-8 bytes C3 A9 of é. So the wide name with U+00E9 and the host
  // name with the same bytes both name this file.
  Handle created(Open("c:\\temp\\\xC3\xA9tiquette.txt", GENERIC_WRITE, CREATE_NEW));
  ASSERT_TRUE(created.valid());
  EXPECT_EQ(GetFileAttributesW(u"c:\\temp\\\u00E9tiquette.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(std::filesystem::exists(root() + "/c/temp/\xC3\xA9tiquette.txt"));
}

TEST_F(FilesTest, PathsWithoutAPlaceOrNoPathAreRefused) {
  const struct {
    const char* path;
    DWORD error;
  } cases[] = {
      {"\\\\server\\share\\x", ERROR_PATH_NOT_FOUND},
      {"", ERROR_PATH_NOT_FOUND},
      {nullptr, ERROR_INVALID_PARAMETER},
  };
  // A UNC path and an empty path have no drive and fail with ERROR_PATH_NOT_FOUND; a null path
  // fails with ERROR_INVALID_PARAMETER.
  for (const auto& c : cases) {
    SetLastError(kUnset);
    EXPECT_FALSE(Handle(Open(c.path, GENERIC_READ, OPEN_ALWAYS)).valid()) << (c.path ? c.path : "null");
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? c.path : "null");
  }
  // A disposition of 0 is refused.
  EXPECT_FALSE(Handle(Open("c:\\temp\\x", GENERIC_READ, 0)).valid());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// What stands at the path before a case: a file, nothing, nothing with the folder missing too, or
// a folder.
enum class Before { File, Nothing, NoFolder, Folder };

TEST_F(FilesTest, DispositionsHaveTheirWindowsResults) {
  const struct {
    DWORD disposition;
    Before before;
    bool opens;
    DWORD error;
    const char* after;  // content afterwards; null when there is no file
  } cases[] = {
      {CREATE_NEW, Before::File, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_NEW, Before::Nothing, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, Before::NoFolder, false, ERROR_PATH_NOT_FOUND, nullptr},
      {CREATE_NEW, Before::Folder, false, ERROR_FILE_EXISTS, nullptr},
      {CREATE_ALWAYS, Before::File, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, Before::Nothing, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, Before::NoFolder, false, ERROR_PATH_NOT_FOUND, nullptr},
      {CREATE_ALWAYS, Before::Folder, false, ERROR_ACCESS_DENIED, nullptr},
      {OPEN_EXISTING, Before::File, true, ERROR_SUCCESS, "old"},
      {OPEN_EXISTING, Before::Nothing, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, Before::NoFolder, false, ERROR_PATH_NOT_FOUND, nullptr},
      {OPEN_EXISTING, Before::Folder, false, ERROR_ACCESS_DENIED, nullptr},
      {OPEN_ALWAYS, Before::File, true, ERROR_ALREADY_EXISTS, "old"},
      {OPEN_ALWAYS, Before::Nothing, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, Before::NoFolder, false, ERROR_PATH_NOT_FOUND, nullptr},
      {OPEN_ALWAYS, Before::Folder, false, ERROR_ACCESS_DENIED, nullptr},
      {TRUNCATE_EXISTING, Before::File, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, Before::Nothing, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, Before::NoFolder, false, ERROR_PATH_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, Before::Folder, false, ERROR_ACCESS_DENIED, nullptr},
  };
  int index = 0;
  for (const auto& c : cases) {
    // Each case gets its own folder, case0, case1 and so on, so no case sees another's files.
    const std::string folder = "c:\\temp\\case" + std::to_string(index++);
    std::string path = folder + "\\file";
    // The case folder itself is not made here, so both it and missing are absent.
    if (c.before == Before::NoFolder) {
      path = folder + "\\missing\\file";
    } else {
      std::filesystem::create_directories(HostPath(folder));
    }
    if (c.before == Before::File) Put(path, "old");
    // A folder is made at the very path the call will open.
    if (c.before == Before::Folder) std::filesystem::create_directories(HostPath(path));
    const std::string label = path + " disposition " + std::to_string(c.disposition);

    // Successful cases expect ERROR_SUCCESS or ERROR_ALREADY_EXISTS, not kUnset, so CreateFile
    // sets the last error on success too.
    SetLastError(kUnset);
    {
      Handle file(Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, c.disposition));
      EXPECT_EQ(file.valid(), c.opens) << label;
      EXPECT_EQ(GetLastError(), c.error) << label;
    }
    if (c.after) {
      EXPECT_EQ(Content(path), c.after) << label;
    } else if (c.before != Before::Folder) {
      EXPECT_FALSE(Exists(path)) << label;
    }
  }
}

TEST_F(FilesTest, ReadOnlyFilesRefuseWritesButNotReads) {
  Put("c:\\temp\\ro", "kept");
  MakeReadOnly("c:\\temp\\ro");
  // Even CREATE_ALWAYS, which would empty the file, is refused with ERROR_ACCESS_DENIED when write
  // access is asked for.
  for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    EXPECT_FALSE(Handle(Open("c:\\temp\\ro", GENERIC_WRITE, disposition)).valid()) << disposition;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << disposition;
  }
  Handle reader(Open("c:\\temp\\ro", GENERIC_READ, OPEN_EXISTING));
  ASSERT_TRUE(reader.valid());
  EXPECT_EQ(ReadAll(reader), "kept");
}

TEST_F(FilesTest, AppendOnlyWritesGoToTheEnd) {
  Put("c:\\temp\\log", "abc");
  Handle first(Open("c:\\temp\\log", FILE_APPEND_DATA, OPEN_EXISTING));
  Handle second(Open("c:\\temp\\log", FILE_APPEND_DATA, OPEN_EXISTING));
  ASSERT_TRUE(first.valid() && second.valid());
  // Both handles hold FILE_APPEND_DATA only, so moving the pointer to 0 has no effect. Each write
  // lands at the current end, and the three alternating writes give abc123.
  EXPECT_EQ(SetFilePointer(first, 0, nullptr, FILE_BEGIN), 0u);
  Write(first, "1");
  Write(second, "2");
  Write(first, "3");
  EXPECT_EQ(Content("c:\\temp\\log"), "abc123");

  char byte;
  DWORD read;
  // An append-only handle cannot read.
  EXPECT_FALSE(ReadFile(first, &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // A plain writer writes where its pointer is.
  Handle writer(Open("c:\\temp\\log", GENERIC_WRITE, OPEN_EXISTING));
  // This handle's pointer starts at 0, so X replaces the a.
  Write(writer, "X");
  EXPECT_EQ(Content("c:\\temp\\log"), "Xbc123");
}

TEST_F(FilesTest, FilePointerSizeAndReadsAtTheEnd) {
  Handle file(Open("c:\\temp\\data", GENERIC_READ | GENERIC_WRITE, CREATE_NEW));
  Write(file, "0123456789");
  DWORD high = 7;
  // high starts at 7, so the check shows GetFileSize writes the upper half, which is 0 for ten
  // bytes.
  EXPECT_EQ(GetFileSize(file, &high), 10u);
  EXPECT_EQ(high, 0u);

  // 4 before the end of ten bytes is offset 6, from where ReadAll gets the last four bytes.
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  EXPECT_EQ(ReadAll(file), "6789");
  DWORD read = 99;
  char byte;
  EXPECT_TRUE(ReadFile(file, &byte, 1, &read, nullptr));  // at the end: success with nothing
  EXPECT_EQ(read, 0u);

  // 11 before the end would be -1. The move fails with ERROR_NEGATIVE_SEEK and the pointer stays
  // at 10.
  EXPECT_EQ(SetFilePointer(file, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);

  LONG moveHigh = 1;
  // With moveHigh = 1 the target is 2^32 + 2 = 4294967298. The low half, 2, is returned and
  // moveHigh keeps 1.
  EXPECT_EQ(SetFilePointer(file, 2, &moveHigh, FILE_BEGIN), 2u);
  EXPECT_EQ(moveHigh, 1);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);  // 4 GiB + 2 has no 32-bit form
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A handle with write access can flush.
  EXPECT_TRUE(FlushFileBuffers(file));
}

TEST_F(FilesTest, SynchronousHandleWithARecordReadsAtItsOffset) {
  Put("c:\\temp\\data", "0123456789");
  Handle file(Open("c:\\temp\\data", GENERIC_READ, OPEN_EXISTING));
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED record{};
  // Offset 2 in the record chooses where to read on a handle not opened for overlapped use. The
  // event is manual-reset and starts unsignalled.
  record.Offset = 2;
  record.hEvent = event;
  char buffer[2];
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, &record));
  EXPECT_EQ(std::string(buffer, read), "23");
  // The record receives the status and the byte count, 2, and the event is set.
  EXPECT_EQ(record.Internal, static_cast<ULONG_PTR>(STATUS_WAIT_0));
  EXPECT_EQ(record.InternalHigh, 2u);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  // The pointer ends after the bytes read, at 2 + 2 = 4.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 4u);

  record.Offset = 10;
  // At offset 10, the end, a read with a record fails with ERROR_HANDLE_EOF. A read at the end
  // without a record succeeds with 0 bytes.
  EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &read, &record));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  CloseHandle(event);
}

TEST_F(FilesTest, TransfersNeedTheRightHandle) {
  Put("c:\\temp\\data", "x");
  Handle reader(Open("c:\\temp\\data", GENERIC_READ, OPEN_EXISTING));
  Handle writer(Open("c:\\temp\\data", GENERIC_WRITE, OPEN_EXISTING));
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  char byte = 'y';
  DWORD count;
  // Writing and flushing need write access and reading needs read access; each wrong use fails
  // with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(WriteFile(reader, &byte, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(FlushFileBuffers(reader));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(ReadFile(writer, &byte, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // An event is not a file and a closed handle is no handle, so both fail with
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(ReadFile(event, &byte, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
  EXPECT_FALSE(ReadFile(event, &byte, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FilesTest, AttributesOfWhatIsThereAndWhatIsNot) {
  Put("c:\\temp\\file", "x");
  Put("c:\\temp\\ro", "x");
  MakeReadOnly("c:\\temp\\ro");
  const struct {
    const char* path;
    DWORD attributes;
    DWORD error;
  } cases[] = {
      {"C:\\TEMP", FILE_ATTRIBUTE_DIRECTORY, kUnset},
      {"c:\\temp\\file", FILE_ATTRIBUTE_NORMAL, kUnset},
      {"c:\\temp\\ro", FILE_ATTRIBUTE_READONLY, kUnset},
      {"c:\\temp\\missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {"c:\\temp\\missing\\file", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {"c:\\temp\\file\\below", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {"\\\\server\\share", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
  };
  // Found entries leave the last error at kUnset. A missing name fails with ERROR_FILE_NOT_FOUND,
  // while a missing folder, a path below a file, or a UNC path fails with ERROR_PATH_NOT_FOUND.
  for (const auto& c : cases) {
    SetLastError(kUnset);
    EXPECT_EQ(GetFileAttributesA(c.path), c.attributes) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
}

TEST_F(FilesTest, FoldersAreCreatedOnceAndOnlyUnderAFolder) {
  EXPECT_TRUE(CreateDirectoryA("c:\\temp\\New", nullptr));
  // The folder created as New is found as new under other capitals.
  EXPECT_EQ(GetFileAttributesW(u"C:\\Temp\\new"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_FALSE(CreateDirectoryW(u"c:\\temp\\new", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA("c:\\temp\\missing\\new", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FilesTest, DeletingFiles) {
  Put("c:\\temp\\file", "x");
  Put("c:\\temp\\ro", "x");
  MakeReadOnly("c:\\temp\\ro");
  // The name is matched whatever its case.
  EXPECT_TRUE(DeleteFileA("C:\\Temp\\File"));
  EXPECT_FALSE(Exists("c:\\temp\\file"));
  const struct {
    const char* path;
    DWORD error;
  } refused[] = {
      {"c:\\temp\\file", ERROR_FILE_NOT_FOUND},
      {"c:\\temp\\missing\\file", ERROR_PATH_NOT_FOUND},
      {"c:\\temp", ERROR_ACCESS_DENIED},
      {"c:\\temp\\ro", ERROR_ACCESS_DENIED},
  };
  // Each of these deletes is refused: a file just deleted, a file under a missing folder, a
  // folder, and a read-only file. The read-only file stays.
  for (const auto& c : refused) {
    EXPECT_FALSE(DeleteFileW(std::u16string(c.path, c.path + std::strlen(c.path)).c_str())) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(Exists("c:\\temp\\ro"));
}

// The names in a host folder, as a set so that listing order does not matter.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(FilesTest, CopyReplacesWholeFilesOnlyWhenAllowed) {
  Put("c:\\temp\\a", "new contents");
  Put("c:\\temp\\b", "old");
  // With TRUE as the last argument an existing target is refused; with FALSE it is replaced.
  EXPECT_TRUE(CopyFileA("c:\\temp\\a", "c:\\temp\\c", TRUE));
  EXPECT_EQ(Content("c:\\temp\\c"), "new contents");

  EXPECT_FALSE(CopyFileA("c:\\temp\\a", "c:\\temp\\b", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(Content("c:\\temp\\b"), "old");

  // The target is replaced whole: a reader of the old file keeps reading the old file.
  Handle oldReader(Open("c:\\temp\\b", GENERIC_READ, OPEN_EXISTING));
  EXPECT_TRUE(CopyFileW(u"C:\\TEMP\\A", u"c:\\temp\\b", FALSE));
  EXPECT_EQ(Content("c:\\temp\\b"), "new contents");
  EXPECT_EQ(ReadAll(oldReader), "old");
  EXPECT_EQ(Content("c:\\temp\\a"), "new contents");
  // Only a, b and c remain, so the copies leave no other file in the folder.
  EXPECT_EQ(Names(HostPath("c:\\temp")), (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(FilesTest, CopyFailures) {
  Put("c:\\temp\\a", "x");
  Put("c:\\temp\\ro", "x");
  MakeReadOnly("c:\\temp\\ro");
  const struct {
    const char* from;
    const char* to;
    DWORD error;
  } cases[] = {
      {"c:\\temp\\missing", "c:\\temp\\b", ERROR_FILE_NOT_FOUND},
      {"c:\\temp\\missing\\a", "c:\\temp\\b", ERROR_PATH_NOT_FOUND},
      {"c:\\temp\\a", "c:\\temp\\missing\\b", ERROR_PATH_NOT_FOUND},
      {"c:\\temp\\a", "c:\\temp\\ro", ERROR_ACCESS_DENIED},
      {"c:\\temp\\a", "c:\\temp", ERROR_ACCESS_DENIED},
      {"c:\\temp", "c:\\temp\\b", ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CopyFileA(c.from, c.to, FALSE)) << c.from << " -> " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " -> " << c.to;
  }
  // None of the failed copies leaves a file behind; only a and ro remain.
  EXPECT_EQ(Names(HostPath("c:\\temp")), (std::set<std::string>{"a", "ro"}));
}

TEST_F(FilesTest, CopyKeepsTheReadOnlyAttribute) {
  Put("c:\\temp\\ro", "x");
  MakeReadOnly("c:\\temp\\ro");
  EXPECT_TRUE(CopyFileA("c:\\temp\\ro", "c:\\temp\\copy", FALSE));
  // The copy of a read-only file is read-only too.
  EXPECT_EQ(GetFileAttributesA("c:\\temp\\copy"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

TEST_F(FilesTest, MoveRenamesAndReplacesOnlyWhenAsked) {
  Put("c:\\temp\\a", "a");
  Put("c:\\temp\\b", "b");
  // Without MOVEFILE_REPLACE_EXISTING an existing target is refused with ERROR_ALREADY_EXISTS,
  // unlike CopyFile's ERROR_FILE_EXISTS. Both files stay unchanged.
  EXPECT_FALSE(MoveFileExA("c:\\temp\\a", "c:\\temp\\b", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(Content("c:\\temp\\a"), "a");
  EXPECT_EQ(Content("c:\\temp\\b"), "b");

  EXPECT_TRUE(MoveFileExW(u"C:\\Temp\\A", u"c:\\temp\\b", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(Exists("c:\\temp\\a"));
  EXPECT_EQ(Content("c:\\temp\\b"), "a");

  EXPECT_TRUE(MoveFileExA("c:\\temp\\b", "c:\\temp\\c", 0));
  EXPECT_EQ(Content("c:\\temp\\c"), "a");
  // A move to the same name in other capitals succeeds, and the file is still found under its old
  // spelling.
  EXPECT_TRUE(MoveFileExA("c:\\temp\\c", "C:\\TEMP\\C", 0));
  EXPECT_EQ(Content("c:\\temp\\c"), "a");

  ASSERT_TRUE(CreateDirectoryA("c:\\temp\\folder", nullptr));
  // Folders move as well as files.
  EXPECT_TRUE(MoveFileExA("c:\\temp\\folder", "c:\\temp\\moved", 0));
  EXPECT_EQ(GetFileAttributesA("c:\\temp\\moved"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(FilesTest, MoveFailures) {
  Put("c:\\temp\\a", "a");
  Put("c:\\temp\\ro", "x");
  MakeReadOnly("c:\\temp\\ro");
  ASSERT_TRUE(CreateDirectoryA("c:\\temp\\folder", nullptr));
  const struct {
    const char* from;
    const char* to;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {"c:\\temp\\missing", "c:\\temp\\b", 0, ERROR_FILE_NOT_FOUND},
      {"c:\\temp\\missing\\a", "c:\\temp\\b", 0, ERROR_PATH_NOT_FOUND},
      {"c:\\temp\\a", "c:\\temp\\missing\\b", 0, ERROR_PATH_NOT_FOUND},
      {"c:\\temp\\a", "c:\\temp\\folder", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"c:\\temp\\a", "c:\\temp\\ro", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
      {"c:\\temp\\a", nullptr, 0, ERROR_INVALID_PARAMETER},
  };
  // Replacing a folder or a read-only file is refused even when asked for, and a null target is
  // refused as a parameter. The file a is untouched throughout.
  for (const auto& c : cases) {
    const std::string label = std::string(c.from) + " -> " + (c.to ? c.to : "null");
    EXPECT_FALSE(MoveFileExA(c.from, c.to, c.flags)) << label;
    EXPECT_EQ(GetLastError(), c.error) << label;
  }
  EXPECT_EQ(Content("c:\\temp\\a"), "a");
}

// A writable folder of the host on another file system than the machine root, if any.
std::string FolderOnAnotherFileSystem(const std::string& root) {
  struct stat rootInfo;
  if (stat(root.c_str(), &rootInfo) != 0) return "";
  for (const char* candidate : {"/dev/shm", "/tmp", "/var/tmp", "/run"}) {
    struct stat info;
    if (stat(candidate, &info) != 0 || info.st_dev == rootInfo.st_dev) continue;
    std::string folder = std::string(candidate) + "/kelo-move-XXXXXX";
    if (mkdtemp(folder.data())) return folder;
  }
  return "";
}

TEST_F(FilesTest, MoveAcrossFileSystemsCopiesOnlyWhenAllowed) {
  const std::string other = FolderOnAnotherFileSystem(root());
  if (other.empty()) GTEST_SKIP() << "no second writable file system";
  Put("c:\\temp\\a", "travels");
  // Z: followed by a host path names that host file, as the ReadHostFile below shows.
  const std::string target = "Z:" + other + "/a";

  // Without MOVEFILE_COPY_ALLOWED a move to another file system fails with ERROR_NOT_SAME_DEVICE,
  // and the source stays.
  EXPECT_FALSE(MoveFileExA("c:\\temp\\a", target.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  EXPECT_EQ(Content("c:\\temp\\a"), "travels");

  // With the flag, the file is copied and the source removed.
  EXPECT_TRUE(MoveFileExA("c:\\temp\\a", target.c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_FALSE(Exists("c:\\temp\\a"));
  EXPECT_EQ(ReadHostFile(other + "/a"), "travels");
  std::filesystem::remove_all(other);
}

TEST_F(FilesTest, TempPathFollowsTheBufferProtocol) {
  const std::string expected = "C:\\Windows\\Temp\\";
  // The expected path has 16 characters, so needed is 17 with the terminating null.
  const auto needed = static_cast<DWORD>(expected.size() + 1);
  // Buffers of 0, 1 and 16 characters are too small. The call returns the 17 needed and leaves the
  // first character, '#', untouched.
  for (DWORD size : {0u, 1u, needed - 1}) {
    char narrow[32];
    std::memset(narrow, '#', sizeof narrow);
    EXPECT_EQ(GetTempPathA(size, narrow), needed) << size;
    EXPECT_EQ(narrow[0], '#') << size;
    // Only wide[0] is '#', the rest being zero, and only the first character is checked.
    WCHAR wide[32] = {u'#'};
    EXPECT_EQ(GetTempPathW(size, wide), needed) << size;
    EXPECT_EQ(wide[0], u'#') << size;
  }
  // With room for 17 or more characters the path is written, and its length without the null, 16,
  // is returned.
  for (DWORD size : {needed, 32u}) {
    char narrow[32];
    EXPECT_EQ(GetTempPathA(size, narrow), needed - 1) << size;
    EXPECT_EQ(std::string(narrow), expected);
    WCHAR wide[32];
    EXPECT_EQ(GetTempPathW(size, wide), needed - 1) << size;
    EXPECT_EQ(std::u16string(wide), std::u16string(expected.begin(), expected.end()));
  }
  // The temporary folder exists as a folder.
  EXPECT_EQ(GetFileAttributesA(expected.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

}  // namespace
