/*
 * Tests a loader that maps Windows library names onto host shared objects. It covers reference
 * counts, the order of DllMain attach and detach reports, names matched without regard to case,
 * the search through the caller's folder, the program's folder, the system folder and
 * KELO_DLL_PATH, exports, and module file names. Each test runs on a machine from MachineTest and
 * reads the probe libraries' reports through a DebugCapture. HostHoldsLibrary asks the host loader
 * whether a shared object is still mapped, which shows that the last FreeLibrary really unloaded
 * it. The search variable is cleared before and after each test, so one test's folders cannot
 * steer the next test's search.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kelo_test_support.h"
#include "win32.h"

namespace {

// The probe libraries are built beside this program and in its modprobe_sub folder.
std::string TestFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }
std::string SubFolder() { return TestFolder() + "/modprobe_sub"; }

// A host path outside the machine root as the Z: drive path Windows code sees.
std::string ZDrivePath(const std::string& hostPath) {
  // Only separators change, and case is kept: "/opt/t/a.so" becomes "Z:\opt\t\a.so".
  std::string path = "Z:" + hostPath;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Whether the host's dynamic loader still holds the file.
bool HostHoldsLibrary(const std::string& hostPath) {
  // RTLD_NOLOAD returns a handle only for an object already loaded and never loads one. The
  // reference that handle adds is dropped again, so the check does not keep the library alive.
  void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
  // Through void(*)(), the type that converts to any function pointer without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class ModulesTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The variable is cleared so that only DllPathFoldersAreSearchedAfterThePrograms, which sets
    // it, searches any extra folders.
    unsetenv("KELO_DLL_PATH");
  }
  void TearDown() override {
    unsetenv("KELO_DLL_PATH");
    MachineTest::TearDown();
  }

  // The DllMain reports of the probe libraries, in order.
  std::vector<std::string> Events() const {
    std::vector<std::string> events;
    for (auto& text : capture_.Texts()) {
      if (text.find(":attach") != std::string::npos || text.find(":detach") != std::string::npos) events.push_back(text);
    }
    return events;
  }

  kelo::testing::DebugCapture capture_;
};

using EventList = std::vector<std::string>;

// A second load returns the same handle without a second attach. Only the FreeLibrary that brings
// the count to zero runs detach and unloads the host object. After that the handle is unknown:
// lookup gives ERROR_MOD_NOT_FOUND, and a further FreeLibrary fails.
TEST_F(ModulesTest, AttachRunsOnceAndDetachAtTheLastFree) {
  HMODULE first = LoadLibraryA("modprobe_ok.dll");
  ASSERT_NE(first, nullptr) << GetLastError();
  HMODULE second = LoadLibraryA("modprobe_ok.dll");
  EXPECT_EQ(second, first);
  EXPECT_EQ(Events(), (EventList{"modprobe_ok:attach"}));
  // The instance DllMain received is the handle LoadLibrary returned.
  EXPECT_EQ(Export<HINSTANCE (*)()>(first, "ProbeInstance")(), first);

  ASSERT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Events(), (EventList{"modprobe_ok:attach"}));
  EXPECT_EQ(GetModuleHandleA("modprobe_ok.dll"), first);
  EXPECT_TRUE(HostHoldsLibrary(TestFolder() + "/modprobe_ok.so"));

  ASSERT_TRUE(FreeLibrary(second));
  EXPECT_EQ(Events(), (EventList{"modprobe_ok:attach", "modprobe_ok:detach"}));
  EXPECT_FALSE(HostHoldsLibrary(TestFolder() + "/modprobe_ok.so"));
  EXPECT_EQ(GetModuleHandleA("modprobe_ok.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(FreeLibrary(first));
}

TEST_F(ModulesTest, RefusedAttachIsDetachedUnloadedAndFails) {
  // The error is cleared first, so the ERROR_DLL_INIT_FAILED check cannot pass on a value left
  // from before.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("modprobe_refuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // A DllMain that returns FALSE on attach still gets its detach before the library is unloaded.
  EXPECT_EQ(Events(), (EventList{"modprobe_refuse:attach", "modprobe_refuse:detach"}));
  EXPECT_FALSE(HostHoldsLibrary(TestFolder() + "/modprobe_refuse.so"));
  EXPECT_EQ(GetModuleHandleA("modprobe_refuse"), nullptr);
}

TEST_F(ModulesTest, DllMainLoadsAnotherLibrary) {
  HMODULE chain = LoadLibraryA("modprobe_chain.dll");
  ASSERT_NE(chain, nullptr) << GetLastError();
  // modprobe_chain loads modprobe_ok while attaching, so ok's attach follows chain's. At the free,
  // chain's detach releases ok, so ok detaches last.
  EXPECT_EQ(Events(), (EventList{"modprobe_chain:attach", "modprobe_ok:attach"}));
  EXPECT_NE(GetModuleHandleA("modprobe_ok"), nullptr);

  ASSERT_TRUE(FreeLibrary(chain));
  EXPECT_EQ(Events(), (EventList{"modprobe_chain:attach", "modprobe_ok:attach", "modprobe_chain:detach", "modprobe_ok:detach"}));
  EXPECT_FALSE(HostHoldsLibrary(TestFolder() + "/modprobe_ok.so"));
  EXPECT_FALSE(HostHoldsLibrary(TestFolder() + "/modprobe_chain.so"));
}

TEST_F(ModulesTest, RefusalAfterLoadingAnotherLibraryUnwindsBoth) {
  EXPECT_EQ(LoadLibraryA("modprobe_chain_refuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // The library loaded during the refused attach is released too, so nothing stays mapped.
  EXPECT_EQ(Events(),
            (EventList{"modprobe_chain_refuse:attach", "modprobe_ok:attach", "modprobe_chain_refuse:detach", "modprobe_ok:detach"}));
  EXPECT_FALSE(HostHoldsLibrary(TestFolder() + "/modprobe_ok.so"));
}

TEST_F(ModulesTest, WindowsNamesFindSharedObjectsWithoutRegardToCase) {
  HMODULE module = LoadLibraryA("modprobe_ok.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  for (const char* name : {"MODPROBE_OK.DLL", "modprobe_ok", "ModProbe_Ok.Dll"}) {
    EXPECT_EQ(LoadLibraryA(name), module) << name;
    EXPECT_EQ(GetModuleHandleA(name), module) << name;
  }
  EXPECT_EQ(LoadLibraryW(u"MODPROBE_OK.DLL"), module);
  EXPECT_EQ(GetModuleHandleW(u"modprobe_OK.dll"), module);
  // Five references are held: one from the first load, three from the ANSI names and one from
  // LoadLibraryW. GetModuleHandle adds none, so the fifth FreeLibrary unloads.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(HostHoldsLibrary(TestFolder() + "/modprobe_ok.so"));

  // The file on disk is ModProbe_Mixed.so.
  HMODULE mixed = LoadLibraryA("modprobe_mixed.dll");
  ASSERT_NE(mixed, nullptr) << GetLastError();
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(mixed, path, MAX_PATH), 0u);
  // The lowercase request finds ModProbe_Mixed.so, and the reported file name keeps the spelling
  // on disk.
  EXPECT_EQ(std::string(path), ZDrivePath(TestFolder() + "/ModProbe_Mixed.so"));
  EXPECT_TRUE(FreeLibrary(mixed));
}

TEST_F(ModulesTest, CallersFolderIsSearchedBeforeTheProgramsFolder) {
  // modprobe_nested lives in modprobe_sub and loads modprobe_sibling, which exists both
  // there and beside this program.
  HMODULE nested = LoadLibraryA(ZDrivePath(SubFolder() + "/modprobe_nested.dll").c_str());
  ASSERT_NE(nested, nullptr) << GetLastError();
  // sibling@sub shows that a library loaded from DllMain is first looked for in its loader's
  // folder. Once nested is freed, a plain load from the test finds the program folder's copy.
  EXPECT_EQ(Events(), (EventList{"modprobe_nested:attach", "sibling@sub:attach"}));
  ASSERT_TRUE(FreeLibrary(nested));

  HMODULE sibling = LoadLibraryA("modprobe_sibling.dll");
  ASSERT_NE(sibling, nullptr) << GetLastError();
  EXPECT_EQ(Events().back(), "sibling@exe:attach");
  EXPECT_TRUE(FreeLibrary(sibling));
}

TEST_F(ModulesTest, APlainNameMeansTheModuleAlreadyLoaded) {
  HMODULE byPath = LoadLibraryA(ZDrivePath(SubFolder() + "/modprobe_sibling.dll").c_str());
  ASSERT_NE(byPath, nullptr) << GetLastError();
  // The search alone would find the copy beside this program.
  EXPECT_EQ(LoadLibraryA("modprobe_sibling.dll"), byPath);
  EXPECT_EQ(Events(), (EventList{"sibling@sub:attach"}));
  EXPECT_TRUE(FreeLibrary(byPath));
  EXPECT_TRUE(FreeLibrary(byPath));
  EXPECT_EQ(Events(), (EventList{"sibling@sub:attach", "sibling@sub:detach"}));
}

TEST_F(ModulesTest, DllPathFoldersAreSearchedAfterThePrograms) {
  EXPECT_EQ(LoadLibraryA("modprobe_nested.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // The list holds a folder that does not exist and an empty entry before the sub folder. The load
  // succeeding shows that such entries are passed over.
  setenv("KELO_DLL_PATH", ("/nonexistent::" + SubFolder()).c_str(), 1);
  HMODULE nested = LoadLibraryA("modprobe_nested.dll");
  ASSERT_NE(nested, nullptr) << GetLastError();
  // Its own folder still comes first for what it loads.
  EXPECT_EQ(Events(), (EventList{"modprobe_nested:attach", "sibling@sub:attach"}));
  EXPECT_TRUE(FreeLibrary(nested));

  // The sub folder is in KELO_DLL_PATH, yet the program folder's copy is chosen: that folder is
  // searched first.
  HMODULE sibling = LoadLibraryA("modprobe_sibling.dll");
  ASSERT_NE(sibling, nullptr);
  EXPECT_EQ(Events().back(), "sibling@exe:attach");
  EXPECT_TRUE(FreeLibrary(sibling));
}

TEST_F(ModulesTest, DrivePathsLoadFromTheMachine) {
  const std::string host = HostPath("c:\\windows\\system32\\zunatest.so");
  // The file is placed under the machine's system32 with a lowercase name. The mixed-case ".dll"
  // request below finds it, and the reported path has the drive letter in upper case and the rest
  // spelt as on disk.
  std::filesystem::copy_file(TestFolder() + "/modprobe_ok.so", host);

  HMODULE module = LoadLibraryA("C:\\Windows\\System32\\ZunaTest.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(GetModuleHandleA("zunatest.dll"), module);
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(module, path, MAX_PATH), 0u);
  EXPECT_EQ(std::string(path), "C:\\windows\\system32\\zunatest.so");
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(HostHoldsLibrary(host));
}

TEST_F(ModulesTest, MissingAndBrokenLibrariesAreRefused) {
  // A name not found anywhere and a folder that does not exist both give ERROR_MOD_NOT_FOUND. A
  // null name gives ERROR_INVALID_PARAMETER.
  EXPECT_EQ(LoadLibraryA("modprobe_missing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA("C:\\nowhere\\modprobe_ok.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  std::filesystem::create_directories(HostPath("c:\\libs"));
  std::ofstream(HostPath("c:\\libs\\broken.so")) << "not a library";
  EXPECT_EQ(LoadLibraryA("C:\\Libs\\Broken.dll"), nullptr);
  // A file that is found but is no shared object gives ERROR_BAD_EXE_FORMAT, and the loader writes
  // a debug text starting "LoadLibrary: ".
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  const auto texts = capture_.Texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) { return text.starts_with("LoadLibrary: "); }));
}

TEST_F(ModulesTest, GetProcAddressFindsOnlyTheModulesOwnExports) {
  HMODULE module = LoadLibraryA("modprobe_ok.dll");
  ASSERT_NE(module, nullptr);
  auto fileName = Export<const char* (*)()>(module, "ProbeAttachFileName");
  ASSERT_NE(fileName, nullptr);
  // DllMain already had its module name: the module is known before its attach runs.
  EXPECT_EQ(std::string(fileName()), ZDrivePath(TestFolder() + "/modprobe_ok.so"));

  const struct {
    const char* name;
    DWORD error;
  } refused[] = {
      {"NoSuchExport", ERROR_PROC_NOT_FOUND},
      {reinterpret_cast<const char*>(1), ERROR_PROC_NOT_FOUND},  // an ordinal
      {"OutputDebugStringA", ERROR_PROC_NOT_FOUND},              // the probe's dependency exports it
  };
  for (const auto& r : refused) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, r.name), nullptr);
    EXPECT_EQ(GetLastError(), r.error);
  }
  ASSERT_TRUE(FreeLibrary(module));
  // After the last free, lookups on the old handle fail with ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(GetProcAddress(module, "ProbeInstance"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModulesTest, SystemLibrariesAreTheStandInItself) {
  // System library names, winspool.drv included, all give one handle, and its exports are the
  // process's own functions. That handle stays usable after FreeLibrary, as the SetLastError
  // lookup after the free shows.
  HMODULE kernel32 = LoadLibraryA("KERNEL32.DLL");
  ASSERT_NE(kernel32, nullptr);
  EXPECT_EQ(GetModuleHandleA("kernel32.dll"), kernel32);
  EXPECT_EQ(GetModuleHandleW(u"winspool.drv"), kernel32);
  EXPECT_EQ(Export<DWORD (*)()>(kernel32, "GetLastError"), &GetLastError);
  EXPECT_TRUE(FreeLibrary(kernel32));
  EXPECT_EQ(Export<void (*)(DWORD)>(kernel32, "SetLastError"), &SetLastError);
}

TEST_F(ModulesTest, ASystemLibraryTakenAwayIsNotFound) {
  // Taking one system library away affects only that name; user32 still loads. The presence switch
  // matches names without regard to case or the ".dll" suffix. It refuses names that are not
  // system libraries, with ERROR_INVALID_PARAMETER.
  ASSERT_TRUE(KeloPlatformSetSystemLibraryPresent("compstui.dll", FALSE));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("CompStui.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(GetModuleHandleA("compstui"), nullptr);
  EXPECT_NE(LoadLibraryA("user32.dll"), nullptr);

  ASSERT_TRUE(KeloPlatformSetSystemLibraryPresent("COMPSTUI", TRUE));
  HMODULE compstui = LoadLibraryA("compstui.dll");
  EXPECT_NE(compstui, nullptr);
  EXPECT_NE(GetProcAddress(compstui, "CommonPropertySheetUIW"), nullptr);

  SetLastError(0);
  EXPECT_FALSE(KeloPlatformSetSystemLibraryPresent("modprobe_ok.dll", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ModulesTest, TheSystemFolderIsSearchedAfterTheProgramsFolder) {
  const std::string system = HostPath("C:\\Windows\\System32");
  std::filesystem::create_directories(system);
  std::filesystem::copy_file(TestFolder() + "/modprobe_ok.so", system + "/zunasys.so");
  std::filesystem::copy_file(SubFolder() + "/modprobe_sibling.so", system + "/modprobe_sibling.so");

  // zunasys exists only in the system folder, so it is found there. modprobe_sibling exists both
  // there and beside the program, and the program's copy is taken.
  HMODULE fromSystem = LoadLibraryA("ZunaSys.dll");
  ASSERT_NE(fromSystem, nullptr) << GetLastError();
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(fromSystem, path, MAX_PATH), 0u);
  EXPECT_EQ(std::string(path), "C:\\windows\\system32\\zunasys.so");
  EXPECT_TRUE(FreeLibrary(fromSystem));

  // Beside the program and in the system folder: the program's copy.
  HMODULE sibling = LoadLibraryA("modprobe_sibling.dll");
  ASSERT_NE(sibling, nullptr) << GetLastError();
  EXPECT_EQ(Events().back(), "sibling@exe:attach");
  EXPECT_TRUE(FreeLibrary(sibling));
}

TEST_F(ModulesTest, ModuleFileNameFollowsTheBufferProtocol) {
  HMODULE module = LoadLibraryA("modprobe_ok.dll");
  ASSERT_NE(module, nullptr);
  const std::string expected = ZDrivePath(TestFolder() + "/modprobe_ok.so");
  const DWORD length = static_cast<DWORD>(expected.size());

  // The '#' fill shows how many characters each call wrote. With room for the name and its
  // terminator, the length is returned without the terminator.
  std::vector<char> buffer(length + 8, '#');
  EXPECT_EQ(GetModuleFileNameA(module, buffer.data(), length + 1), length);
  EXPECT_EQ(std::string(buffer.data()), expected);

  std::fill(buffer.begin(), buffer.end(), '#');
  SetLastError(0);
  // One slot short: the call returns the full size, sets ERROR_INSUFFICIENT_BUFFER, and stores
  // length - 1 characters plus a terminator.
  EXPECT_EQ(GetModuleFileNameA(module, buffer.data(), length), length);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(buffer.data()), expected.substr(0, length - 1));

  std::fill(buffer.begin(), buffer.end(), '#');
  SetLastError(0);
  // A size of 0 returns 0 and writes nothing, so the first '#' survives.
  EXPECT_EQ(GetModuleFileNameA(module, buffer.data(), 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(buffer[0], '#');

  const std::u16string wide(expected.begin(), expected.end());  // the test folder's path is ASCII
  std::vector<WCHAR> wideBuffer(length + 8, u'#');
  EXPECT_EQ(GetModuleFileNameW(module, wideBuffer.data(), length + 1), length);
  EXPECT_EQ(std::u16string(wideBuffer.data()), wide);
  SetLastError(0);
  // With 4 slots the wide call returns 4 and keeps 3 characters plus the terminator, as the ANSI
  // one does.
  EXPECT_EQ(GetModuleFileNameW(module, wideBuffer.data(), 4), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(wideBuffer.data()), wide.substr(0, 3));

  ASSERT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleFileNameA(module, buffer.data(), length + 1), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModulesTest, ProcessImageNamesTheExecutable) {
  struct ImageReset {
    // The destructor restores the real image even when an ASSERT leaves the test early.
    ~ImageReset() { KeloPlatformSetProcessImage(nullptr); }
  } reset;
  const std::string real = ZDrivePath(std::filesystem::canonical("/proc/self/exe").string());
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(std::string(path), real);

  KeloPlatformSetProcessImage("C:\\Windows\\System32\\spoolsv.exe");
  // "C:\Windows\System32\spoolsv.exe" is 31 characters, and the set name is returned exactly as
  // given.
  EXPECT_EQ(GetModuleFileNameA(nullptr, path, MAX_PATH), 31u);
  EXPECT_EQ(std::string(path), "C:\\Windows\\System32\\spoolsv.exe");
  EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), path, MAX_PATH), 31u);
  EXPECT_EQ(std::string(path), "C:\\Windows\\System32\\spoolsv.exe");
  WCHAR wide[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(nullptr, wide, MAX_PATH), 31u);
  EXPECT_EQ(std::u16string(wide), u"C:\\Windows\\System32\\spoolsv.exe");
  // The image's base name, in any case, finds the process handle. After the reset that name is
  // unknown again.
  EXPECT_EQ(GetModuleHandleA("SPOOLSV.EXE"), GetModuleHandleA(nullptr));

  KeloPlatformSetProcessImage(nullptr);
  ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(std::string(path), real);
  EXPECT_EQ(GetModuleHandleA("spoolsv.exe"), nullptr);
}

TEST_F(ModulesTest, DisableThreadLibraryCallsAcceptsOnlyLoadedLibraries) {
  HMODULE module = LoadLibraryA("modprobe_ok.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(DisableThreadLibraryCalls(module));
  ASSERT_TRUE(FreeLibrary(module));
  // A handle whose library has been freed is refused with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(DisableThreadLibraryCalls(module));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ModulesTest, ConcurrentLoadsAttachAndDetachInTurn) {
  constexpr int kRounds = 100;
  // Each thread loads and frees 100 times. A load while the other thread holds a reference adds no
  // report, so the number of pairs varies from run to run.
  auto churn = [] {
    for (int i = 0; i < kRounds; ++i) {
      HMODULE module = LoadLibraryA("modprobe_ok.dll");
      if (module) FreeLibrary(module);
    }
  };
  std::thread a(churn), b(churn);
  a.join();
  b.join();
  const auto events = Events();
  ASSERT_FALSE(events.empty());
  ASSERT_EQ(events.size() % 2, 0u);
  // The reports must alternate strictly, starting with an attach. An attach that overlapped a
  // detach, or a double attach, would break the pattern.
  for (size_t i = 0; i < events.size(); ++i) {
    ASSERT_EQ(events[i], i % 2 == 0 ? "modprobe_ok:attach" : "modprobe_ok:detach") << "event " << i;
  }
  // When both threads are done, no reference is left, and the host object is unloaded.
  EXPECT_FALSE(HostHoldsLibrary(TestFolder() + "/modprobe_ok.so"));
}

}  // namespace
