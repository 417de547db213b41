// Handles of the service manager and of a service opened through it: kernel objects in the
// process's handle table that remember the access granted, so that a call its handle lacks
// the right for is refused (ERROR_ACCESS_DENIED) and a stale or foreign handle is not used.
#pragma once

#include <memory>

#include "kernel/object.h"
#include "win32/services.h"

namespace kelo::platform {

enum class ServiceHandleKind { kManager, kService };

class ServiceHandleObject final : public KernelObject {
 public:
  ServiceHandleObject(ServiceHandleKind handleKind, ACCESS_MASK grantedAccess) : kind(handleKind), granted(grantedAccess) {}

  const ServiceHandleKind kind;
  const ACCESS_MASK granted;
};

// The rights a request for `desired` gets on this one-user machine, whose user administers
// it: everything asked for, the generic rights mapped as the service manager maps them.
ACCESS_MASK ServiceAccessGrant(ServiceHandleKind kind, ACCESS_MASK desired);

SC_HANDLE ServiceHandleOpen(ServiceHandleKind kind, ACCESS_MASK granted);

// The handle's object when it is of `kind`; null with ERROR_INVALID_HANDLE for anything else.
std::shared_ptr<ServiceHandleObject> ServiceHandleGet(SC_HANDLE handle, ServiceHandleKind kind);

// Closes a handle of either kind; false with ERROR_INVALID_HANDLE for anything else.
bool ServiceHandleClose(SC_HANDLE handle);

}  // namespace kelo::platform
