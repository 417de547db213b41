// The user's options in a document settings record, and the record `kelo print` makes itself
// for a driver without an interface library: the printer model's defaults, built by the
// system's own settings code from the driver's data file, with the options set over them.
// The render driver merges every record again (with the settings files).
#pragma once

#include <string>

#include "print_request.h"
#include "render_printer.h"
#include "settings/document_settings.h"
#include "settings/form_list.h"

namespace kelo::cli {

// The record for the printer's model (from its driver's data file) with the request's
// options; false with `error` when the model cannot be loaded or an option does not fit it.
// A form is looked up in the printer's form list, as the driver will look it up.
bool PrintSettingsBuild(const RenderPrinter& printer, const PrintRequest& request, DocumentSettings* settings, std::string* error);

// The request's options set over `settings`, a record of the printer's driver: only the
// fields the options name change. False with `error` as PrintSettingsBuild.
bool PrintOptionsApply(const RenderPrinter& printer, const PrintRequest& request, DocumentSettings* settings, std::string* error);

// Selects the form `name` of the list (names compared exactly, as the driver does) by its
// paper code, name and size; false with `error` naming the forms there are.
bool PrintFormSelect(const FormList& forms, const std::string& name, DocumentSettings* settings, std::string* error);

// The request's options set over a record of the model's defaults; false with `error` for
// a copy count beyond `maxCopies` or a profile path the record cannot hold.
bool PrintSettingsApply(const PrintRequest& request, WORD maxCopies, DocumentSettings* settings, std::string* error);

// The path the driver is given for a profile file named on the command line: a host path
// is named through the host's drive (Z:\), a drive path stays as it is.
std::string ProfilePathForDriver(const std::string& path);

}  // namespace kelo::cli
