#include "gdi/device_enable.h"

#include <array>

#include "engine/palette.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

// Keeps the last error of a failed step while the steps before it are undone.
class ErrorKept {
 public:
  ErrorKept() : error_(GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_GEN_FAILURE) {}
  ~ErrorKept() { SetLastError(error_); }
  ErrorKept(const ErrorKept&) = delete;
  ErrorKept& operator=(const ErrorKept&) = delete;

 private:
  DWORD error_;
};

// Colours of the device's palette when it has direct colours; a table palette, which a 24-
// or 32-bit surface cannot use, leaves the bitmaps' own blue-green-red order.
ColourFormat DeviceColours(HPALETTE palette) {
  auto object = PaletteGet(palette);
  if (!object || object->format.mode == PAL_INDEXED) return ColourFormatBgr();
  return object->format;
}

}  // namespace

bool DeviceEnable(DeviceContext& dc, DEVMODEW* settings) {
  const auto enablePdev = dc.driver->Function<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  const auto completePdev = dc.driver->Function<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  const auto disablePdev = dc.driver->Function<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV);
  const auto enableSurface = dc.driver->Function<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  const auto disableSurface = dc.driver->Function<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface);

  dc.device = std::make_shared<EngineDevice>();
  dc.device->printer = dc.printer;
  dc.hdev = static_cast<HDEV>(EngineHandleInsert(dc.device));
  std::array<HSURF, HS_DDI_MAX> patterns{};
  std::u16string deviceName = dc.printerName;
  SetLastError(ERROR_SUCCESS);
  dc.pdev = enablePdev(settings, nullptr, HS_DDI_MAX, patterns.data(), sizeof dc.gdiInfo, reinterpret_cast<ULONG*>(&dc.gdiInfo),
                       sizeof dc.devInfo, &dc.devInfo, dc.hdev, deviceName.data(), dc.printer);
  if (!dc.pdev) {
    ErrorKept kept;
    EngineHandleRemoveAs<EngineDevice>(dc.hdev);
    return false;
  }
  dc.device->pdev = dc.pdev;
  completePdev(dc.pdev, dc.hdev);

  SetLastError(ERROR_SUCCESS);
  dc.surface = enableSurface(dc.pdev);
  auto surface = dc.surface ? SurfaceFromHandle(dc.surface) : nullptr;
  if (!surface || surface->obj.hdev != dc.hdev) {
    // A surface the engine did not make, or one never associated with this device, is of no use.
    if (dc.surface) SetLastError(ERROR_INVALID_HANDLE);
    ErrorKept kept;
    if (dc.surface) disableSurface(dc.pdev);
    disablePdev(dc.pdev);
    EngineHandleRemoveAs<EngineDevice>(dc.hdev);
    return false;
  }
  dc.deviceColours = DeviceColours(dc.devInfo.hpalDefault);
  return true;
}

void DeviceDisable(DeviceContext& dc) {
  dc.driver->Function<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(dc.pdev);
  dc.driver->Function<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dc.pdev);
  EngineHandleRemoveAs<EngineDevice>(dc.hdev);
}

}  // namespace kelo::platform
