/*
 * Exercises the registry functions against the file-backed store in the test machine: value types,
 * the query buffer protocol, ANSI calls converting string data to and from UTF-8, key creation,
 * opening, enumeration order, deletion, handle rights and bad handles. RegistryStoreTest then
 * truncates, damages or replaces registry.dat under the machine root and checks that whatever
 * still reads is exact. RegistryProcessTest starts a helper program on the same machine, so writes
 * made in other processes and threads are seen here. Key closes handles at scope end, and the byte
 * helpers build the exact bytes compared against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kelo_process.h"
#include "kelo_test_support.h"
#include "win32.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::literals;
using Bytes = std::vector<uint8_t>;

// Closes a key at the end of a scope.
class Key {
 public:
  Key() = default;
  // Takes ownership of an open key; the destructor closes it only when it is non-null, so a failed
  // open that leaves null closes nothing.
  explicit Key(HKEY key) : key_(key) {}
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  // Copying is deleted so that one key is never closed twice.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Hands the slot to a Reg*Ex call to fill; a key already held is overwritten without being
  // closed, so it is used on empty Keys.
  HKEY* out() { return &key_; }
  // The implicit conversion lets a Key be passed wherever an HKEY is taken.
  operator HKEY() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Little-endian UTF-16 without a mark; a NUL is included only if the view holds one, so u"x\0"sv
// gives 78 00 00 00.
Bytes Utf16Bytes(std::u16string_view text) {
  Bytes bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

// Copies a string's bytes unchanged, embedded NULs included.
Bytes Utf8Bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The bitwise CRC-32 of zip and PNG, written out independently of the store's table.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Each bit step shifts right and XORs the polynomial when the low bit was set; 0u - (crc & 1)
    // turns that bit into a mask of all ones or all zeros.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  // The register starts at all ones and is inverted at the end, which gives the standard check
  // value tested below.
  return ~crc;
}

class RegistryTest : public kelo::testing::MachineTest {
 protected:
  // Creates or opens HKLM\path with every right; the test fails if it cannot.
  void Create(std::u16string_view path, Key& key) {
    // An ASSERT in a helper returns from the helper only; the calling test carries on with key
    // left as it was, though the failure is recorded.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, std::u16string(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
  }

  static void Set(HKEY key, std::u16string_view name, DWORD type, const Bytes& data) {
    // The data size is cast to DWORD, so every payload these tests store is far below 4 GiB.
    ASSERT_EQ(RegSetValueExW(key, std::u16string(name).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  }

  // The value's type and bytes as RegQueryValueExW reports them; status through the return.
  static LSTATUS Query(HKEY key, std::u16string_view name, DWORD* type, Bytes* data) {
    const std::u16string valueName(name);
    DWORD size = 0;
    // The first call passes a null buffer only to learn the size.
    LSTATUS status = RegQueryValueExW(key, valueName.c_str(), nullptr, type, nullptr, &size);
    if (status != ERROR_SUCCESS) return status;
    // The buffer is prefilled with 0xCC and keeps the first size, so a second call that writes
    // fewer bytes leaves 0xCC at the end and the comparison fails.
    data->assign(size, 0xCC);
    return RegQueryValueExW(key, valueName.c_str(), nullptr, type, data->data(), &size);
  }

  // The store file lives under this test machine's root, at registry/registry.dat.
  std::string StorePath() const { return root() + "/registry/registry.dat"; }

  void WriteStore(const Bytes& bytes) const {
    std::filesystem::create_directories(root() + "/registry");
    // Truncation replaces the whole store, so a shorter image leaves no tail of the old file.
    std::ofstream out(StorePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush makes the bytes reach the file before the next registry call reads them.
    ASSERT_TRUE(out.flush().good());
  }

  // ReadHostFile returns a string; Utf8Bytes turns it into bytes without any conversion.
  Bytes ReadStore() const { return Utf8Bytes(kelo::testing::ReadHostFile(StorePath())); }
};

// ---- values ----

TEST_F(RegistryTest, EveryTypeRoundTripsWithItsExactBytes) {
  // The cases include a REG_SZ without terminator, an empty REG_NONE and a type number of the
  // test's own, all expected back byte for byte, so no type is rewritten or terminated on store.
  const struct {
    const char16_t* name;
    DWORD type;
    Bytes data;
  } cases[] = {
      {u"String", REG_SZ, Utf16Bytes(u"Veltrane RZ-T300\0"sv)},
      {u"Unterminated", REG_SZ, Utf16Bytes(u"abc"sv)},
      {u"Expand", REG_EXPAND_SZ, Utf16Bytes(u"%SystemRoot%\\temp\0"sv)},
      {u"Multi", REG_MULTI_SZ, Utf16Bytes(u"one\0two\0\0"sv)},
      {u"Binary", REG_BINARY, {0x00, 0xFF, 0x80, 0x00, 0x7F}},
      {u"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {u"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"None", REG_NONE, {}},
      {u"OwnType", 0x12345, {0x01, 0x02, 0x03}},
  };
  {
    // The writing key is closed at the end of this block, so the reads go through a fresh handle
    // opened with KEY_READ.
    Key key;
    Create(u"Software\\Kelo\\Values", key);
    for (const auto& c : cases) Set(key, c.name, c.type, c.data);
  }
  Key key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kelo\\Values", 0, KEY_READ, key.out()), ERROR_SUCCESS);
  for (const auto& c : cases) {
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(Query(key, c.name, &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
  }
}

TEST_F(RegistryTest, QueryFollowsTheBufferProtocol) {
  Key key;
  Create(u"Software\\Kelo", key);
  const Bytes stored = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  Set(key, u"Blob", REG_BINARY, stored);

  DWORD type = 0;
  DWORD size = 0;
  // With a null buffer the call succeeds, reporting the size, 10, and the type.
  EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));

  BYTE buffer[64];
  type = 0;
  // A room of 4 bytes is too small: ERROR_MORE_DATA comes back with size set to the needed 10 and
  // the type still filled in.
  size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));

  // Rooms of exactly 10 and of 64 both succeed and set size to 10; the zeroed buffer shows that
  // byte 10 stays untouched.
  for (DWORD room : {10u, 64u}) {
    std::fill(std::begin(buffer), std::end(buffer), 0);
    size = room;
    EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(Bytes(buffer, buffer + 10), stored);
    EXPECT_EQ(buffer[10], 0) << "nothing is written past the value";
  }

  // With neither buffer nor size the call only checks that the value exists.
  EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // A buffer without a size pointer is refused, as is a non-null reserved pointer.
  EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
  DWORD reserved = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Blob", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
  // A missing value gives ERROR_FILE_NOT_FOUND through both the W and the A call.
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AnsiCallsConvertStringDataToAndFromUtf8) {
  Key key;
  Create(u"Software\\Kelo", key);
  const std::string_view size8 =
      "Gr\xC3\xB6\xC3\x9F"
      "e\0"sv;  // "Größe" and its NUL in UTF-8
  // The A call turns 8 UTF-8 bytes, NUL included, into 6 UTF-16 units, 12 bytes.
  ASSERT_EQ(RegSetValueExA(key, "Size", 0, REG_SZ, reinterpret_cast<const BYTE*>(size8.data()), static_cast<DWORD>(size8.size())),
            ERROR_SUCCESS);
  DWORD type = 0;
  Bytes wide;
  ASSERT_EQ(Query(key, u"Size", &type, &wide), ERROR_SUCCESS);
  EXPECT_EQ(wide, Utf16Bytes(u"Gr\u00F6\u00DFe\0"sv));

  // Each string type is converted back on an A read, REG_MULTI_SZ keeping its inner and final
  // NULs, while REG_BINARY stays raw, so the UTF-16 bytes of é read as E9 00.
  Set(key, u"List", REG_MULTI_SZ, Utf16Bytes(u"\u03B1\0\u03B2\0\0"sv));
  Set(key, u"Path", REG_EXPAND_SZ, Utf16Bytes(u"%TEMP%\\\u00E9\0"sv));
  Set(key, u"Raw", REG_BINARY, Utf16Bytes(u"\u00E9"sv));
  const struct {
    const char* name;
    Bytes expected;
  } narrow[] = {
      {"Size", Utf8Bytes(size8)},
      {"List", Utf8Bytes("\xCE\xB1\0\xCE\xB2\0\0"sv)},
      {"Path", Utf8Bytes("%TEMP%\\\xC3\xA9\0"sv)},
      {"Raw", Bytes{0xE9, 0x00}},  // not a string: bytes unchanged
  };
  for (const auto& c : narrow) {
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS) << c.name;
    // The A size query already gives the UTF-8 length, e.g. 8 for Size, so a buffer of that size
    // is enough.
    EXPECT_EQ(size, c.expected.size()) << c.name;
    Bytes data(size);
    ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(data, c.expected) << c.name;
  }

  const Bytes binary = {0xC3, 0x00, 0xFF};
  // Binary data set through the A call is stored as given, even though C3 00 FF is no valid UTF-8.
  ASSERT_EQ(RegSetValueExA(key, "Bin", 0, REG_BINARY, binary.data(), 3), ERROR_SUCCESS);
  ASSERT_EQ(Query(key, u"Bin", &type, &wide), ERROR_SUCCESS);
  EXPECT_EQ(wide, binary);
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndTheEmptyNameIsTheDefaultValue) {
  Key key;
  Create(u"Software\\Kelo", key);
  Set(key, u"Port Number", REG_DWORD, {1, 0, 0, 0});
  // Names that differ only in case name one value, so this Set overwrites the first and any
  // spelling reads 2.
  Set(key, u"PORT NUMBER", REG_DWORD, {2, 0, 0, 0});
  DWORD type = 0;
  Bytes data;
  ASSERT_EQ(Query(key, u"port number", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, (Bytes{2, 0, 0, 0}));

  // A null name sets the default value, which an empty name then reads; the 4 bytes are x and its
  // NUL.
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, Utf16Bytes(u"x\0"sv).data(), 4), ERROR_SUCCESS);
  ASSERT_EQ(Query(key, u"", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, Utf16Bytes(u"x\0"sv));

  EXPECT_EQ(RegDeleteValueW(key, u"port NUMBER"), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, u"Port Number", &type, &data), ERROR_FILE_NOT_FOUND);
  // The delete above removed the value under any spelling, so a second delete finds nothing.
  EXPECT_EQ(RegDeleteValueA(key, "Port Number"), ERROR_FILE_NOT_FOUND);
  // A null data pointer with a non-zero size is refused with ERROR_NOACCESS rather than read.
  EXPECT_EQ(RegSetValueExW(key, u"NoData", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
}

// ---- keys ----

TEST_F(RegistryTest, CreateMakesIntermediateKeysAndReportsWhatItDid) {
  DWORD disposition = 0;
  {
    Key key;
    // The missing parents Kelo and A are created in the same call, and the disposition reports a
    // new key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kelo\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  }
  {
    Key key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\KELO\\a", 0, KEY_READ, key.out()), ERROR_SUCCESS);
    EXPECT_NE(static_cast<HKEY>(key), nullptr);
  }
  // Other case, a parent path and a trailing backslash all open existing keys.
  for (const char* path : {"SOFTWARE\\kelo\\a\\b", "Software\\Kelo", "Software\\Kelo\\A\\B\\"}) {
    Key key;
    disposition = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_READ, nullptr, key.out(), &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY)) << path;
  }
  // The out handle is seeded non-null to show that a failed open writes null back.
  HKEY missing = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1));
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kelo\\C", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
}

TEST_F(RegistryTest, NullOrEmptySubkeyOpensTheSameKeyAgain) {
  Key key;
  Create(u"Software\\Kelo", key);
  Key again;
  Key other;
  // Null and empty subkeys both return new, distinct handles to the same key.
  ASSERT_EQ(RegOpenKeyExW(key, nullptr, 0, KEY_ALL_ACCESS, again.out()), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(key, "", 0, KEY_ALL_ACCESS, other.out()), ERROR_SUCCESS);
  EXPECT_NE(static_cast<HKEY>(again), static_cast<HKEY>(key));
  EXPECT_NE(static_cast<HKEY>(other), static_cast<HKEY>(again));
  Set(again, u"Shared", REG_DWORD, {7, 0, 0, 0});
  // A value written through one handle is read through another after the first handle is closed;
  // the closed handle is then nulled so Key's destructor does not close it a second time.
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  *key.out() = nullptr;
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(Query(other, u"Shared", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, (Bytes{7, 0, 0, 0}));
}

TEST_F(RegistryTest, SubkeyPathsAreCheckedForSyntax) {
  // 255 characters make the longest accepted key name, and one more is refused as an invalid
  // parameter.
  const std::u16string longest(255, u'n');
  const struct {
    std::u16string path;
    LSTATUS expected;
  } cases[] = {
      {u"\\Software", ERROR_BAD_PATHNAME},
      {u"Software\\\\Kelo", ERROR_BAD_PATHNAME},
      {u"Software\\Kelo\\", ERROR_SUCCESS},
      {u"Software\\" + longest, ERROR_SUCCESS},
      {u"Software\\" + longest + u"n", ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    Key key;
    // The path's length is streamed on failure, which tells the cases apart.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, key.out(), nullptr), c.expected)
        << c.path.size();
  }
}

TEST_F(RegistryTest, SubkeysEnumerateInCaseInsensitiveNameOrder) {
  Key parent;
  Create(u"Software\\Order", parent);
  for (const char16_t* name : {u"beta", u"Alpha", u"_under", u"gamma", u"ALPHA2", u"Beta1"}) {
    Key child;
    Create(u"Software\\Order\\"s + name, child);
  }
  // Ordered as the upper-case names compare: "_" (0x5F) sorts after the letters.
  const std::vector<std::u16string> expected = {u"Alpha", u"ALPHA2", u"beta", u"Beta1", u"gamma", u"_under"};
  std::vector<std::u16string> seen;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD count = 256;
    const LSTATUS status = RegEnumKeyExW(parent, index, name, &count, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    // The returned count excludes the NUL and must equal the string's length.
    ASSERT_EQ(count, std::char_traits<char16_t>::length(name));
    seen.emplace_back(name, count);
    // The index guard stops a loop that would otherwise never end.
    ASSERT_LT(index, 10u);
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(RegistryTest, EnumerationNamesFollowTheBufferProtocol) {
  Key parent;
  Create(u"Software\\Names", parent);
  {
    Key child;
    // Größe is used because its length differs by call: 5 UTF-16 units but 7 bytes of UTF-8.
    Create(u"Software\\Names\\Gr\u00F6\u00DFe", child);  // 5 characters, 7 bytes of UTF-8
  }
  // Now minus a minute, in FILETIME units of 100 ns since 1601; the key's write time must lie
  // after it and within two hours.
  const uint64_t before = (static_cast<uint64_t>(std::time(nullptr)) - 60) * 10000000 + 116444736000000000ULL;

  WCHAR wide[8];
  // A count of 5 leaves no room for a NUL after 5 characters, so the call asks for more; 6
  // succeeds and count comes back as 5.
  DWORD count = 5;
  EXPECT_EQ(RegEnumKeyExW(parent, 0, wide, &count, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  count = 6;
  // The class buffer starts with x characters to show the call writes an empty class, count 0 and
  // a NUL first.
  WCHAR className[4] = {u'x', u'x', 0, 0};
  DWORD classCount = 4;
  FILETIME written{};
  ASSERT_EQ(RegEnumKeyExW(parent, 0, wide, &count, nullptr, className, &classCount, &written), ERROR_SUCCESS);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(std::u16string(wide), u"Gr\u00F6\u00DFe");
  EXPECT_EQ(classCount, 0u);
  EXPECT_EQ(className[0], 0);
  const uint64_t time = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  EXPECT_GT(time, before);
  EXPECT_LT(time, before + 2ULL * 3600 * 10000000);

  char narrow[16];
  // The A call counts UTF-8 bytes: 7 is too small, 8 fits the name and its NUL, and count comes
  // back as 7.
  count = 7;
  EXPECT_EQ(RegEnumKeyExA(parent, 0, narrow, &count, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  count = 8;
  ASSERT_EQ(RegEnumKeyExA(parent, 0, narrow, &count, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(count, 7u);
  EXPECT_STREQ(narrow,
               "Gr\xC3\xB6\xC3\x9F"
               "e");

  // Index 1 is past the single subkey, so enumeration ends.
  EXPECT_EQ(RegEnumKeyExA(parent, 1, narrow, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  DWORD reserved = 0;
  EXPECT_EQ(RegEnumKeyExA(parent, 0, narrow, &count, &reserved, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegEnumKeyExA(parent, 0, nullptr, &count, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, DeleteRemovesOnlyKeysWithoutSubkeys) {
  {
    Key key;
    Create(u"Software\\Kelo\\A\\B", key);
  }
  Key software;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kelo", 0, KEY_READ, software.out()), ERROR_SUCCESS);
  // A still has subkey B, so deleting it is refused; the A call then deletes B through a
  // lower-case, two-level path.
  EXPECT_EQ(RegDeleteKeyW(software, u"A"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(software, u"Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(software, "a\\b"), ERROR_SUCCESS);
  Key gone;
  EXPECT_EQ(RegOpenKeyExW(software, u"A\\B", 0, KEY_READ, gone.out()), ERROR_FILE_NOT_FOUND);
  // With B gone, A deletes, and Software\Kelo has no subkeys left.
  EXPECT_EQ(RegDeleteKeyW(software, u"A"), ERROR_SUCCESS);
  WCHAR name[32];
  DWORD count = 32;
  EXPECT_EQ(RegEnumKeyExW(software, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // A root cannot be deleted through an empty name, while a null name is a parameter error.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, HandleToADeletedKeyReportsKeyDeleted) {
  Key key;
  Create(u"Software\\Kelo\\Gone", key);
  Set(key, u"Value", REG_DWORD, {1, 0, 0, 0});
  // The delete goes through the root path while the handle key stays open.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Kelo\\Gone"), ERROR_SUCCESS);
  // A key of the same name made afterwards is another key.
  Key successor;
  Create(u"Software\\Kelo\\Gone", successor);

  DWORD size = 4;
  BYTE data[4] = {};
  WCHAR name[16];
  DWORD count = 16;
  Key sub;
  // Every call on the old handle reports ERROR_KEY_DELETED, though a key of the same path now
  // exists; the handle names the deleted key, not its path.
  EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, data, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, data, 4), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteValueW(key, u"Value"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegOpenKeyExW(key, u"", 0, KEY_READ, sub.out()), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, KEY_READ, nullptr, sub.out(), nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyW(key, u""), ERROR_KEY_DELETED);
  // The successor starts empty, so the value of the deleted key is not inherited.
  EXPECT_EQ(RegQueryValueExW(successor, u"Value", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, HandlesThatAreNoOpenKeysAreRefused) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HKEY closed;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &closed, nullptr), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // An event handle, a closed key and made-up numbers stand beside null, and each kind of bad
  // handle is refused by every function, RegCloseKey included.
  const HKEY bad[] = {nullptr, static_cast<HKEY>(event), closed, reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234)),
                      reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000005))};
  for (HKEY key : bad) {
    HKEY out;
    WCHAR name[8];
    DWORD count = 8;
    DWORD size = 0;
    const BYTE data[4] = {};
    EXPECT_EQ(RegOpenKeyExW(key, u"x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKeyExW(key, u"x", 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_BINARY, data, 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteValueW(key, u"x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegDeleteKeyW(key, u"x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  }
  // RegCloseKey refused the event and left it open.
  EXPECT_TRUE(SetEvent(event));
  EXPECT_TRUE(CloseHandle(event));
}

TEST_F(RegistryTest, AHandleHasOnlyTheRightsItWasOpenedWith) {
  {
    Key key;
    Create(u"Software\\Kelo", key);
    Set(key, u"Value", REG_DWORD, {1, 0, 0, 0});
  }
  const BYTE data[4] = {2, 0, 0, 0};
  DWORD size = 0;
  WCHAR name[8];
  DWORD count = 8;
  Key reader;
  // Rights are checked per handle: KEY_READ queries but may neither set nor delete a value.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kelo", 0, KEY_READ, reader.out()), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(reader, u"Value", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(reader, u"Value", 0, REG_DWORD, data, 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(reader, u"Value"), ERROR_ACCESS_DENIED);

  Key writer;
  // KEY_SET_VALUE sets values but may neither query nor enumerate.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kelo", 0, KEY_SET_VALUE, writer.out()), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(writer, u"Value", 0, REG_DWORD, data, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(writer, u"Value", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegEnumKeyExW(writer, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);

  Key generic;
  // GENERIC_READ is accepted for queries as KEY_READ is.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kelo", 0, GENERIC_READ, generic.out()), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(generic, u"Value", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
}

TEST_F(RegistryTest, RootsAreSeparateTrees) {
  const struct {
    HKEY root;
    BYTE mark;
  } roots[] = {{HKEY_CLASSES_ROOT, 1}, {HKEY_CURRENT_USER, 2}, {HKEY_LOCAL_MACHINE, 3}, {HKEY_USERS, 4}};
  // Each root gets a key named Same with its own mark byte.
  for (const auto& r : roots) {
    Key key;
    ASSERT_EQ(RegCreateKeyExW(r.root, u"Same", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr), ERROR_SUCCESS);
    Set(key, u"Mark", REG_BINARY, {r.mark});
  }
  // Reading each mark back from its own root shows that no root shares another's tree.
  for (const auto& r : roots) {
    Key key;
    ASSERT_EQ(RegOpenKeyExW(r.root, u"Same", 0, KEY_READ, key.out()), ERROR_SUCCESS);
    DWORD type = 0;
    Bytes data;
    ASSERT_EQ(Query(key, u"Mark", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, Bytes{r.mark});
  }
}

// ---- the device-class layout the language monitor walks ----

struct DeviceEntry {
  // The device's subkey name below the class key; each one ends with guid.
  std::string subkey;
  std::string description;  // empty: no "#\Device Parameters" key
  // Stored as the REG_DWORD Port Number beside Port Description.
  DWORD portNumber;
  std::string instance;
};

TEST_F(RegistryTest, DeviceClassKeyEnumeratesLikeTheMonitorReadsIt) {
  // The GUID in classKey and in guid must be the same text, since each device subkey ends with it.
  const std::string classKey = "SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
  const std::string guid = "#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
  const DeviceEntry devices[] = {
      {"##?#USB#VID_1234&PID_0002#B00002" + guid, "Veltrane RZ-T300", 2, "USB\\VID_1234&PID_0002\\B00002"},
      {"##?#USB#VID_9999&PID_0001#X1" + guid, "OtherCo Printer", 1, "USB\\VID_9999&PID_0001\\X1"},
      {"##?#usb#vid_1234&pid_0001#A00001" + guid, "Veltrane RZ-T300", 1, "USB\\VID_1234&PID_0001\\A00001"},
      {"##?#USB#VID_0000&PID_0000#BARE" + guid, "", 0, "USB\\VID_0000&PID_0000\\BARE"},
  };
  // Devices are created out of name order and with mixed case, so the walk below tests enumeration
  // order.
  for (const auto& device : devices) {
    Key key;
    const std::string path = classKey + "\\" + device.subkey;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr), ERROR_SUCCESS);
    // Each string's size counts its NUL, as the monitor's reads expect.
    ASSERT_EQ(RegSetValueExA(key, "DeviceInstance", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.instance.c_str()),
                             static_cast<DWORD>(device.instance.size() + 1)),
              ERROR_SUCCESS);
    // The BARE device gets no parameters key, and the walk reports it as skipped.
    if (device.description.empty()) continue;
    Key parameters;
    ASSERT_EQ(RegCreateKeyExA(key, "#\\Device Parameters", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, parameters.out(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(parameters, "Port Description", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.description.c_str()),
                             static_cast<DWORD>(device.description.size() + 1)),
              ERROR_SUCCESS);
    // The port number's 4 bytes are stored as they sit in memory.
    ASSERT_EQ(RegSetValueExA(parameters, "Port Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&device.portNumber), 4), ERROR_SUCCESS);
  }

  // Walk it as the monitor does: every subkey in order, its "#\Device Parameters" key, the
  // two values there and the instance path beside them, into 512-byte buffers.
  Key classes;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, classKey.c_str(), 0, KEY_READ, classes.out()), ERROR_SUCCESS);
  std::vector<std::string> walked;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD count = sizeof name;
    const LSTATUS status = RegEnumKeyExA(classes, index, name, &count, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    Key device;
    Key parameters;
    // Each enumerated name is opened relative to the class key.
    ASSERT_EQ(RegOpenKeyExA(classes, name, 0, KEY_READ, device.out()), ERROR_SUCCESS);
    // A device without the parameters key is recorded and skipped rather than failing the walk.
    if (RegOpenKeyExA(device, "#\\Device Parameters", 0, KEY_READ, parameters.out()) != ERROR_SUCCESS) {
      walked.push_back(std::string(name) + " skipped");
      continue;
    }
    char description[512] = {};
    char instance[512] = {};
    DWORD port = 0;
    // Each size is reset before its query because the previous call wrote that value's length into
    // it.
    DWORD size = sizeof description;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(parameters, "Port Description", nullptr, &type, reinterpret_cast<BYTE*>(description), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    size = sizeof port;
    ASSERT_EQ(RegQueryValueExA(parameters, "Port Number", nullptr, &type, reinterpret_cast<BYTE*>(&port), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    size = sizeof instance;
    ASSERT_EQ(RegQueryValueExA(device, "DeviceInstance", nullptr, &type, reinterpret_cast<BYTE*>(instance), &size), ERROR_SUCCESS);
    // The buffers were zeroed, so the strings end at their stored NUL.
    walked.push_back(std::string(description) + " " + std::to_string(port) + " " + instance);
  }
  // "VID_0000" < "vid_1234&pid_0001" < "VID_1234&PID_0002" < "VID_9999" without regard to case.
  const std::vector<std::string> expected = {
      "##?#USB#VID_0000&PID_0000#BARE" + guid + " skipped",
      "Veltrane RZ-T300 1 USB\\VID_1234&PID_0001\\A00001",
      "Veltrane RZ-T300 2 USB\\VID_1234&PID_0002\\B00002",
      "OtherCo Printer 1 USB\\VID_9999&PID_0001\\X1",
  };
  // Order and content must both match, so a wrong sort or a lost value shows up here.
  EXPECT_EQ(walked, expected);
}

// ---- the store file ----

class RegistryStoreTest : public RegistryTest {
 protected:
  // Key names are built from '0' + i, so kKeys must stay at most 10 for the names K0 to K9.
  static constexpr int kKeys = 8;

  static std::u16string KeyPath(int i) { return u"Software\\Store\\K" + std::u16string(1, static_cast<char16_t>(u'0' + i)); }
  static Bytes Payload(int i) {
    // Payload sizes grow by 3 per key, from 40 bytes for K0 to 61 for K7, and bytes i*31 + j*7
    // truncated to 8 bits make each key's data distinct.
    Bytes data(40 + i * 3);
    for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<uint8_t>(i * 31 + j * 7);
    return data;
  }

  void Fill() {
    for (int i = 0; i < kKeys; ++i) {
      Key key;
      Create(KeyPath(i), key);
      // Each key is closed before the next is made, so each change is a separate write of the
      // store.
      Set(key, u"Data", REG_BINARY, Payload(i));
    }
  }

  // How many of the keys still hold their value; a value that is there must be exact.
  int CountIntact() {
    int intact = 0;
    for (int i = 0; i < kKeys; ++i) {
      Key key;
      // A missing key or value is simply not counted; one that is read must carry type REG_BINARY
      // and its exact payload, so damage may lose data but never alter it.
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(i).c_str(), 0, KEY_READ, key.out()) != ERROR_SUCCESS) continue;
      DWORD type = 0;
      Bytes data;
      if (Query(key, u"Data", &type, &data) != ERROR_SUCCESS) continue;
      EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY)) << i;
      EXPECT_EQ(data, Payload(i)) << i;
      ++intact;
    }
    return intact;
  }
};

TEST_F(RegistryStoreTest, ATruncatedStoreKeepsEverythingBeforeTheCut) {
  Fill();
  const Bytes whole = ReadStore();
  ASSERT_FALSE(whole.empty());
  int previous = 0;
  // Every prefix of the full store is written back, one byte at a time within 40 bytes of either
  // end and five at a time in the middle.
  for (size_t length = 0; length <= whole.size(); length += (length < 40 || whole.size() - length < 40) ? 1 : 5) {
    WriteStore(Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length)));
    const int intact = CountIntact();
    // A longer prefix can only add keys, so the count must never fall as length grows.
    EXPECT_GE(intact, previous) << "a longer prefix never holds less, at " << length;
    previous = intact;
  }
  WriteStore(whole);
  // Writing the whole file back restores all eight keys.
  EXPECT_EQ(CountIntact(), kKeys);
}

TEST_F(RegistryStoreTest, ADamagedRecordCostsOnlyWhatItHeld) {
  Key marked;
  Create(u"Software\\Store\\Marked", marked);
  Set(marked, u"Victim", REG_SZ, Utf16Bytes(u"DAMAGE-ME\0"sv));
  Set(marked, u"Keeper", REG_SZ, Utf16Bytes(u"kept\0"sv));
  Fill();
  Bytes store = ReadStore();
  const Bytes victim = Utf16Bytes(u"DAMAGE-ME"sv);
  // The value text is found in the store as UTF-16 bytes; at[4] is the low byte of the third unit,
  // 'M' (0x4D), and XOR 0x20 turns it into 'm'.
  auto at = std::search(store.begin(), store.end(), victim.begin(), victim.end());
  ASSERT_NE(at, store.end());
  at[4] ^= 0x20;
  WriteStore(store);

  // Captures debug output from here on, so the damage report can be checked.
  kelo::testing::DebugCapture capture;
  DWORD type = 0;
  Bytes data;
  // Only Victim is lost; Keeper in the same key and all eight Fill keys survive.
  EXPECT_EQ(Query(marked, u"Victim", &type, &data), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(Query(marked, u"Keeper", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, Utf16Bytes(u"kept\0"sv));
  EXPECT_EQ(CountIntact(), kKeys);
  const auto texts = capture.Texts();
  ASSERT_FALSE(texts.empty());
  // The first captured text must mention the damage.
  EXPECT_NE(texts.front().find("damaged"), std::string::npos) << texts.front();

  // The next change writes a sound store again.
  Set(marked, u"Victim", REG_SZ, Utf16Bytes(u"again\0"sv));
  // After the Set rewrites the store, reading everything again adds no report, so the new store is
  // whole.
  const size_t reports = capture.Texts().size();
  EXPECT_EQ(CountIntact(), kKeys);
  EXPECT_EQ(capture.Texts().size(), reports);
}

TEST_F(RegistryStoreTest, EveryFlippedByteLeavesWhatIsReadExact) {
  Fill();
  const Bytes whole = ReadStore();
  // Every third byte is flipped with 0xA5 in turn against a fresh copy of the store.
  for (size_t position = 0; position < whole.size(); position += 3) {
    Bytes damaged = whole;
    damaged[position] ^= 0xA5;
    WriteStore(damaged);
    CountIntact();  // checks that whatever is still there is exact
    // CountIntact's EXPECTs do the checking; the first failing position is named and the loop
    // stops rather than repeating the failure for every byte after it.
    if (HasFailure()) {
      ADD_FAILURE() << "at byte " << position;
      return;
    }
  }
}

TEST_F(RegistryStoreTest, AFileOfJunkReadsAsEmptyAndIsReplacedOnWrite) {
  std::mt19937 random(12345);
  // 4 KiB of seeded random bytes form no store, so even Software is not found and a message is
  // logged.
  Bytes junk(4096);
  for (auto& byte : junk) byte = static_cast<uint8_t>(random());
  WriteStore(junk);
  kelo::testing::DebugCapture capture;
  Key key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, key.out()), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(capture.Texts().empty());
  // Fill then writes a new store over the junk, and all keys read back.
  Fill();
  EXPECT_EQ(CountIntact(), kKeys);
}

TEST_F(RegistryStoreTest, SomethingOtherThanAFileInPlaceOfTheStoreIsAnError) {
  std::filesystem::create_directories(root() + "/registry");
  // A FIFO in the store's place makes a create fail with ERROR_REGISTRY_IO_FAILED.
  ASSERT_EQ(mkfifo(StorePath().c_str(), 0600), 0);
  Key key;
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
            ERROR_REGISTRY_IO_FAILED);
}

TEST_F(RegistryStoreTest, AStoreOfAnotherVersionIsRefusedAndLeftAlone) {
  Fill();
  Bytes store = ReadStore();
  ASSERT_GE(store.size(), 24u);
  // The version becomes 2, then the checksum at offsets 12 to 15 is recomputed over the first 24
  // bytes with itself zeroed, so the header is consistent and only the version differs.
  store[8] = 2;  // the format version, little-endian at offset 8
  std::fill(store.begin() + 12, store.begin() + 16, 0);
  const uint32_t crc = Crc32(store.data(), 24);
  for (int i = 0; i < 4; ++i) store[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
  WriteStore(store);

  kelo::testing::DebugCapture capture;
  Key key;
  // Both open and create report ERROR_REGISTRY_CORRUPT.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(0).c_str(), 0, KEY_READ, key.out()), ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.out(), nullptr),
            ERROR_REGISTRY_CORRUPT);
  // The store file is left byte for byte as it was, not rewritten.
  EXPECT_EQ(ReadStore(), store);
  EXPECT_FALSE(capture.Texts().empty());
}

TEST(RegistryChecksum, MatchesTheStandardCheckValue) {
  const char* check = "123456789";
  // The 9 ASCII digits must give 0xCBF43926, confirming Crc32 before it rebuilds the header above.
  EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
}

// ---- several processes ----

class RegistryProcessTest : public RegistryTest {
 protected:
  // KELO_ROOT in the environment, set by the fixture, gives the helper this test's machine.
  static pid_t Start(const std::vector<std::string>& arguments) {
    // KeloSpawn starts the registry helper with these arguments; a pid of 0 or less fails the test
    // but is still returned.
    const pid_t pid = kelo::testing::KeloSpawn(KELO_REGISTRY_HELPER, arguments);
    EXPECT_GT(pid, 0);
    return pid;
  }

  // The tests read this result as the helper's status: 0 on success, 1 when expect-string finds
  // another string, 2 when delete-key finds no key.
  static int Finish(pid_t pid) { return kelo::testing::KeloFinish(pid); }

  // Starts the helper and waits for it to end.
  static int Run(const std::vector<std::string>& arguments) { return Finish(Start(arguments)); }
};

TEST_F(RegistryProcessTest, AValueWrittenByOneProcessIsReadByAnother) {
  // The helper's UTF-8 text arrives as UTF-16, read here through a lower-case path.
  ASSERT_EQ(Run({"set-string", "Software\\Kelo\\Shared", "From Helper", "h\xC3\xA9llo"}), 0);
  Key key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\kelo\\shared", 0, KEY_ALL_ACCESS, key.out()), ERROR_SUCCESS);
  DWORD type = 0;
  Bytes data;
  ASSERT_EQ(Query(key, u"From Helper", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data, Utf16Bytes(u"h\u00E9llo\0"sv));

  Set(key, u"From Test", REG_SZ, Utf16Bytes(u"w\u00F6rld\0"sv));
  // A value written here in UTF-16 matches the helper's UTF-8 expectation, and another string
  // makes it return 1.
  EXPECT_EQ(Run({"expect-string", "Software\\Kelo\\Shared", "From Test", "w\xC3\xB6rld"}), 0);
  EXPECT_EQ(Run({"expect-string", "Software\\Kelo\\Shared", "From Test", "other"}), 1);
}

TEST_F(RegistryProcessTest, ConcurrentWritersLoseNothing) {
  constexpr int kEach = 60;
  // Both helpers start before the thread, so all three writers overlap.
  const pid_t first = Start({"write-many", "Software\\Kelo\\Busy", "a", std::to_string(kEach)});
  const pid_t second = Start({"write-many", "Software\\Kelo\\Busy", "b", std::to_string(kEach)});
  // A thread of this process writes at the same time; it serialises with the others too.
  std::thread local([] {
    for (int i = 0; i < kEach; ++i) {
      HKEY key;
      // The two-digit names c00 to c59 stay within '0' to '9' while kEach is at most 100.
      const std::u16string name =
          u"c" + std::u16string(1, static_cast<char16_t>(u'0' + i / 10)) + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
      // The thread makes no gtest assertions; a failed create just ends it, and the subkey count
      // then comes up short.
      if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (u"Software\\Kelo\\Busy\\" + name).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS) {
        return;
      }
      RegCloseKey(key);
    }
  });
  EXPECT_EQ(Finish(first), 0);
  EXPECT_EQ(Finish(second), 0);
  // The thread is joined only after both helpers end, so all three writers have finished before
  // anything is read.
  local.join();

  Key busy;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kelo\\Busy", 0, KEY_READ, busy.out()), ERROR_SUCCESS);
  DWORD subkeys = 0;
  for (;; ++subkeys) {
    char name[32];
    DWORD count = sizeof name;
    if (RegEnumKeyExA(busy, subkeys, name, &count, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
  }
  // 3 × 60 = 180 subkeys are expected, 60 of them made by this thread.
  EXPECT_EQ(subkeys, 3u * kEach);
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kEach; ++i) {
      const std::string name = prefix + std::to_string(i);
      DWORD value = 0xFFFFFFFF;
      DWORD size = sizeof value;
      // Each helper's value named by prefix and i must hold i, so no write of either helper was
      // lost.
      ASSERT_EQ(RegQueryValueExA(busy, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS) << name;
      EXPECT_EQ(value, static_cast<DWORD>(i)) << name;
    }
  }
}

TEST_F(RegistryProcessTest, AKeyDeletedByAnotherProcessIsGoneForOpenHandles) {
  Key key;
  Create(u"Software\\Kelo\\Doomed", key);
  Set(key, u"Value", REG_DWORD, {1, 0, 0, 0});
  ASSERT_EQ(Run({"delete-key", "Software\\Kelo\\Doomed"}), 0);
  DWORD size = 0;
  // A delete by another process also invalidates this process's open handle.
  EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  // The key is already gone, so a second delete makes the helper return 2.
  EXPECT_EQ(Run({"delete-key", "Software\\Kelo\\Doomed"}), 2);
}

}  // namespace
