/*
 * Tallies passed and failed checks in file-wide counters and turns them into the exit code; a run
 * with no passed check also fails.
 */
#include "check_report.h"

#include <cstdio>

namespace kelo::wincheck {
namespace {

int g_passed = 0;
int g_failed = 0;

}  // namespace

void Check(bool passed, const char* what) {
  if (passed) {
    ++g_passed;
    return;
  }
  ++g_failed;
  std::printf("FAILED: %s\n", what);
  std::fflush(stdout);
}

int CheckReportFinish(const char* program) {
  std::printf("%s: %d checks passed, %d failed\n", program, g_passed, g_failed);
  return g_failed == 0 && g_passed > 0 ? 0 : 1;
}

}  // namespace kelo::wincheck
