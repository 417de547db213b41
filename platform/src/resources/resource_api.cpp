// The exported calls that find and read resources. A resource handle is the directory
// entry; a loaded resource is its bytes, as on Windows, where locking only returns them.
#include "resources/resource_lookup.h"
#include "resources/resource_name.h"
#include "win32/errors.h"
#include "win32/resources.h"

using namespace kelo::platform;

namespace {

HRSRC Find(HMODULE module, const ResName& type, const ResName& name, std::optional<WORD> language) {
  return reinterpret_cast<HRSRC>(const_cast<ResEntry*>(ResourceLookup(module, type, name, language)));
}

const ResEntry* EntryOf(HRSRC resource) {
  const auto* entry = reinterpret_cast<const ResEntry*>(resource);
  if (entry && ResourceEntryIsKnown(entry)) return entry;
  SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return nullptr;
}

bool NamesGiven(const void* type, const void* name) {
  if (type && name) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

extern "C" {

KELO_IMPORT HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  if (!NamesGiven(lpType, lpName)) return nullptr;
  return Find(hModule, ResNameFromNarrow(lpType), ResNameFromNarrow(lpName), std::nullopt);
}

KELO_IMPORT HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  if (!NamesGiven(lpType, lpName)) return nullptr;
  return Find(hModule, ResNameFromWide(lpType), ResNameFromWide(lpName), std::nullopt);
}

KELO_IMPORT HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  if (!NamesGiven(lpType, lpName)) return nullptr;
  return Find(hModule, ResNameFromNarrow(lpType), ResNameFromNarrow(lpName), wLanguage);
}

KELO_IMPORT HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  if (!NamesGiven(lpType, lpName)) return nullptr;
  return Find(hModule, ResNameFromWide(lpType), ResNameFromWide(lpName), wLanguage);
}

KELO_IMPORT HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
  const ResEntry* entry = EntryOf(hResInfo);
  if (!entry) return nullptr;
  // An empty resource still loads; its bytes are nothing, but the handle must not be null.
  static const BYTE kNothing = 0;
  return const_cast<BYTE*>(entry->data.empty() ? &kNothing : entry->data.data());
}

KELO_IMPORT LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

KELO_IMPORT DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
  const ResEntry* entry = EntryOf(hResInfo);
  return entry ? static_cast<DWORD>(entry->data.size()) : 0;
}

// Loaded resources live as long as their module; there is nothing to free.
KELO_IMPORT BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

}  // extern "C"
