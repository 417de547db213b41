// The outcome of a check program: each failed check prints what it expected, and the program
// ends with a failure when any did.
#pragma once

namespace kelo::wincheck {

// Records one check; prints "FAILED: what" when `passed` is false.
void Check(bool passed, const char* what);

// Prints how many checks passed and failed under `program`; the exit code for main.
int CheckReportFinish(const char* program);

}  // namespace kelo::wincheck
