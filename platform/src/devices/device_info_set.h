// Device information sets (HDEVINFO): a snapshot of the device nodes a SetupDiGetClassDevs
// call selected, kept in the handle table like any other object.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/object.h"
#include "win32/cfgmgr.h"
#include "win32/guid.h"
#include "win32/setupapi.h"

namespace kelo::platform {

struct DeviceInfoEntry {
  std::u16string instance;
  GUID setupClass{};
  DEVINST devInst = 0;
  std::u16string interfacePath;  // empty when the node exposes no interface
  bool present = false;
};

class DeviceInfoSet : public KernelObject {
 public:
  explicit DeviceInfoSet(std::vector<DeviceInfoEntry> selected) : entries(std::move(selected)) {}
  const std::vector<DeviceInfoEntry> entries;
};

// The set of the nodes the arguments select: interface mode (DIGCF_DEVICEINTERFACE) takes
// nodes exposing an interface of the class, setup-class mode nodes of the class, and
// DIGCF_ALLCLASSES any; DIGCF_PRESENT keeps present nodes only; an enumerator ("USB", or
// an instance path) keeps the nodes at or under it. INVALID_HANDLE_VALUE with the last
// error on failure.
HDEVINFO DeviceInfoSetCreate(const GUID* classGuid, const std::optional<std::u16string>& enumerator, DWORD flags);

// The set behind a handle; null with ERROR_INVALID_HANDLE for anything else.
std::shared_ptr<DeviceInfoSet> DeviceInfoSetGet(HDEVINFO set);

// Records name their entry in Reserved by its address, so a record of another set or a
// made-up one is refused (null) rather than taken for an entry.
ULONG_PTR DeviceInfoSetReserved(const DeviceInfoEntry& entry);
const DeviceInfoEntry* DeviceInfoSetEntry(const DeviceInfoSet& set, ULONG_PTR reserved);

}  // namespace kelo::platform
