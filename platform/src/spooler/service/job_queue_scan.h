// What the service learns from the job files: after a start, the jobs it was printing when
// it last stopped; at any time, which printers have work.
#pragma once

#include <string>
#include <vector>

namespace kelo::platform {

// Queues again, from the start, every job the service was printing when it last ended.
void JobQueueRecover();

// The printers with jobs to print. Drops jobs still being spooled by a process that has
// ended, since their documents can never be finished.
std::vector<std::u16string> JobQueueScan();

}  // namespace kelo::platform
