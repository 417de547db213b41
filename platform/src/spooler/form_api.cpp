// The exported form calls. Forms belong to the machine: every printer and server handle sees
// the same database, and the one user of this machine may change it through any of them.
#include <cstring>
#include <vector>

#include "files/wide_argument.h"
#include "spooler/form_store.h"
#include "spooler/info_packer.h"
#include "spooler/print_database.h"
#include "spooler/printer_handle.h"
#include "spooler/spool_result.h"
#include "text/utf.h"
#include "win32/spool.h"

using namespace kelo::platform;

namespace {

// Printer and server handles reach the form database; ERROR_INVALID_HANDLE for others.
bool FormHandleCheck(HANDLE handle) {
  // A failed lookup returns false with no error code set here.
  auto object = PrinterHandleGet(handle);
  if (!object) return false;
  // Only handles of the kXcvMonitor kind are refused. Every other kind reaches the form database.
  if (object->kind == PrinterHandleKind::kXcvMonitor) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return true;
}

template <typename Char, typename Info>
void FormInfoFill(InfoPacker& packer, size_t offset, const FormRecord& form) {
  Info info{};
  info.Flags = form.flags;
  const auto name = InfoText<Char>(form.name);
  info.pName = packer.String<Char>(std::basic_string_view<Char>(name));
  // The size and imageable area are copied as stored. A form of 210000 × 297000 sets Size to
  // {210000, 297000}.
  info.Size = {form.width, form.length};
  info.ImageableArea = {form.left, form.top, form.right, form.bottom};
  packer.Record(offset, &info, sizeof info);
}

BOOL FormsEnum(HANDLE handle, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned, bool narrow) {
  if (!FormHandleCheck(handle)) return FALSE;
  if (!needed || !returned) return SpoolFail(RPC_X_NULL_REF_POINTER);
  if (level != 1) return SpoolFail(ERROR_INVALID_LEVEL);
  // A null buffer is allowed only with size 0, which asks for the size needed.
  if (!buffer && size != 0) return SpoolFail(ERROR_INVALID_USER_BUFFER);
  *returned = 0;
  std::vector<FormRecord> forms;
  DWORD error = PrintDatabaseRead([&](RegistryTree& tree) -> DWORD {
    forms = FormList(tree);
    return ERROR_SUCCESS;
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  // Because the sizes match, one offset formula and one fixed-part size serve both forms.
  static_assert(sizeof(FORM_INFO_1W) == sizeof(FORM_INFO_1A));
  error = InfoDeliver(buffer, size, needed, forms.size() * sizeof(FORM_INFO_1W), [&](InfoPacker& packer) {
    for (size_t i = 0; i < forms.size(); ++i) {
      // Record i starts at offset i × the record size. The narrow form converts each name to
      // narrow text.
      if (narrow) FormInfoFill<char, FORM_INFO_1A>(packer, i * sizeof(FORM_INFO_1A), forms[i]);
      else FormInfoFill<char16_t, FORM_INFO_1W>(packer, i * sizeof(FORM_INFO_1W), forms[i]);
    }
  });
  if (error != ERROR_SUCCESS) return SpoolFail(error);
  *returned = static_cast<DWORD>(forms.size());
  return TRUE;
}

template <typename Info>
BOOL FormAddFrom(HANDLE handle, DWORD level, LPBYTE data) {
  if (!FormHandleCheck(handle)) return FALSE;
  if (level != 1) return SpoolFail(ERROR_INVALID_LEVEL);
  if (!data) return SpoolFail(ERROR_INVALID_PARAMETER);
  Info info;
  // Exactly one FORM_INFO_1 structure of the chosen width is read from the caller.
  std::memcpy(&info, data, sizeof info);
  // A null name fails before the database is touched. An empty name is left for FormAdd to judge.
  if (!info.pName) return SpoolFail(ERROR_INVALID_FORM_NAME);
  FormRecord form;
  if constexpr (sizeof(*info.pName) == 1) {
    // The narrow form's name is read as UTF-8.
    form.name = Utf16FromUtf8(info.pName);
  } else {
    form.name = info.pName;
  }
  form.flags = info.Flags;
  form.width = info.Size.cx;
  form.length = info.Size.cy;
  form.left = info.ImageableArea.left;
  form.top = info.ImageableArea.top;
  form.right = info.ImageableArea.right;
  form.bottom = info.ImageableArea.bottom;
  // FormAdd's code is passed straight through, so its own errors reach the caller.
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) { return FormAdd(tree, form); });
  return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
}

BOOL FormDeleteNamed(HANDLE handle, LPCWSTR name) {
  if (!FormHandleCheck(handle)) return FALSE;
  // Only a null name is refused here. An empty name goes to FormDelete.
  if (!name) return SpoolFail(ERROR_INVALID_FORM_NAME);
  const DWORD error = PrintDatabaseWrite([&](RegistryTree& tree) { return FormDelete(tree, name); });
  return error == ERROR_SUCCESS ? TRUE : SpoolFail(error);
}

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return FormsEnum(hPrinter, Level, pForm, cbBuf, pcbNeeded, pcReturned, false);
}

KELO_IMPORT BOOL WINAPI EnumFormsA(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return FormsEnum(hPrinter, Level, pForm, cbBuf, pcbNeeded, pcReturned, true);
}

KELO_IMPORT BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) { return FormAddFrom<FORM_INFO_1W>(hPrinter, Level, pForm); }

KELO_IMPORT BOOL WINAPI AddFormA(HANDLE hPrinter, DWORD Level, LPBYTE pForm) { return FormAddFrom<FORM_INFO_1A>(hPrinter, Level, pForm); }

KELO_IMPORT BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) { return FormDeleteNamed(hPrinter, pFormName); }

KELO_IMPORT BOOL WINAPI DeleteFormA(HANDLE hPrinter, LPSTR pFormName) {
  const WideArgument name(pFormName);
  // The name is widened before the shared delete runs. A null name stays null, if WideArgument
  // maps it so.
  return FormDeleteNamed(hPrinter, name.get());
}

}  // extern "C"
