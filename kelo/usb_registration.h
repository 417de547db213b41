// A printer's place in the machine's USB device table while a `kelo` command runs.
#pragma once

#include <cstdint>
#include <string>

namespace kelo::cli {

// What the RZ-T300 reports on USB: its interface's "Port Description" and its node's name.
inline constexpr char kPrinterUsbName[] = "Veltrane RZ T300";
inline constexpr std::uint16_t kPrinterVendorId = 0x4B45;
inline constexpr std::uint16_t kPrinterProductId = 0x0300;
// The printer node's hardware id, which the driver's setup information names.
inline constexpr char kPrinterHardwareId[] = "USBPRINT\\VeltraneRZ_T3007C41";

struct UsbPrinterPlace {
  std::uint32_t portNumber = 0;  // the spooler port "USB%03u"
  std::string serial;            // names the device; empty: "SIM" + three-digit port
  std::string description = kPrinterUsbName;
  std::string hardwareId = kPrinterHardwareId;
  std::string endpoint;  // host socket or device node
};

// The serial of a place that names none.
std::string UsbPrinterSerial(const UsbPrinterPlace& place);

// Registers the printer; false with `error` when the table refuses it.
bool UsbPrinterRegister(const UsbPrinterPlace& place, std::string* error);
// Removes the printer `serial`; false with `error` when there is none.
bool UsbPrinterUnregister(const std::string& serial, std::string* error);

// Keeps a printer registered for its own lifetime.
class UsbPrinterRegistration {
 public:
  UsbPrinterRegistration() = default;
  ~UsbPrinterRegistration();
  UsbPrinterRegistration(const UsbPrinterRegistration&) = delete;
  UsbPrinterRegistration& operator=(const UsbPrinterRegistration&) = delete;

  bool Register(const UsbPrinterPlace& place, std::string* error);

 private:
  std::string serial_;
};

}  // namespace kelo::cli
