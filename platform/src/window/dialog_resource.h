// Dialog templates from a module's resources.
#pragma once

#include <optional>
#include <string>

#include "window/dialog_template.h"

namespace kelo::platform::window {

// The RT_DIALOG resource `name` (a string or a number) of the module; nothing with the last
// error set when the module has none or it is malformed.
std::optional<DialogTemplate> DialogTemplateFromResource(HINSTANCE module, LPCWSTR name);

// A resource name given by an ANSI caller, as the Unicode name the resource calls take.
struct ResourceName {
  std::u16string text;
  LPCWSTR name;
};
ResourceName ResourceNameFromAnsi(LPCSTR name);

}  // namespace kelo::platform::window
