// The identity calls a monitor makes around its work. The stand-in machine has one user, who
// is also its administrator, so the spooler's identity and the printing client's are the
// same: the calls succeed and change nothing. The token RevertToPrinterSelf hands out is a
// real handle, so that ImpersonatePrinterClient can check and close it.
#include <memory>

#include "kernel/handle_table.h"
#include "win32/print_monitor.h"
#include "win32/security.h"

using namespace kelo::platform;

namespace {

class TokenObject final : public KernelObject {};

}  // namespace

extern "C" {

KELO_IMPORT BOOL WINAPI RevertToSelf(void) { return TRUE; }

KELO_IMPORT HANDLE WINAPI RevertToPrinterSelf(void) { return HandleTableInsert(std::make_shared<TokenObject>()); }

KELO_IMPORT BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) {
  if (!HandleTableGetAs<TokenObject>(hToken)) return FALSE;
  HandleTableRemove(hToken);
  return TRUE;
}

}  // extern "C"
