// The exported version-information calls, over the version resource of a module file.
#include <algorithm>
#include <cstring>

#include "modules/library_search.h"
#include "resources/resource_directory.h"
#include "resources/version_block.h"
#include "win32/errors.h"
#include "win32/resources.h"

using namespace kelo::platform;

namespace {

// The version resource of the module file a program names, as LoadLibrary would find it.
std::optional<std::span<const BYTE>> VersionResource(LPCWSTR fileName, const void* caller) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const auto path = LibrarySearch(fileName, caller);
  if (!path) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  auto directory = ResourceDirectoryOfFile(*path);
  if (!directory) return std::nullopt;
  const ResEntry* entry = ResourceFind(*directory, ResName::Ordinal(16), ResName::Ordinal(VS_VERSION_INFO), std::nullopt);
  if (!entry) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  return entry->data;  // directories live for the whole process
}

}  // namespace

extern "C" {

KELO_IMPORT DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  const auto resource = VersionResource(lptstrFilename, __builtin_return_address(0));
  return resource ? static_cast<DWORD>(resource->size()) : 0;
}

KELO_IMPORT BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto resource = VersionResource(lptstrFilename, __builtin_return_address(0));
  if (!resource) return FALSE;
  std::memcpy(lpData, resource->data(), std::min<size_t>(dwLen, resource->size()));
  return TRUE;
}

KELO_IMPORT BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The block states its own length in its first word; nothing beyond it is read.
  WORD length = 0;
  std::memcpy(&length, pBlock, 2);
  const auto value = VersionBlockQuery({static_cast<const BYTE*>(pBlock), length}, lpSubBlock);
  if (!value) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *lplpBuffer = const_cast<BYTE*>(value->data);
  if (puLen) *puLen = value->length;
  return TRUE;
}

}  // extern "C"
