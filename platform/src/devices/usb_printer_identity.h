// The Windows names of a registered USB printer, derived from its record alone, so that
// registration, enumeration and opening always agree.
#pragma once

#include <string>
#include <string_view>

#include "devices/usb_printer_record.h"
#include "win32/guid.h"

namespace kelo::platform {

// The device interface class of USB printers, and the setup classes of the two nodes.
extern const GUID kUsbPrintInterfaceClass;
extern const GUID kUsbSetupClass;
extern const GUID kPrinterSetupClass;
inline constexpr std::u16string_view kUsbPrintInterfaceClassText = u"{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
inline constexpr std::u16string_view kUsbSetupClassText = u"{36fc9e60-c465-11cf-8056-444553540000}";
inline constexpr std::u16string_view kPrinterSetupClassText = u"{4d36e979-e325-11ce-bfc1-08002be10318}";

struct UsbPrinterIdentity {
  std::u16string deviceInstance;     // USB\VID_4B45&PID_0300\SERIAL
  std::u16string deviceHardwareId;   // USB\VID_4B45&PID_0300
  std::u16string printerInstance;    // USBPRINT\MAKERMODEL\7&1A2B3C4D&0&USB001
  std::u16string printerHardwareId;  // the record's, or USBPRINT\Maker_Model
  std::u16string interfacePath;      // \\?\usb#vid_4b45&pid_0300#serial#{28d78fad-...}
  std::u16string classSubkey;        // ##?#USB#VID_4B45&PID_0300#SERIAL#{28d78fad-...}
  std::u16string portName;           // USB001
};

UsbPrinterIdentity UsbPrinterIdentityOf(const UsbPrinterRecord& record);

}  // namespace kelo::platform
