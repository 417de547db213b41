#include "engine/engine_device.h"

#include <cstring>
#include <vector>

#include "win32/errors.h"
#include "win32/spool.h"

namespace kelo::platform {
namespace {

// Whether the job is gone or being deleted. A spooler that cannot be asked does not stop the page.
bool JobCancelled(HANDLE printer, DWORD jobId) {
  std::vector<BYTE> buffer(1024);
  DWORD needed = 0;
  BOOL found = GetJobW(printer, jobId, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
  if (!found && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    buffer.resize(needed);
    found = GetJobW(printer, jobId, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
  }
  if (!found) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such job any more
  JOB_INFO_1W info;
  std::memcpy(&info, buffer.data(), sizeof info);
  return info.Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED);
}

}  // namespace

std::shared_ptr<EngineDevice> EngineDeviceGet(HDEV device) { return EngineHandleGetAs<EngineDevice>(device); }

bool EngineDeviceAborted(const EngineDevice& device) {
  if (device.aborted) return true;
  const DWORD jobId = device.jobId;
  return jobId != 0 && JobCancelled(device.printer, jobId);
}

}  // namespace kelo::platform
