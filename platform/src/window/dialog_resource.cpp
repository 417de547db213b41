/*
 * Loads a module's RT_DIALOG resource and parses it into a DialogTemplate, and turns an ANSI
 * resource name into the Unicode form the resource calls take.
 */
#include "window/dialog_resource.h"

#include "window/message_dispatch.h"

namespace kelo::platform::window {

std::optional<DialogTemplate> DialogTemplateFromResource(HINSTANCE module, LPCWSTR name) {
  HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(5));  // RT_DIALOG
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  auto dialogTemplate = DialogTemplateParse(bytes, SizeofResource(module, found));
  // A resource that is found but fails to parse sets ERROR_RESOURCE_DATA_NOT_FOUND.
  if (!dialogTemplate) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return dialogTemplate;
}

ResourceName ResourceNameFromAnsi(LPCSTR name) {
  // A numeric name passes through as the pointer with empty text; a string name points into the
  // converted text.
  if (IS_INTRESOURCE(name)) return {{}, reinterpret_cast<LPCWSTR>(name)};
  ResourceName result{TextFromAnsi(name), nullptr};
  result.name = result.text.c_str();
  return result;
}

}  // namespace kelo::platform::window
