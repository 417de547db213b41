/*
 * Builds the two profile paths of a page. The input path is always the fixed input file in the "3"
 * subfolder of the spooler's driver directory. The output path is the user's file when the mode is
 * custom and that file opens for reading; otherwise it is the table's name for the material and
 * quality, in the same subfolder.
 */
#include "colour/profile_choice.h"

#include <cstdio>
#include <cstring>

#include "colour/profile_table.h"
#include "debug/driver_log.h"

namespace {

constexpr DWORD kCmsModeCustom = 2;
const char kInputProfile[] = "zuna_input.icc";

// The spooler's driver directory for x64 drivers; "" when the spooler cannot tell it.
void ProfileFolderGet(char (&folder)[512]) {
  char environment[] = "Windows x64";
  DWORD needed = 0;
  // A NULL server means the local spooler. On failure the folder is empty, so both paths begin
  // with "\3\".
  if (!GetPrinterDriverDirectoryA(NULL, environment, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed)) {
    folder[0] = '\0';
  }
  folder[sizeof folder - 1] = '\0';
}

BOOL FileReadable(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  CloseHandle(file);
  return TRUE;
}

}  // namespace

void ProfilesChoose(DWORD cmsMode, LONG mediaType, const char* cmsProfile, LONG quality, ProfilePaths* paths) {
  char folder[512];
  ProfileFolderGet(folder);
  std::snprintf(paths->input, sizeof paths->input, "%s\\3\\%s", folder, kInputProfile);

  if (cmsMode == kCmsModeCustom && cmsProfile != NULL) {
    // The record's field is 512 bytes; a path without its terminator there is cut, not overrun.
    const size_t length = strnlen(cmsProfile, 511);
    std::memcpy(paths->output, cmsProfile, length);
    paths->output[length] = '\0';
    if (FileReadable(paths->output)) return;
    DriverLog("[ERORR] Profile %s Can't Access Set to default\n", paths->output);
  }

  const char* name = ProfileTableFind(mediaType, quality);
  std::snprintf(paths->output, sizeof paths->output, "%s\\3\\%s", folder, name != NULL ? name : "");
}
