/*
 * Checks that MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT only records entries in the
 * PendingFileRenameOperations value and leaves files in place, and that it refuses the copy flag.
 * The fixture's Pending reads that REG_MULTI_SZ value and splits it into its strings, one per
 * path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelo_test_support.h"

namespace {

class PendingRenameTest : public kelo::testing::MachineTest {
 protected:
  // The strings of PendingFileRenameOperations, in order.
  std::vector<std::u16string> Pending() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return {};
    }
    // 4096 UTF-16 units; the registry size is in bytes, hence the times 2 here and the divide by 2
    // after the query.
    std::u16string data(4096, u'\0');
    DWORD size = static_cast<DWORD>(data.size() * 2);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    data.resize(size / 2);
    // A well-formed list ends with an empty string.
    EXPECT_GE(data.size(), 2u);
    // The list ends with two zero units: the terminator of the last string and the empty string
    // that closes the list.
    EXPECT_EQ(data.substr(data.size() - 2), std::u16string(2, u'\0'));
    std::vector<std::u16string> strings;
    // The bound start + 1 < size stops before the closing empty string, so it is not in the
    // result, while an empty target inside the list still is.
    for (size_t start = 0; start + 1 < data.size();) {
      size_t end = data.find(u'\0', start);
      strings.push_back(data.substr(start, end - start));
      start = end + 1;
    }
    return strings;
  }
};

TEST_F(PendingRenameTest, DelayedMovesAndDeletionsAreRecordedInOrderAndTouchNothing) {
  HANDLE file = CreateFileW(u"c:\\temp.dll", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  ASSERT_TRUE(MoveFileExW(u"C:\\temp.dll", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExW(u"C:\\a.dll", u"C:\\b.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileExA("C:\\c.dll", "C:\\d.dll", MOVEFILE_DELAY_UNTIL_REBOOT));

  const std::vector<std::u16string> expected = {u"\\??\\C:\\temp.dll", u"", u"\\??\\C:\\a.dll", u"!\\??\\C:\\b.dll", u"\\??\\C:\\c.dll",
                                                u"\\??\\C:\\d.dll"};
  EXPECT_EQ(Pending(), expected);
  EXPECT_NE(GetFileAttributesW(u"C:\\temp.dll"), INVALID_FILE_ATTRIBUTES);  // still there until the restart
}

TEST_F(PendingRenameTest, DelayedMoveCannotAlsoCopy) {
  EXPECT_FALSE(MoveFileExW(u"C:\\a.dll", u"C:\\b.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
