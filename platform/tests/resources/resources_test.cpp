// The resource calls over the probe script, compiled into a module of resources only
// (loaded as a data file), into a library with code, and into this program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelo_test_support.h"
#include "resource_probe_ids.h"
#include "win32.h"

namespace {

using kelo::testing::DebugCapture;
using kelo::testing::ReadHostFile;

class ResourcesTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    data_ = LoadLibraryExW(u"resprobe_data.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data_, nullptr) << GetLastError();
  }
  void TearDown() override {
    EXPECT_TRUE(FreeLibrary(data_));
    MachineTest::TearDown();
  }

  std::vector<BYTE> Bytes(HMODULE module, WORD name, WORD type) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(name), MAKEINTRESOURCEW(type));
    if (!found) return {};
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return {bytes, bytes + SizeofResource(module, found)};
  }

  HMODULE data_ = nullptr;
};

TEST_F(ResourcesTest, DataFileModuleServesEveryKindOfResource) {
  // A data-file handle is marked in its lowest bit, as on Windows.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(data_) & 1, 1u);
  const struct {
    WORD type;
    WORD name;
    DWORD size;  // 0: only present
  } cases[] = {
      {5, IDD_PROBE, 0},
      {2, IDB_PIXELS24, 40 + 2 * 12},         // header, two rows of 3 pixels padded to 12 bytes
      {2, IDB_PALETTE8, 40 + 2 * 4 + 2 * 4},  // header, two colours, two rows padded to 4 bytes
      {14, IDI_PROBE, 6 + 2 * 14},            // group header, two image entries
      {3, 1, 40 + 16 * 16 * 4 + 16 * 4},      // 16x16: colours at 32 bits, mask rows of 4 bytes
      {3, 2, 40 + 32 * 32 * 3 + 32 * 4},      // 32x32: colours at 24 bits, mask rows of 4 bytes
      {6, (IDS_FIRST >> 4) + 1, 0},
      {6, (IDS_OTHER_BLOCK >> 4) + 1, 0},
      {16, 1, 0},
      {24, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " name " << c.name);
    const auto bytes = Bytes(data_, c.name, c.type);
    ASSERT_FALSE(bytes.empty());
    if (c.size) {
      EXPECT_EQ(bytes.size(), c.size);
    }
  }
  // The dialog is the extended template: version 1, signature 0xFFFF, eight controls.
  const auto dialog = Bytes(data_, IDD_PROBE, 5);
  ASSERT_GE(dialog.size(), 18u);
  WORD version, signature, controls;
  std::memcpy(&version, dialog.data(), 2);
  std::memcpy(&signature, dialog.data() + 2, 2);
  std::memcpy(&controls, dialog.data() + 16, 2);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(signature, 0xFFFF);
  EXPECT_EQ(controls, 8);
}

TEST_F(ResourcesTest, ManifestReadsAsItsFile) {
  const auto bytes = Bytes(data_, CREATEPROCESS_MANIFEST_RESOURCE_ID, 24);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ReadHostFile(PROBE_MANIFEST));
}

TEST_F(ResourcesTest, MissingResourcesTellWhatIsMissing) {
  const struct {
    WORD type;
    WORD name;
    DWORD error;
  } cases[] = {
      {5, 999, ERROR_RESOURCE_NAME_NOT_FOUND},
      {9, 1, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {6, 50, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(data_, MAKEINTRESOURCEW(c.name), MAKEINTRESOURCEW(c.type)), nullptr);
    EXPECT_EQ(GetLastError(), c.error) << c.type << "/" << c.name;
  }
  // A language the module lacks falls back to its language-neutral resource.
  EXPECT_NE(FindResourceExW(data_, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(IDD_PROBE), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
            nullptr);
  // Names given as "#number" are the number.
  EXPECT_NE(FindResourceA(data_, "#100", "#5"), nullptr);
  // A made-up resource handle is refused, not followed.
  int madeUp[8] = {};
  EXPECT_EQ(SizeofResource(data_, reinterpret_cast<HRSRC>(madeUp)), 0u);
  EXPECT_EQ(LoadResource(data_, reinterpret_cast<HRSRC>(madeUp)), nullptr);
}

TEST_F(ResourcesTest, StringTableLookups) {
  const struct {
    UINT id;
    int buffer;
    int length;
    std::u16string text;
  } cases[] = {
      {IDS_FIRST, 64, 12, u"First string"},
      {IDS_LONG, 8, 7, u"A strin"},  // cut to the buffer, terminated
      {IDS_LONG, 1, 0, u""},
      {IDS_WIDE, 64, 5, u"Gr\u00fc\u00dfe"},
      {IDS_OTHER_BLOCK, 64, 16, u"In another block"},
      {IDS_FIRST + 2, 64, 0, u""},  // a gap inside a block
      {500, 64, 0, u""},            // no such block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<WCHAR> buffer(static_cast<size_t>(c.buffer) + 1, u'#');
    EXPECT_EQ(LoadStringW(data_, c.id, buffer.data(), c.buffer), c.length);
    EXPECT_EQ(std::u16string(buffer.data()), c.text);
    EXPECT_EQ(buffer[static_cast<size_t>(c.buffer)], u'#');  // nothing written past the buffer
  }
}

TEST_F(ResourcesTest, LoadStringWithoutBufferGivesThePointer) {
  const WCHAR* text = nullptr;
  const std::u16string expected = u"A string longer than a small buffer";
  ASSERT_EQ(LoadStringW(data_, IDS_LONG, reinterpret_cast<LPWSTR>(&text), 0), static_cast<int>(expected.size()));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, expected.size()), expected);
  EXPECT_EQ(LoadStringW(data_, 500, reinterpret_cast<LPWSTR>(&text), 0), 0);
}

TEST_F(ResourcesTest, LoadStringNarrowKeepsWholeCharacters) {
  char buffer[16];
  EXPECT_EQ(LoadStringA(data_, IDS_WIDE, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer,
               "Gr\xc3\xbc\xc3\x9f"
               "e");
  // Four bytes hold "Gr" and half of the next character: the half is left out.
  EXPECT_EQ(LoadStringA(data_, IDS_WIDE, buffer, 4), 2);
  EXPECT_STREQ(buffer, "Gr");
}

// The pixel at (x, y) of a 32-bit bitmap whose rows are bottom-up, as red, green, blue.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb PixelAt(const BITMAP& bitmap, int x, int y) {
  const auto* row = static_cast<const BYTE*>(bitmap.bmBits) + static_cast<size_t>(bitmap.bmHeight - 1 - y) * bitmap.bmWidthBytes;
  const BYTE* p = row + 4 * x;
  return {p[2], p[1], p[0]};
}

TEST_F(ResourcesTest, BitmapsKeepTheirPixels) {
  const struct {
    WORD id;
    int width, height;
    std::vector<Rgb> pixels;  // top row first
  } cases[] = {
      {IDB_PIXELS24, 3, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {128, 64, 32}}},
      {IDB_PALETTE8, 2, 2, {{10, 20, 30}, {200, 100, 50}, {200, 100, 50}, {10, 20, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    for (bool viaImage : {false, true}) {
      HBITMAP bitmap = viaImage ? static_cast<HBITMAP>(LoadImageW(data_, MAKEINTRESOURCEW(c.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
                                : LoadBitmapW(data_, MAKEINTRESOURCEW(c.id));
      ASSERT_NE(bitmap, nullptr) << GetLastError();
      EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
      BITMAP info{};
      ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
      EXPECT_EQ(info.bmWidth, c.width);
      EXPECT_EQ(info.bmHeight, c.height);
      EXPECT_EQ(info.bmBitsPixel, 32);
      EXPECT_EQ(info.bmPlanes, 1);
      EXPECT_EQ(info.bmWidthBytes, 4 * c.width);
      ASSERT_NE(info.bmBits, nullptr);
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) EXPECT_EQ(PixelAt(info, x, y), c.pixels[static_cast<size_t>(y * c.width + x)]) << x << "," << y;
      }
      EXPECT_TRUE(DeleteObject(bitmap));
      EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), 0);
    }
  }
  EXPECT_EQ(LoadBitmapW(data_, MAKEINTRESOURCEW(IDI_PROBE)), nullptr);
}

TEST_F(ResourcesTest, IconsAndCursors) {
  HICON shared = LoadIconW(data_, MAKEINTRESOURCEW(IDI_PROBE));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(LoadIconW(data_, MAKEINTRESOURCEW(IDI_PROBE)), shared);
  EXPECT_TRUE(DestroyIcon(shared));  // shared icons stay
  EXPECT_EQ(LoadIconW(data_, MAKEINTRESOURCEW(IDI_PROBE)), shared);

  HICON own = static_cast<HICON>(LoadImageW(data_, MAKEINTRESOURCEW(IDI_PROBE), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_TRUE(DestroyIcon(own));
  EXPECT_FALSE(DestroyIcon(own));

  // The system's own, by number, for a null module.
  HICON warning = LoadIconA(nullptr, IDI_WARNING);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, IDI_EXCLAMATION), warning);
  EXPECT_NE(LoadIconA(nullptr, IDI_ERROR), warning);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadCursorW(data_, MAKEINTRESOURCEW(IDI_PROBE)), nullptr);  // an icon is no cursor
}

TEST_F(ResourcesTest, VersionInformation) {
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(u"resprobe_data.dll", &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(u"resprobe_data.dll", 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 1u);
  EXPECT_EQ(fixed->dwFileVersionLS, (4u << 16) | 15u);
  EXPECT_EQ(fixed->dwProductVersionMS, (2u << 16) | 7u);
  EXPECT_EQ(fixed->dwProductVersionLS, (1u << 16) | 8u);
  EXPECT_EQ(fixed->dwFileFlags, static_cast<DWORD>(VS_FF_PRERELEASE));
  EXPECT_EQ(fixed->dwFileOS, 0x40004u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  WCHAR* text = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileDescription", reinterpret_cast<LPVOID*>(&text), &length));
  EXPECT_EQ(std::u16string(text), u"Resource probe");
  EXPECT_EQ(length, 15u);  // with the terminator

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);

  LPVOID nothing = nullptr;
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\CompanyName", &nothing, &length));
  EXPECT_EQ(GetFileVersionInfoSizeW(u"no_such_module.dll", &handle), 0u);
}

TEST_F(ResourcesTest, DataFileLoadRunsNothingOfTheLibrary) {
  DebugCapture capture;
  HMODULE data = LoadLibraryExW(u"resprobe_code.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(FindResourceW(data, MAKEINTRESOURCEW(IDD_PROBE), MAKEINTRESOURCEW(5)), nullptr);
  EXPECT_EQ(GetProcAddress(data, "ProbeInstance"), nullptr);
  EXPECT_EQ(GetModuleHandleW(u"resprobe_code.dll"), nullptr);
  EXPECT_TRUE(FreeLibrary(data));
  auto texts = capture.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "resprobe_code:attach"), 0);

  // Loaded as a library, its DllMain runs and a data-file load shares the loaded module.
  HMODULE code = LoadLibraryW(u"resprobe_code.dll");
  ASSERT_NE(code, nullptr);
  texts = capture.Texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "resprobe_code:attach"), 1);
  EXPECT_EQ(LoadLibraryExW(u"resprobe_code.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), code);
  WCHAR text[32];
  EXPECT_EQ(LoadStringW(code, IDS_FIRST, text, 32), 12);
  EXPECT_TRUE(FreeLibrary(code));
  EXPECT_TRUE(FreeLibrary(code));
}

TEST_F(ResourcesTest, ProgramsOwnResourcesUnderTheNullModule) {
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_PROBE), MAKEINTRESOURCEW(5)), nullptr);
  WCHAR text[32];
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), IDS_OTHER_BLOCK, text, 32), 16);
}

TEST_F(ResourcesTest, BadFilesAreRefused) {
  std::filesystem::create_directories(HostPath("c:\\temp"));
  // Not a module at all. (A library "x.dll" is the file x.so.)
  std::ofstream(HostPath("c:\\temp\\text.so")) << "not a library";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(u"c:\\temp\\text.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

  // A module whose compiled resources claim more bytes than they hold.
  std::string module = ReadHostFile(PROBE_DATA_MODULE);
  const std::string opening("\0\0\0\0\x20\0\0\0\xff\xff\0\0\xff\xff\0\0", 16);
  const size_t resources = module.find(opening);
  ASSERT_NE(resources, std::string::npos);
  const size_t firstSize = resources + 32;  // the size of the first real resource's data
  module[firstSize + 2] = '\x7f';
  std::ofstream(HostPath("c:\\temp\\damaged.so"), std::ios::binary) << module;
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(u"c:\\temp\\damaged.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

  // A flag the stand-in does not take (loading without resolving imports) is refused.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(u"resprobe_data.dll", nullptr, 0x00000001), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
