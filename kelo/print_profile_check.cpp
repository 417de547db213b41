/*
 * Checks a colour profile file before a print job starts. FileRead loads the file through the
 * Win32 file calls and Little CMS opens it from memory. PrintProfileCheck accepts only an RGB
 * profile of output or display class from which TransformMakes can build its sRGB transform. Each
 * rejection becomes a reason phrase, using ColourSpaceText, DeviceClassText and SignatureText to
 * name what the profile is instead. The reason is then joined to the path as the user gave it.
 */
#include "print_profile_check.h"

#include <lcms2.h>

#include <vector>

#include "win32.h"

namespace kelo::cli {
namespace {

// Far above any output profile; a larger file is not read into memory.
constexpr DWORD kProfileMaxBytes = 64u << 20;

std::string SignatureText(cmsUInt32Number signature) {
  std::string text;
  // Takes the four signature bytes from the most significant down and replaces bytes outside
  // printable ASCII with '?'.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((signature >> shift) & 0xFF);
    text += c >= ' ' && c <= '~' ? c : '?';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return "'" + text + "'";
}

std::string ColourSpaceText(cmsColorSpaceSignature space) {
  switch (space) {
    case cmsSigCmykData: return "CMYK";
    case cmsSigGrayData: return "grey";
    case cmsSigLabData: return "Lab";
    case cmsSigXYZData: return "XYZ";
    case cmsSigCmyData: return "CMY";
    default: return SignatureText(space);
  }
}

std::string DeviceClassText(cmsProfileClassSignature deviceClass) {
  switch (deviceClass) {
    case cmsSigInputClass: return "an input (scanner or camera)";
    case cmsSigLinkClass: return "a device link";
    case cmsSigAbstractClass: return "an abstract";
    case cmsSigColorSpaceClass: return "a colour space conversion";
    case cmsSigNamedColorClass: return "a named colour";
    default: return "a " + SignatureText(deviceClass) + " class";
  }
}

// The whole file through the machine's file calls, so that drive paths and host paths
// (Z:\) are read as the driver will read them. False with `reason`.
bool FileRead(const std::string& path, std::vector<BYTE>* bytes, std::string* reason) {
  // Attributes are read first, to tell a missing path or a directory apart from a file that will
  // not open.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    *reason = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "does not exist"
                                                                             : "cannot be read (error " + std::to_string(error) + ")";
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    *reason = "is a directory, not a profile file";
    return false;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *reason = error == ERROR_ACCESS_DENIED ? "cannot be read: access denied" : "cannot be read (error " + std::to_string(error) + ")";
    return false;
  }
  const DWORD size = GetFileSize(file, nullptr);
  // A file over the limit is not read at all; INVALID_FILE_SIZE also means the size query failed.
  bool read = size != INVALID_FILE_SIZE && size <= kProfileMaxBytes;
  if (read) {
    bytes->resize(size);
    DWORD got = 0;
    read = ReadFile(file, bytes->data(), size, &got, nullptr) && got == size;
  }
  CloseHandle(file);
  // The reason tells an oversized file apart from a failed size query or a short read.
  if (!read) *reason = size > kProfileMaxBytes && size != INVALID_FILE_SIZE ? "is far too large for an ICC profile" : "cannot be read";
  return read;
}

// The driver's own use of the profile: sRGB into it, 8-bit RGB both ways, saturation intent,
// black-point compensation.
bool TransformMakes(cmsHPROFILE output) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  if (!srgb) return false;
  cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_8, output, TYPE_RGB_8, INTENT_SATURATION, cmsFLAGS_BLACKPOINTCOMPENSATION);
  cmsCloseProfile(srgb);
  if (!transform) return false;
  cmsDeleteTransform(transform);
  return true;
}

}  // namespace

bool PrintProfileCheck(const std::string& driverPath, const std::string& shownPath, std::string* error) {
  std::vector<BYTE> bytes;
  std::string reason;
  if (FileRead(driverPath, &bytes, &reason)) {
    // An empty file is not passed to Little CMS, and a null profile then covers both empty and
    // unparsable files.
    cmsHPROFILE profile = bytes.empty() ? nullptr : cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (!profile) {
      reason = bytes.empty() ? "is empty, not an ICC profile" : "is not an ICC profile";
    } else {
      const cmsColorSpaceSignature space = cmsGetColorSpace(profile);
      const cmsProfileClassSignature deviceClass = cmsGetDeviceClass(profile);
      if (space != cmsSigRgbData) {
        reason = "is a profile of " + ColourSpaceText(space) + " colours; the printer takes an RGB output profile";
      } else if (deviceClass != cmsSigOutputClass && deviceClass != cmsSigDisplayClass) {
        reason = "is " + DeviceClassText(deviceClass) + " profile; the printer takes an RGB output (or display) profile";
      } else if (!TransformMakes(profile)) {
        reason = "is an RGB profile the colour engine cannot convert sRGB pictures into";
      }
      cmsCloseProfile(profile);
    }
  }
  // `reason` stays empty only when the file was read and passed every test, because FileRead and
  // each failed test set it.
  if (reason.empty()) return true;
  *error = "the colour profile " + shownPath + " " + reason + "; the job was not started";
  return false;
}

}  // namespace kelo::cli
