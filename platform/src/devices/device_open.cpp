#include "devices/device_open.h"

#include <vector>

#include "devices/device_tree.h"
#include "devices/host_endpoint.h"
#include "text/utf.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

constexpr std::u16string_view kLocalPrefix = u"\\\\?\\";
constexpr std::u16string_view kDevicePrefix = u"\\\\.\\";

// The link name after either prefix; empty when there is no prefix.
std::u16string_view LinkName(std::u16string_view path) {
  if (path.starts_with(kLocalPrefix) || path.starts_with(kDevicePrefix)) return path.substr(kLocalPrefix.size());
  return {};
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool DevicePathIsInterface(std::u16string_view name) {
  const std::u16string_view link = LinkName(name);
  return link.find(u'#') != std::u16string_view::npos && link.find(u'\\') == std::u16string_view::npos;
}

HANDLE DeviceInterfaceOpen(std::u16string_view name, FileAccess access, bool overlapped) {
  std::vector<DeviceNode> nodes;
  if (LSTATUS status = DeviceTreeNodes(nodes); status != ERROR_SUCCESS) return Fail(static_cast<DWORD>(status));
  const std::u16string_view link = LinkName(name);
  for (const auto& node : nodes) {
    if (node.interfacePath.empty() || !Utf16EqualsIgnoringCase(LinkName(node.interfacePath), link)) continue;
    const int fd = HostEndpointOpen(node.hostEndpoint, access);
    if (fd < 0) return INVALID_HANDLE_VALUE;
    HANDLE handle = FileHandleFromDescriptor(fd, overlapped, access);
    if (handle != INVALID_HANDLE_VALUE) SetLastError(ERROR_SUCCESS);
    return handle;
  }
  return Fail(ERROR_FILE_NOT_FOUND);
}

}  // namespace kelo::platform
