/*
 * Holds the process-wide table of window classes and converts class-name arguments that may be
 * atoms. The table is keyed by name with a case-folding comparison. Every registration, removal
 * and lookup takes the table mutex and first adds the built-in classes, so they exist before any
 * program class and their names cannot be registered again. An atom argument becomes "#" followed
 * by its decimal value, which is how kDialogClassName is spelled.
 */
#include "window/window_class.h"

#include <map>
#include <mutex>

#include "text/utf.h"
#include "window/builtin_classes.h"

namespace kelo::platform::window {
namespace {

// Compares folded characters one by one and, when one name is a prefix of the other, orders the
// shorter first. Names that differ only in case are therefore equal keys, so "Button" and "BUTTON"
// find the same class.
struct Caseless {
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      const char16_t x = Utf16FoldCase(a[i]);
      const char16_t y = Utf16FoldCase(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

struct ClassTable {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<WindowClass>, Caseless> classes;
  bool builtinsRegistered = false;
};

ClassTable& Table() {
  // Never deleted, so the table stays valid through process exit.
  static auto* table = new ClassTable;
  return *table;
}

// The built-in classes exist from the first use of the window system, as user32's and the
// common controls' classes do in every Windows process.
void EnsureBuiltins(ClassTable& table) {
  if (table.builtinsRegistered) return;
  // Set before filling, while the caller holds the table lock, so the built-ins are added exactly
  // once.
  table.builtinsRegistered = true;
  for (const auto& builtin : BuiltinClasses()) {
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = builtin.name;
    windowClass->procedure = builtin.procedure;
    windowClass->windowExtra = builtin.windowExtra;
    table.classes[windowClass->name] = windowClass;
  }
}

}  // namespace

bool ClassRegister(std::shared_ptr<WindowClass> windowClass) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  EnsureBuiltins(table);
  if (table.classes.count(windowClass->name)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return false;
  }
  table.classes[windowClass->name] = std::move(windowClass);
  return true;
}

bool ClassUnregister(std::u16string_view name) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  EnsureBuiltins(table);
  if (table.classes.erase(std::u16string(name)) == 0) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return false;
  }
  return true;
}

std::shared_ptr<WindowClass> ClassFind(std::u16string_view name) {
  auto& table = Table();
  std::lock_guard guard(table.lock);
  EnsureBuiltins(table);
  auto found = table.classes.find(std::u16string(name));
  return found == table.classes.end() ? nullptr : found->second;
}

std::u16string ClassNameFromArgument(const char16_t* name) {
  if (!name) return {};
  const auto value = reinterpret_cast<uintptr_t>(name);
  // A pointer value at or below 0xFFFF is an atom and is never read as a string; for example, atom
  // 32770 becomes "#32770".
  if (value <= 0xFFFF) return u"#" + Utf16FromUtf8(std::to_string(value));
  return name;
}

std::u16string ClassNameFromArgument(const char* name) {
  if (!name) return {};
  const auto value = reinterpret_cast<uintptr_t>(name);
  if (value <= 0xFFFF) return u"#" + Utf16FromUtf8(std::to_string(value));
  return Utf16FromUtf8(name);
}

}  // namespace kelo::platform::window
