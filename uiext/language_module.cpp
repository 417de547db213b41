#include "language_module.h"

#include <cstdio>
#include <cstring>

#include "builtin_texts.h"
#include "fendra_log.h"

namespace {

constexpr int kTextCapacity = 256;

// Touched only on the property sheets' user-interface thread.
HMODULE ResModule = nullptr;
// Sheets open with the module: two sheets share it, and one closing must not unload the
// other's texts.
unsigned sheetReferences = 0;

struct LanguageModuleName {
  WORD primaryLanguage;
  const char* pathFormat;
};

// clang-format off
constexpr LanguageModuleName kLanguageModules[] = {
    {4,  "%s\\zunaresch.dll"},
    {7,  "%s\\zunaresgr.dll"},
    {10, "%s\\zunaressp.dll"},
    {12, "%s\\zunaresfr.dll"},
    {17, "%s\\zunaresjp.dll"},
    {18, "%s\\zunareskor.dll"},
};
// clang-format on
constexpr char kOtherLanguagesPathFormat[] = "%s\\zunareseng.dll";

// The module of the system's language, or null after logging why.
HMODULE LanguageModuleOpen() {
  const LANGID langId = GetSystemDefaultLangID();
  char systemDirectory[MAX_PATH];
  const UINT length = GetSystemDirectoryA(systemDirectory, sizeof systemDirectory);
  if (length == 0 || length >= sizeof systemDirectory) {
    FendraLog("Err : Can not load system directory\n");
    return nullptr;
  }
  FendraLog("*** Lang ID = %d ", langId & 0x3FF);
  char path[MAX_PATH + 32];
  std::snprintf(path, sizeof path, LanguageModulePathFormat(langId), systemDirectory);
  FendraLog("Load RES DLL Path is %s", path);
  HMODULE module = LoadLibraryA(path);
  if (!module) FendraLog("Err : Can not load resource dll\n");
  return module;
}

void BuiltinTextCopy(char* buffer, UINT number) {
  const char* text = BuiltinTextFind(number);
  const size_t length = strnlen(text, kBuiltinTextSlot);
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

}  // namespace

const char* LanguageModulePathFormat(LANGID langId) {
  for (const auto& language : kLanguageModules) {
    if ((langId & 0xFF) == language.primaryLanguage) return language.pathFormat;
  }
  return kOtherLanguagesPathFormat;
}

// A new sheet loads the module of the language of the moment, as each initialisation always
// did; the earlier handle is given back only after the new one is held, and when the new one
// cannot be loaded the open sheets keep theirs.
void LoadLanguageModule() {
  HMODULE module = LanguageModuleOpen();
  if (module) {
    if (ResModule) FreeLibrary(ResModule);
    ResModule = module;
  } else if (sheetReferences == 0) {
    ResModule = nullptr;
  }
  ++sheetReferences;
}

void ReleaseLanguageModule() {
  if (sheetReferences == 0) return;
  if (--sheetReferences > 0) return;
  if (ResModule) FreeLibrary(ResModule);
  ResModule = nullptr;
}

void getStrFromID(char* buffer, UINT number) {
  if (!ResModule) {
    FendraLog("Err : Can not load resource dll!!! %d\n", number);
    BuiltinTextCopy(buffer, number);
    FendraLog("getStrFromID : %s \n", buffer);
  } else if (LoadStringA(ResModule, number, buffer, kTextCapacity) <= 0) {
    FendraLog("Err : Can not load resource dll!! %d\n", number);
    BuiltinTextCopy(buffer, number);
  }
  FendraLog("getStrFromID : %d => %s", number, buffer);
}
