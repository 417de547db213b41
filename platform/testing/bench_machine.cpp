/*
 * Gives a benchmark its own machine root for the object's lifetime. The constructor builds a
 * temporary folder named from the benchmark and the process id, empties it and makes it the
 * platform root. The destructor undoes both, in reverse.
 */
#include "bench_machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kelo_platform.h"
#include "win32.h"

namespace kelo::testing {

BenchMachine::BenchMachine(const std::string& bench)
    : bench_(bench),
      root_((std::filesystem::temp_directory_path() / ("kelo-" + bench + "-" + std::to_string(GetCurrentProcessId()))).string()) {
  // Clearing first means files left from an earlier process with the same id do not leak in.
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
  KeloPlatformSetRoot(root_.c_str());
}

BenchMachine::~BenchMachine() {
  KeloPlatformSetRoot(nullptr);
  std::error_code error;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(root_, error);
}

void BenchMachine::Fail(const std::string& why) const {
  std::fprintf(stderr, "%s: %s\n", bench_.c_str(), why.c_str());
  std::exit(1);
}

}  // namespace kelo::testing
