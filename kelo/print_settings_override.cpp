/*
 * Predicts which command-line options the driver's settings files will override. It runs the
 * driver's merge on the job's record ahead of time and compares the result with what was asked.
 * PrintOverridesFind first checks through SettingsFilesApply that the first file opens for reading
 * and writing. When it does not, no overrides are reported and no merge runs, so this check never
 * sets off the merge's own writing of both files. Otherwise it loads the model and merges, then
 * OverridesCompare sets the request against the record and the merged result, using the text
 * helpers for the words PrintOverridesText prints.
 */
#include "print_settings_override.h"

#include <cstring>

#include "model/model_record.h"
#include "settings/merge_settings.h"
#include "settings/settings_files.h"
#include "wide_text.h"

namespace kelo::cli {
namespace {

// Every value other than DMORIENT_LANDSCAPE reads as portrait.
std::string OrientationText(short orientation) { return orientation == DMORIENT_LANDSCAPE ? "landscape" : "portrait"; }

std::string QualityText(short quality) {
  switch (quality) {
    case -1: return "draft";
    case -2: return "low";
    case -3: return "medium";
    case -4: return "high";
    // Any other code is shown as its number; a positive dpi value of 600, for example, reads
    // "600".
    default: return std::to_string(quality);
  }
}

std::string ColourManagementText(const KeloprnExtT& ext) {
  if (ext.CmsMode == 1) return "none";
  // strnlen is bounded by the buffer's size, so a profile that fills the whole buffer is read no
  // further.
  if (ext.CmsMode == 2) return "the profile " + std::string(ext.CmsProfile, strnlen(ext.CmsProfile, sizeof ext.CmsProfile));
  // Every mode other than 1 and 2, mode 0 included, reads as by material.
  return "by material";
}

std::string OnOff(DWORD value) { return value ? "on" : "off"; }

// Compares what was asked with what the merge made of it.
std::vector<SettingsOverride> OverridesCompare(const PrintRequest& request, const DocumentSettings& record,
                                               const DocumentSettings& merged) {
  std::vector<SettingsOverride> overrides;
  const DEVMODEW& out = merged.dmPublic;
  // Only options that were given are compared, so defaults the files change are never reported.
  if (request.orientation && out.dmOrientation != *request.orientation) {
    overrides.push_back({"--orientation " + OrientationText(*request.orientation), "orientation " + OrientationText(out.dmOrientation)});
  }
  // The form is compared by paper code between the record and the merged result. An empty merged
  // form name is reported as a custom size.
  if (!request.form.empty() && out.dmPaperSize != record.dmPublic.dmPaperSize) {
    const std::string form = out.dmFormName[0] ? "\"" + Utf8FromWide(out.dmFormName) + "\"" : "a custom size";
    overrides.push_back({"--form \"" + request.form + "\"", "form " + form});
  }
  if (request.printQuality && out.dmPrintQuality != *request.printQuality) {
    overrides.push_back({"--quality " + QualityText(*request.printQuality), "quality " + QualityText(out.dmPrintQuality)});
  }
  // Mirror and turn count only one way, asked on and merged off, since an option that was not
  // given never asked for off.
  if (request.mirror && !merged.ext.Mirror) overrides.push_back({"--mirror", "mirror " + OnOff(merged.ext.Mirror)});
  if (request.rotate180 && !merged.ext.Img_180) overrides.push_back({"--rotate-180", "turn by 180 degrees " + OnOff(merged.ext.Img_180)});
  // Colour management is overridden when the mode changed, or when both use mode 2 but the profile
  // paths differ within the buffer's size.
  if (request.cmsMode &&
      (merged.ext.CmsMode != record.ext.CmsMode ||
       (record.ext.CmsMode == 2 && std::strncmp(merged.ext.CmsProfile, record.ext.CmsProfile, sizeof record.ext.CmsProfile) != 0))) {
    // The profile is named as the user wrote it, not as the path the driver was given.
    const std::string asked = *request.cmsMode == 2 ? request.cmsProfile : *request.cmsMode == 1 ? "none" : "material";
    overrides.push_back({"--colour-management " + asked, "colour management " + ColourManagementText(merged.ext)});
  }
  return overrides;
}

}  // namespace

bool SettingsFilesApply() {
  // Opened as the merge opens it: a file it cannot open for reading and writing counts as
  // missing, and the merge would rewrite both files.
  HANDLE file = CreateFileA(SETTINGS_FILE_EXT_PATH, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only whether the file opens is checked; the handle is closed at once, and the second file is
  // not looked at.
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

void SettingsFilesForget() {
  // The results are not checked, so a file that is already gone causes no error.
  DeleteFileA(SETTINGS_FILE_EXT_PATH);
  DeleteFileA(SETTINGS_FILE_PUBLIC_PATH);
}

bool PrintOverridesFind(const RenderPrinter& printer, const PrintRequest& request, const DocumentSettings& settings,
                        std::vector<SettingsOverride>* overrides, std::string* error) {
  // Cleared first, so a true return without the files leaves an empty list.
  overrides->clear();
  // Without the first file the merge would write both files itself: never merge then.
  if (!SettingsFilesApply()) return true;
  ModelRecord* model = ModelRecordLoad(printer.dataFile.c_str());
  if (!model) {
    *error =
        "cannot load the printer model from " + Utf8FromWide(printer.dataFile.c_str()) + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  std::u16string printerName = printer.name;
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
  // A printer that cannot be opened does not stop the merge; MergeSettings is then given a null
  // handle.
  if (!OpenPrinterW(printerName.data(), &handle, &defaults)) handle = nullptr;
  DocumentSettings merged;
  MergeSettings(handle, model, &settings.dmPublic, &merged);
  if (handle) ClosePrinter(handle);
  // The handle and model are released before the comparison, which needs only the two records.
  ModelRecordFree(model);
  *overrides = OverridesCompare(request, settings, merged);
  return true;
}

std::string PrintOverridesText(const std::vector<SettingsOverride>& overrides) {
  // The file paths are string literals joined at compile time into the message.
  std::string text = "the settings files " SETTINGS_FILE_EXT_PATH " and " SETTINGS_FILE_PUBLIC_PATH
                     " override these options, as the driver does for every job:\n";
  for (const SettingsOverride& override : overrides) text += "  " + override.option + ": the job gets " + override.result + "\n";
  text +=
      "See what they hold with `kelo settings show`; `kelo settings reset` removes them, so that the next job's "
      "options apply (that job's settings are then saved in them again).\n";
  return text;
}

}  // namespace kelo::cli
