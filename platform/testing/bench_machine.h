// A machine of a benchmark's own: a fresh machine root under the host's temporary folder, made
// the process's machine while the object lives and removed with it.
#pragma once

#include <string>

namespace kelo::testing {

class BenchMachine {
 public:
  // `bench` names the benchmark, in the root's name and in its failures.
  explicit BenchMachine(const std::string& bench);
  ~BenchMachine();
  BenchMachine(const BenchMachine&) = delete;
  BenchMachine& operator=(const BenchMachine&) = delete;

  const std::string& root() const { return root_; }
  // Ends the benchmark program with `why`: a benchmark on a machine it could not set up
  // measures nothing.
  [[noreturn]] void Fail(const std::string& why) const;

 private:
  std::string bench_;
  std::string root_;
};

}  // namespace kelo::testing
