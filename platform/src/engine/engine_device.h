// A device the engine opened on a driver (HDEV): the PDEV the driver made for it and the
// state of the document being printed on it, which EngCheckAbort reports.
#pragma once

#include <atomic>
#include <memory>

#include "engine/engine_handles.h"
#include "win32/ddi.h"

namespace kelo::platform {

struct EngineDevice : EngineObject {
  std::atomic<DHPDEV> pdev{nullptr};
  HANDLE printer = nullptr;     // the spooler's handle the driver writes to
  std::atomic<DWORD> jobId{0};  // the open document's job, 0 when none
  std::atomic<bool> aborted{false};
};

std::shared_ptr<EngineDevice> EngineDeviceGet(HDEV device);

// Whether the document of the device was aborted, or its job cancelled in the spooler.
bool EngineDeviceAborted(const EngineDevice& device);

}  // namespace kelo::platform
