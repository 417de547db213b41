// Window classes: those a program registers and the built-in control classes, found by name
// without regard to case, as on Windows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "win32/window.h"

namespace kelo::platform::window {

struct WindowClass {
  std::u16string name;
  WNDPROC procedure = nullptr;
  bool unicode = true;
  HINSTANCE instance = nullptr;
  int windowExtra = 0;
  UINT style = 0;
  HICON icon = nullptr;
};

// Registers a class; false with ERROR_CLASS_ALREADY_EXISTS when the name is taken.
bool ClassRegister(std::shared_ptr<WindowClass> windowClass);
bool ClassUnregister(std::u16string_view name);
// A class by name (or by atom, "#32770" being the dialog class); null when unknown.
std::shared_ptr<WindowClass> ClassFind(std::u16string_view name);

// The class name of a CreateWindowEx or FindWindow argument: a string or an atom.
std::u16string ClassNameFromArgument(const char16_t* name);
std::u16string ClassNameFromArgument(const char* name);

inline constexpr std::u16string_view kDialogClassName = u"#32770";

}  // namespace kelo::platform::window
