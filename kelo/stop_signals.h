// Running in the foreground until the user or the service manager says stop.
#pragma once

namespace kelo::cli {

// Blocks SIGINT and SIGTERM in the calling thread and in every thread it starts afterwards,
// so that StopSignalWait alone takes them. Call before starting threads.
bool StopSignalsBlock();
// Waits for SIGINT or SIGTERM and returns its number.
int StopSignalWait();

}  // namespace kelo::cli
