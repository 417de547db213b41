// The options of `kelo print` that the machine's settings files will override: the driver's
// merge applies c:\temp\kelocfgv1.g and c:\temp\kelocfgv2.g to every job's record, so
// orientation, form, quality, mirror, turn and colour management given on the command line
// give way to what the printer's property pages (or an earlier job) saved there.
#pragma once

#include <string>
#include <vector>

#include "print_request.h"
#include "render_printer.h"
#include "settings/document_settings.h"

namespace kelo::cli {

struct SettingsOverride {
  std::string option;  // as given, e.g. "--quality draft"
  std::string result;  // what the job gets instead, e.g. "quality high"
};

// Whether the first settings file is there for the merge to open (reading and writing), so that
// the merge applies the files; without it, the merge instead writes both from the job's record.
bool SettingsFilesApply();

// Removes the settings files that a merge of the printer's own record wrote while looking up
// the record to start from: they hold no job's settings, and the job's own merge is to save its own.
void SettingsFilesForget();

// The request's options that the job's record loses to the settings files, found by passing
// `settings` through the driver's own merge for the printer's model. Empty when the files
// are not there. False with `error` when the model cannot be loaded.
bool PrintOverridesFind(const RenderPrinter& printer, const PrintRequest& request, const DocumentSettings& settings,
                        std::vector<SettingsOverride>* overrides, std::string* error);

// The words for the overrides, and how to see and remove the files.
std::string PrintOverridesText(const std::vector<SettingsOverride>& overrides);

}  // namespace kelo::cli
