// What the host benchmarks share: the program started and shown (its first frame traced), the
// time from a moment to its reaped end, and a case's figures. Depends on the test support library (tests/support).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace hostbench {

using Clock = std::chrono::steady_clock;

// Started and shown; null, said on stderr under the benchmark's name, when it cannot start or
// draw.
std::unique_ptr<e2e::ChildProcess> StartShown(const char* bench, const e2e::ProcessOptions& o);

// The ends of one case's runs.
class EndTimes {
 public:
  // Waits for the process to end (killing it when it does not): the time since start, and
  // whether it ended with this wait status ("exit 0", "signal 15").
  void Record(e2e::ChildProcess& p, Clock::time_point start, const std::string& status);
  // "NAME N runs: worst, median and best; K ending otherwise", the name padded to width.
  void Print(const char* name, int width) const;

 private:
  std::vector<double> m_ms;
  int m_runs = 0;
  int m_failures = 0;
};

}  // namespace hostbench
