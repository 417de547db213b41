/*
 * Turns the rights a caller asks for into the rights a service-manager or service handle keeps.
 * The kind and the granted rights are stored in a kernel object placed in the handle table. Later
 * calls fetch that object back by handle, refuse it when its kind differs, and check its granted
 * mask.
 */
#include "services/service_handles.h"

#include "kernel/handle_table.h"
#include "win32/files.h"

namespace kelo::platform {
namespace {

struct GenericMapping {
  ACCESS_MASK read;
  ACCESS_MASK write;
  ACCESS_MASK execute;
  ACCESS_MASK all;
};

constexpr GenericMapping kManagerMapping = {
    STANDARD_RIGHTS_READ | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS,
    STANDARD_RIGHTS_WRITE | SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG,
    STANDARD_RIGHTS_EXECUTE | SC_MANAGER_CONNECT | SC_MANAGER_LOCK,
    SC_MANAGER_ALL_ACCESS,
};

constexpr GenericMapping kServiceMapping = {
    STANDARD_RIGHTS_READ | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE | SERVICE_ENUMERATE_DEPENDENTS,
    STANDARD_RIGHTS_WRITE | SERVICE_CHANGE_CONFIG,
    STANDARD_RIGHTS_EXECUTE | SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE | SERVICE_USER_DEFINED_CONTROL,
    SERVICE_ALL_ACCESS,
};

}  // namespace

ACCESS_MASK ServiceAccessGrant(ServiceHandleKind kind, ACCESS_MASK desired) {
  const GenericMapping& mapping = kind == ServiceHandleKind::kManager ? kManagerMapping : kServiceMapping;
  // Specific rights pass through as asked, while the generic bits are removed and replaced below
  // by what they map to; for example, GENERIC_READ on a service adds STANDARD_RIGHTS_READ and the
  // four query rights.
  ACCESS_MASK granted = desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
  // MAXIMUM_ALLOWED gets the same rights as GENERIC_ALL.
  if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) granted |= mapping.all;
  if (desired & GENERIC_READ) granted |= mapping.read;
  if (desired & GENERIC_WRITE) granted |= mapping.write;
  if (desired & GENERIC_EXECUTE) granted |= mapping.execute;
  // Opening the manager is connecting to it.
  if (kind == ServiceHandleKind::kManager) granted |= SC_MANAGER_CONNECT;
  return granted;
}

SC_HANDLE ServiceHandleOpen(ServiceHandleKind kind, ACCESS_MASK granted) {
  return static_cast<SC_HANDLE>(HandleTableInsert(std::make_shared<ServiceHandleObject>(kind, granted)));
}

std::shared_ptr<ServiceHandleObject> ServiceHandleGet(SC_HANDLE handle, ServiceHandleKind kind) {
  auto object = HandleTableGetAs<ServiceHandleObject>(handle);
  // A manager handle passed where a service handle is wanted, or the reverse, is refused as an
  // invalid handle.
  if (object && object->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

bool ServiceHandleClose(SC_HANDLE handle) {
  if (!HandleTableGetAs<ServiceHandleObject>(handle)) return false;
  HandleTableRemove(handle);
  return true;
}

}  // namespace kelo::platform
