/*
 * Finds the present device nodes whose HardwareID list holds a given id, pairing each with the
 * PortName from its hardware key, and tells whether any node, present or not, has a given instance
 * path. Both functions walk one fresh DeviceTreeNodes snapshot per call, comparing strings without
 * regard to case.
 */
#include "devinstall/device_match.h"

#include <cstring>

#include "devices/device_registry.h"
#include "devices/device_tree.h"
#include "text/utf.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace kelo::platform {
namespace {

// Whether the node's HardwareID list (REG_MULTI_SZ) holds the id, case ignored.
bool HasHardwareId(const std::u16string& instance, std::u16string_view wanted) {
  DWORD type = 0;
  std::vector<uint8_t> data;
  // A failed read or a value of any other type counts as no match.
  if (DevicePropertyRead(instance, u"HardwareID", false, type, data) != DeviceRegistryResult::kOk || type != REG_MULTI_SZ) return false;
  // An odd trailing byte is dropped. The terminating NULs stay in the string, and the end > start
  // test skips the empty pieces between them. For example, "A\0B\0\0" yields "A" (0..1) and "B"
  // (2..3), skips the empty piece at 4, and stops at 5.
  std::u16string list(data.size() / sizeof(char16_t), u'\0');
  std::memcpy(list.data(), data.data(), list.size() * sizeof(char16_t));
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find(u'\0', start);
    if (end == std::u16string::npos) end = list.size();
    if (end > start && Utf16EqualsIgnoringCase(std::u16string_view(list).substr(start, end - start), wanted)) return true;
    start = end + 1;
  }
  return false;
}

// Gives an empty string when the hardware key cannot be opened or PortName is missing, too long or
// not REG_SZ.
std::u16string PortNameOf(const std::u16string& instance) {
  HKEY key = nullptr;
  if (DeviceHardwareKeyOpen(instance, KEY_QUERY_VALUE, false, key) != DeviceRegistryResult::kOk) return {};
  WCHAR port[64] = {};
  // The size given is one WCHAR short of the buffer, so the zeroed last WCHAR always ends the
  // string. Of 64 WCHARs, 126 bytes may be filled, which is at most 63 characters.
  DWORD type = 0, size = sizeof port - sizeof(WCHAR);
  const LSTATUS status = RegQueryValueExW(key, u"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ ? std::u16string(port) : std::u16string();
}

}  // namespace

std::vector<MatchedDevice> DevicesWithHardwareId(std::u16string_view hardwareId) {
  std::vector<MatchedDevice> matched;
  std::vector<DeviceNode> nodes;
  if (DeviceTreeNodes(nodes) != ERROR_SUCCESS) return matched;
  for (const auto& node : nodes) {
    // Absent nodes are skipped even when they carry the id, and the port is read only for matches.
    if (node.present && HasHardwareId(node.instance, hardwareId)) matched.push_back({node.instance, PortNameOf(node.instance)});
  }
  return matched;
}

// Unlike DevicesWithHardwareId, this ignores node.present.
bool DeviceIsKnown(std::u16string_view instance) {
  std::vector<DeviceNode> nodes;
  if (DeviceTreeNodes(nodes) != ERROR_SUCCESS) return true;  // when in doubt, in use
  for (const auto& node : nodes) {
    if (Utf16EqualsIgnoringCase(node.instance, instance)) return true;
  }
  return false;
}

}  // namespace kelo::platform
