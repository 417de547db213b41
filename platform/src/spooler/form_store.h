// The form database: the spooler's built-in forms (flags FORM_BUILTIN), then the forms added
// by users (FORM_USER) and by drivers for their printers (FORM_PRINTER) in the order they
// were added. Added forms are values of ...\Print\Forms, named after the form, each 32 bytes
// of little-endian DWORDs: width, length, imageable left, top, right, bottom (micrometres),
// the form's number in the order of adding, and its flags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_tree.h"
#include "win32/base.h"

namespace kelo::platform {

struct FormRecord {
  std::u16string name;
  DWORD flags = 0;
  LONG width = 0;
  LONG length = 0;
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

// Every form, built-in ones first.
std::vector<FormRecord> FormList(RegistryTree& tree);

// Adds a user or printer form: ERROR_INVALID_FORM_NAME for an empty or overlong name,
// ERROR_INVALID_FORM_SIZE for an empty size or an imageable area outside it,
// ERROR_INVALID_PARAMETER for other flags, ERROR_FILE_EXISTS for a name in use.
DWORD FormAdd(RegistryTree& tree, const FormRecord& form);
// ERROR_INVALID_PARAMETER for a built-in form, ERROR_INVALID_FORM_NAME for an unknown one.
DWORD FormDelete(RegistryTree& tree, std::u16string_view name);

}  // namespace kelo::platform
