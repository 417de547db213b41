/*
 * Keeps the print form list. Built-in forms come from BuiltinForms and are never stored. Added
 * forms live as values of the Forms print key, each a 32-byte record of little-endian words.
 * FormList merges the two sets, built-ins first. FormAdd checks a record, refuses names used by
 * either set and stores it. FormDelete removes a stored value but refuses built-in names.
 * FormBytes and WordAt are the two halves of one byte layout and must agree on word order.
 */
#include "spooler/form_store.h"

#include <array>

#include "spooler/builtin_forms.h"
#include "spooler/print_database.h"
#include "spooler/spool_names.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

// Eight DWORDs of four bytes each; FormList skips any value whose size differs from this.
constexpr size_t kStoredFormSize = 32;
constexpr size_t kMaxFormName = 255;

// Reads word `index` low byte first, so the caller must keep index*4+3 inside data. FormList does
// this by checking the size is 32 before reading words 0 to 7. Example: bytes 10 27 00 00 as word
// 0 give 0x2710.
DWORD WordAt(const std::vector<uint8_t>& data, size_t index) {
  const size_t at = index * 4;
  return static_cast<DWORD>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<DWORD>(data[at + 3]) << 24));
}

std::vector<uint8_t> FormBytes(const FormRecord& form, DWORD number) {
  const std::array<DWORD, 8> words = {static_cast<DWORD>(form.width),
                                      static_cast<DWORD>(form.length),
                                      static_cast<DWORD>(form.left),
                                      static_cast<DWORD>(form.top),
                                      static_cast<DWORD>(form.right),
                                      static_cast<DWORD>(form.bottom),
                                      number,
                                      form.flags};
  std::vector<uint8_t> bytes;
  for (DWORD word : words) {
    // Shifts of 0, 8, 16 and 24 emit the low byte first, in the order WordAt reads back; e.g.
    // 210000 (0x33450) becomes 50 34 03 00.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
  }
  return bytes;
}

// Matches against every built-in name ignoring case, so an added form cannot differ from a
// built-in one only by case.
bool IsBuiltinName(std::u16string_view name) {
  for (const auto& form : BuiltinForms()) {
    if (Utf16EqualsIgnoringCase(form.name, name)) return true;
  }
  return false;
}

}  // namespace

std::vector<FormRecord> FormList(RegistryTree& tree) {
  std::vector<FormRecord> forms;
  for (const auto& builtin : BuiltinForms()) {
    // Built-in forms get an imageable area equal to the whole sheet: left and top 0, right and
    // bottom the width and length.
    forms.push_back({std::u16string(builtin.name), FORM_BUILTIN, builtin.width, builtin.length, 0, 0, builtin.width, builtin.length});
  }
  // Without the Forms key only the built-ins are returned; listing never creates the key.
  RegistryKey* key = PrintKeyFind(tree, kFormsKeyPath);
  if (!key) return forms;
  for (const auto& value : key->values) {
    // A value of another shape is not a form; it is passed over, not misread.
    if (value.type != REG_BINARY || value.data.size() != kStoredFormSize || value.name.empty()) continue;
    FormRecord form;
    form.name = value.name;
    form.width = static_cast<LONG>(WordAt(value.data, 0));
    form.length = static_cast<LONG>(WordAt(value.data, 1));
    form.left = static_cast<LONG>(WordAt(value.data, 2));
    form.top = static_cast<LONG>(WordAt(value.data, 3));
    form.right = static_cast<LONG>(WordAt(value.data, 4));
    form.bottom = static_cast<LONG>(WordAt(value.data, 5));
    // Only an exact FORM_PRINTER word is kept as such; any other stored word, FORM_BUILTIN
    // included, reads back as FORM_USER. Word 6, the adding number, is not read at all.
    form.flags = WordAt(value.data, 7) == FORM_PRINTER ? FORM_PRINTER : FORM_USER;
    forms.push_back(std::move(form));
  }
  return forms;
}

DWORD FormAdd(RegistryTree& tree, const FormRecord& form) {
  // Built-in flags are refused, so stored values only ever carry FORM_USER or FORM_PRINTER.
  if (form.flags != FORM_USER && form.flags != FORM_PRINTER) return ERROR_INVALID_PARAMETER;
  if (form.name.empty() || form.name.size() > kMaxFormName || !SpoolNameIsPrintable(form.name)) return ERROR_INVALID_FORM_NAME;
  // The imageable area must have positive width and height and lie inside the sheet. Example: a
  // 210000 by 297000 form with left 0 and right 210000 passes, while right equal to left, or right
  // 210001, fails.
  if (form.width <= 0 || form.length <= 0 || form.left < 0 || form.top < 0 || form.right <= form.left || form.bottom <= form.top ||
      form.right > form.width || form.bottom > form.length) {
    return ERROR_INVALID_FORM_SIZE;
  }
  // Unlike listing and deleting, adding creates the key when it is missing; because the checks
  // above come first, a rejected form leaves the database untouched.
  RegistryKey* key = PrintKeyCreate(tree, kFormsKeyPath);
  if (!key) return ERROR_GEN_FAILURE;
  // A name used by a built-in form (in any case) or by a stored value is refused with
  // ERROR_FILE_EXISTS rather than overwritten.
  if (IsBuiltinName(form.name) || key->FindValue(form.name)) return ERROR_FILE_EXISTS;
  // The stored number is one more than the count of values already in the key, so the first added
  // form gets 1.
  tree.SetValue(*key, form.name, REG_BINARY, FormBytes(form, static_cast<DWORD>(key->values.size() + 1)));
  return ERROR_SUCCESS;
}

DWORD FormDelete(RegistryTree& tree, std::u16string_view name) {
  // Built-ins are checked first, so deleting one gives ERROR_INVALID_PARAMETER even though it is
  // never stored in the key.
  if (IsBuiltinName(name)) return ERROR_INVALID_PARAMETER;
  RegistryKey* key = PrintKeyFind(tree, kFormsKeyPath);
  // A missing key and a missing value both give ERROR_INVALID_FORM_NAME.
  if (!key || !tree.DeleteValue(*key, name)) return ERROR_INVALID_FORM_NAME;
  return ERROR_SUCCESS;
}

}  // namespace kelo::platform
