// Where device entries live in the machine's registry (under HKEY_LOCAL_MACHINE).
#pragma once

#include <string_view>

namespace kelo::platform {

// Device nodes by instance path, each with its hardware key "Device Parameters".
inline constexpr std::u16string_view kDeviceEnumKey = u"SYSTEM\\CurrentControlSet\\Enum";
inline constexpr std::u16string_view kDeviceParametersKey = u"Device Parameters";
// Device interfaces by class, one subkey per interface.
inline constexpr std::u16string_view kDeviceClassesKey = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses";
// The stand-in's own table of registered USB printers, one subkey per serial.
inline constexpr std::u16string_view kUsbPrinterTableKey = u"SOFTWARE\\KeloPlatform\\UsbPrinters";

}  // namespace kelo::platform
