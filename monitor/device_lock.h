// The process-wide device lock: one mutex around every exchange and every page transfer of
// every port, with a turn order in front of it so that a page waiting for the device goes
// before the status server's requests.
#pragma once

#include "win32.h"

// Makes the mutex and the page gate; FALSE when an object cannot be made. DeviceLockClose
// undoes whatever was made.
BOOL DeviceLockCreate();
void DeviceLockClose();

// The monitor's own exchanges and page transfers: waits without limit for the mutex.
void DeviceLockTake();
// A status-server request: waits until no page transfer is under way or waiting, then for the
// mutex, and yields it again to a page transfer that began waiting meanwhile. A stream of
// requests therefore delays a page by the one exchange already running at most.
void DeviceLockTakeAfterPages();
void DeviceLockRelease();

// Brackets one page transfer, from its status exchange to its last data write.
void DevicePageTurnBegin();
void DevicePageTurnEnd();
