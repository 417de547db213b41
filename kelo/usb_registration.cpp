/*
 * Fills the platform's USB printer record from a UsbPrinterPlace, and registers or removes
 * printers by serial, turning failures into messages that carry the last Windows error code.
 * UsbPrinterRegistration records the serial only after Register succeeds. Its destructor removes
 * that printer, so a registration that failed is never unregistered.
 */
#include "usb_registration.h"

#include <cstdio>

#include "kelo_platform.h"

namespace kelo::cli {
namespace {

std::string LastErrorText(const char* what) { return std::string(what) + " (error " + std::to_string(GetLastError()) + ")"; }

}  // namespace

std::string UsbPrinterSerial(const UsbPrinterPlace& place) {
  if (!place.serial.empty()) return place.serial;
  char serial[16];
  // A place with no serial gets one from its port: port 7 gives "SIM007". Ports above 999 give
  // more digits, and 16 bytes hold "SIM" plus the ten digits of any uint32 plus the NUL.
  std::snprintf(serial, sizeof serial, "SIM%03u", place.portNumber);
  return serial;
}

bool UsbPrinterRegister(const UsbPrinterPlace& place, std::string* error) {
  const std::string serial = UsbPrinterSerial(place);
  // The record points into `place` and the local `serial`, so those pointers are valid only for
  // the duration of the registering call.
  KeloUsbPrinter printer{};
  printer.portNumber = place.portNumber;
  printer.portDescription = place.description.c_str();
  printer.deviceDescription = place.description.c_str();
  printer.friendlyName = place.description.c_str();
  printer.serial = serial.c_str();
  printer.vendorId = kPrinterVendorId;
  printer.productId = kPrinterProductId;
  printer.hostEndpoint = place.endpoint.c_str();
  printer.hardwareId = place.hardwareId.c_str();
  if (KeloPlatformRegisterUsbPrinter(&printer)) return true;
  *error = LastErrorText("the USB device table refused the printer");
  return false;
}

bool UsbPrinterUnregister(const std::string& serial, std::string* error) {
  if (KeloPlatformUnregisterUsbPrinter(serial.c_str())) return true;
  *error = GetLastError() == ERROR_FILE_NOT_FOUND ? "no USB printer with serial " + serial
                                                  : LastErrorText("the USB device table could not be changed");
  return false;
}

UsbPrinterRegistration::~UsbPrinterRegistration() {
  std::string ignored;
  // The result is ignored because a destructor cannot report it. An empty serial means Register
  // never succeeded.
  if (!serial_.empty()) UsbPrinterUnregister(serial_, &ignored);
}

bool UsbPrinterRegistration::Register(const UsbPrinterPlace& place, std::string* error) {
  if (!UsbPrinterRegister(place, error)) return false;
  // This recomputes the same serial that UsbPrinterRegister registered, so the destructor removes
  // that printer.
  serial_ = UsbPrinterSerial(place);
  return true;
}

}  // namespace kelo::cli
