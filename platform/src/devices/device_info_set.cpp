#include "devices/device_info_set.h"

#include "devices/device_tree.h"
#include "devices/devnode_table.h"
#include "devices/usb_printer_identity.h"
#include "kernel/handle_table.h"
#include "text/utf.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

constexpr DWORD kKnownFlags = DIGCF_DEFAULT | DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_PROFILE | DIGCF_DEVICEINTERFACE;

bool IsAtOrUnder(std::u16string_view instance, std::u16string_view enumerator) {
  if (instance.size() < enumerator.size() || !Utf16EqualsIgnoringCase(instance.substr(0, enumerator.size()), enumerator)) return false;
  return instance.size() == enumerator.size() || instance[enumerator.size()] == u'\\';
}

bool Selects(const DeviceNode& node, const GUID* classGuid, const std::optional<std::u16string>& enumerator, DWORD flags) {
  if ((flags & DIGCF_PRESENT) && !node.present) return false;
  if (enumerator && !IsAtOrUnder(node.instance, *enumerator)) return false;
  if (flags & DIGCF_DEVICEINTERFACE) {
    if (node.interfacePath.empty()) return false;
    return (flags & DIGCF_ALLCLASSES) || *classGuid == kUsbPrintInterfaceClass;
  }
  return (flags & DIGCF_ALLCLASSES) || *classGuid == node.setupClass;
}

}  // namespace

HDEVINFO DeviceInfoSetCreate(const GUID* classGuid, const std::optional<std::u16string>& enumerator, DWORD flags) {
  if (flags & ~kKnownFlags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return INVALID_HANDLE_VALUE;
  }
  if (!classGuid && !(flags & DIGCF_ALLCLASSES)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<DeviceNode> nodes;
  if (LSTATUS status = DeviceTreeNodes(nodes); status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(status));
    return INVALID_HANDLE_VALUE;
  }
  std::vector<DeviceInfoEntry> entries;
  for (const auto& node : nodes) {
    if (!Selects(node, classGuid, enumerator, flags)) continue;
    entries.push_back(DeviceInfoEntry{node.instance, node.setupClass, DevnodeTableIntern(node.instance), node.interfacePath, node.present});
  }
  HDEVINFO set = HandleTableInsert(std::make_shared<DeviceInfoSet>(std::move(entries)));
  SetLastError(ERROR_SUCCESS);
  return set;
}

std::shared_ptr<DeviceInfoSet> DeviceInfoSetGet(HDEVINFO set) { return HandleTableGetAs<DeviceInfoSet>(set); }

ULONG_PTR DeviceInfoSetReserved(const DeviceInfoEntry& entry) { return reinterpret_cast<ULONG_PTR>(&entry); }

const DeviceInfoEntry* DeviceInfoSetEntry(const DeviceInfoSet& set, ULONG_PTR reserved) {
  for (const auto& entry : set.entries) {
    if (DeviceInfoSetReserved(entry) == reserved) return &entry;
  }
  return nullptr;
}

}  // namespace kelo::platform
