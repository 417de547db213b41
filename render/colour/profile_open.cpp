#include "colour/profile_open.h"

#include <cstdlib>

#include "win32.h"

namespace {

constexpr DWORD kProfileSizeMax = 64u << 20;

// The whole file in a malloc'ed buffer of `*size` bytes, or NULL.
void* FileReadAll(const char* path, DWORD* size) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return NULL;
  DWORD high = 0;
  const DWORD length = GetFileSize(file, &high);
  void* content = NULL;
  if (length != INVALID_FILE_SIZE && high == 0 && length > 0 && length <= kProfileSizeMax) {
    content = std::malloc(length);
    DWORD read = 0;
    if (content != NULL && (!ReadFile(file, content, length, &read, NULL) || read != length)) {
      std::free(content);
      content = NULL;
    }
  }
  CloseHandle(file);
  *size = length;
  return content;
}

}  // namespace

cmsHPROFILE ProfileOpen(const char* path) {
  DWORD size = 0;
  void* content = FileReadAll(path, &size);
  if (content == NULL) return NULL;
  // The library keeps a copy of the bytes it is given.
  cmsHPROFILE profile = cmsOpenProfileFromMem(content, size);
  std::free(content);
  return profile;
}
