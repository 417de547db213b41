#include "print_settings.h"

#include <cctype>
#include <cstring>
#include <filesystem>

#include "model/model_record.h"
#include "settings/default_settings.h"
#include "wide_text.h"

namespace kelo::cli {

std::string ProfilePathForDriver(const std::string& path) {
  const bool drivePath = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                         (path[2] == '\\' || path[2] == '/');
  if (drivePath) return path;
  std::string windows = "Z:";
  for (char c : std::filesystem::absolute(path).lexically_normal().string()) windows += c == '/' ? '\\' : c;
  return windows;
}

bool PrintSettingsApply(const PrintRequest& request, WORD maxCopies, DocumentSettings* settings, std::string* error) {
  DEVMODEW& dm = settings->dmPublic;
  if (request.copies > 0) {
    if (request.copies > maxCopies) {
      *error = "the printer makes at most " + std::to_string(maxCopies) + " copies";
      return false;
    }
    dm.dmCopies = static_cast<short>(request.copies);
    dm.dmFields |= DM_COPIES;
  }
  if (request.orientation) {
    dm.dmOrientation = *request.orientation;
    dm.dmFields |= DM_ORIENTATION;
  }
  if (request.mediaType) {
    dm.dmMediaType = static_cast<DWORD>(*request.mediaType);
    dm.dmFields |= DM_MEDIATYPE;
  }
  if (request.printQuality) {
    dm.dmPrintQuality = *request.printQuality;
    dm.dmFields |= DM_PRINTQUALITY;
  }
  if (request.mono) {
    dm.dmColor = DMCOLOR_MONOCHROME;
    dm.dmFields |= DM_COLOR;
    settings->ext.Mono = 1;
  }
  if (request.mirror) settings->ext.Mirror = 1;
  if (request.rotate180) settings->ext.Img_180 = 1;
  if (request.cmsMode) {
    settings->ext.CmsMode = *request.cmsMode;
    std::memset(settings->ext.CmsProfile, 0, sizeof settings->ext.CmsProfile);
    if (*request.cmsMode == 2) {
      const std::string profile = ProfilePathForDriver(request.cmsProfile);
      if (profile.size() >= sizeof settings->ext.CmsProfile) {
        *error = "the profile's path is longer than the " + std::to_string(sizeof settings->ext.CmsProfile - 1) + " bytes a job can carry";
        return false;
      }
      std::memcpy(settings->ext.CmsProfile, profile.data(), profile.size());
    }
  }
  return true;
}

bool PrintSettingsBuild(const std::u16string& dataFile, const std::u16string& driverName, const PrintRequest& request,
                        DocumentSettings* settings, std::string* error) {
  ModelRecord* model = ModelRecordLoad(dataFile.c_str());
  if (!model) {
    *error = "cannot load the printer model from " + Utf8FromWide(dataFile.c_str()) + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // The record's device name holds at most 31 units; a longer driver name leaves it empty.
  const std::u16string name = driverName.size() < CCHDEVICENAME ? driverName : std::u16string();
  DefaultSettingsForModel(model, name.empty() ? nullptr : name.c_str(), settings, nullptr);
  const bool applied = PrintSettingsApply(request, model->maxCopies, settings, error);
  ModelRecordFree(model);
  return applied;
}

}  // namespace kelo::cli
