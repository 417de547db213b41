/*
 * Turns a PrintRequest into a document settings record for the render driver. PrintSettingsBuild
 * loads the printer's model from its data file, fills the record with the model's defaults and
 * frees the model, then hands on to PrintOptionsApply. PrintOptionsApply loads the model again for
 * its copy limit and form list, sets the options through PrintSettingsApply and, when a form is
 * named, finds it with PrintFormSelect. Every field is written together with its dmFields bit, so
 * the options change only the fields they name. Each path that loads a model frees it before
 * returning.
 */
#include "print_settings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "model/model_record.h"
#include "settings/default_settings.h"
#include "wide_text.h"

namespace kelo::cli {

std::string ProfilePathForDriver(const std::string& path) {
  // A drive path is a letter, a colon and a slash of either kind: "C:\p.icc" and "c:/p.icc" are
  // kept as they are, but "C:p.icc" is not a drive path.
  const bool drivePath =
      path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  if (drivePath) return path;
  std::string windows = "Z:";
  // Any other path is made absolute and normalised, each '/' becomes '\\', and "Z:" goes in front:
  // an absolute text of "/home/a/p.icc" gives "Z:\home\a\p.icc".
  for (char c : std::filesystem::absolute(path).lexically_normal().string()) windows += c == '/' ? '\\' : c;
  return windows;
}

bool PrintSettingsApply(const PrintRequest& request, WORD maxCopies, DocumentSettings* settings, std::string* error) {
  DEVMODEW& dm = settings->dmPublic;
  // A copy count of 0 leaves the model's default in place, together with its dmFields bit.
  if (request.copies > 0) {
    if (request.copies > maxCopies) {
      *error = "the printer makes at most " + std::to_string(maxCopies) + " copies";
      return false;
    }
    dm.dmCopies = static_cast<short>(request.copies);
    // Setting the DM_ bit marks the field as one this record sets, as the DEVMODE convention has
    // it.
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
    // Mono sets the public dmColor and also the record's own Mono flag.
    settings->ext.Mono = 1;
  }
  if (request.mirror) settings->ext.Mirror = 1;
  if (request.rotate180) settings->ext.Img_180 = 1;
  if (request.cmsMode) {
    settings->ext.CmsMode = *request.cmsMode;
    // The profile buffer is cleared whenever a mode is given, so modes 0 and 1 carry an empty
    // profile. A mode 2 path copied below stays NUL-terminated, since memcpy writes only the
    // path's bytes.
    std::memset(settings->ext.CmsProfile, 0, sizeof settings->ext.CmsProfile);
    if (*request.cmsMode == 2) {
      const std::string profile = ProfilePathForDriver(request.cmsProfile);
      // Uses >= so that one byte stays free for the terminating zero: a buffer of N bytes takes
      // paths of at most N - 1 bytes.
      if (profile.size() >= sizeof settings->ext.CmsProfile) {
        *error = "the profile's path is longer than the " + std::to_string(sizeof settings->ext.CmsProfile - 1) + " bytes a job can carry";
        return false;
      }
      std::memcpy(settings->ext.CmsProfile, profile.data(), profile.size());
    }
  }
  return true;
}

bool PrintFormSelect(const FormList& forms, const std::string& name, DocumentSettings* settings, std::string* error) {
  const std::u16string wanted = WideFromUtf8(name);
  std::string names;
  // A form's position in the list also gives its paper code, SETTINGS_FIRST_FORM_CODE + i.
  for (DWORD i = 0; i < forms.count; ++i) {
    const FormListEntry& entry = forms.entries[i];
    // A name must fit dmFormName with its terminating zero, which is fewer than CCHFORMNAME units.
    // A longer name never matches, so the copy below stays inside the field.
    if (wanted.size() < CCHFORMNAME && wanted == entry.name) {
      // The whole paper, as the driver's own paper choice sets it: a merge that saves the
      // record in the settings files keeps the name and size it carries.
      DEVMODEW& dm = settings->dmPublic;
      dm.dmPaperSize = static_cast<short>(SETTINGS_FIRST_FORM_CODE + i);
      dm.dmPaperWidth = FormTenths(entry.size.cx);
      dm.dmPaperLength = FormTenths(entry.size.cy);
      std::memset(dm.dmFormName, 0, sizeof dm.dmFormName);
      std::copy(wanted.begin(), wanted.end(), dm.dmFormName);
      dm.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME;
      return true;
    }
    // Reached only for forms that do not match, so when nothing matches the error lists every
    // form.
    names += (names.empty() ? "" : ", ") + Utf8FromWide(entry.name);
  }
  *error = "the printer has no form \"" + name + "\"; its forms: " + names;
  return false;
}

bool PrintOptionsApply(const RenderPrinter& printer, const PrintRequest& request, DocumentSettings* settings, std::string* error) {
  // The model is loaded here for its copy limit and for FormListBuild, separately from any load in
  // PrintSettingsBuild.
  ModelRecord* model = ModelRecordLoad(printer.dataFile.c_str());
  if (!model) {
    *error =
        "cannot load the printer model from " + Utf8FromWide(printer.dataFile.c_str()) + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  bool applied = PrintSettingsApply(request, model->maxCopies, settings, error);
  if (applied && !request.form.empty()) {
    // The name is copied into a modifiable string, since OpenPrinterW takes a non-const name
    // pointer.
    std::u16string printerName = printer.name;
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    // A printer that cannot be opened does not stop the lookup; FormListBuild is then given a null
    // handle.
    if (!OpenPrinterW(printerName.data(), &handle, &defaults)) handle = nullptr;
    FormList* forms = FormListBuild(handle, model, TRUE);
    if (handle) ClosePrinter(handle);
    // When forms is null, PrintFormSelect is skipped and the next line sets the error. Otherwise
    // any error from PrintFormSelect stays as it set it.
    applied = forms != nullptr && PrintFormSelect(*forms, request.form, settings, error);
    if (!forms) *error = "out of memory listing the printer's forms";
    FormListFree(forms);
  }
  ModelRecordFree(model);
  return applied;
}

bool PrintSettingsBuild(const RenderPrinter& printer, const PrintRequest& request, DocumentSettings* settings, std::string* error) {
  ModelRecord* model = ModelRecordLoad(printer.dataFile.c_str());
  if (!model) {
    *error =
        "cannot load the printer model from " + Utf8FromWide(printer.dataFile.c_str()) + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // The record's device name holds at most 31 units; a longer driver name leaves it empty.
  const std::u16string name = printer.driverName.size() < CCHDEVICENAME ? printer.driverName : std::u16string();
  // A driver name that did not fit is passed as nullptr rather than as an empty string.
  DefaultSettingsForModel(model, name.empty() ? nullptr : name.c_str(), settings, nullptr);
  ModelRecordFree(model);
  // The model loaded here is freed before PrintOptionsApply loads its own.
  return PrintOptionsApply(printer, request, settings, error);
}

}  // namespace kelo::cli
