/*
 * Brings a benchmark's program to its first frame, then gathers how long each run takes to end.
 * The caller takes the starting moment itself and passes it to Record with the process from
 * StartShown; Print sums up the runs recorded so far.
 */
#include "end_times.h"

#include <algorithm>
#include <cstdio>

#include "tests/e2e/harness/program.h"
#include "tests/support/wait.h"

namespace hostbench {

using std::chrono::milliseconds;

std::unique_ptr<e2e::ChildProcess> StartShown(const char* bench, const e2e::ProcessOptions& o) {
  std::string why;
  auto p = e2e::ChildProcess::Start(o, &why);
  if (!p) {
    std::fprintf(stderr, "%s: %s\n", bench, why.c_str());
    return nullptr;
  }
  if (!e2e::WaitForFirstFrame(*p, e2e::kStart, milliseconds(1))) {
    std::fprintf(stderr, "%s: no frame; stderr:\n%s\n", bench, p->Stderr().c_str());
    return nullptr;
  }
  return p;
}

void EndTimes::Record(e2e::ChildProcess& p, Clock::time_point start, const std::string& status) {
  ++m_runs;
  // A run that outlasts this wait counts as a failure and leaves no time, so m_ms can be shorter
  // than m_runs.
  if (!e2e::WaitFor([&] { return !p.Running(); }, e2e::kStart, milliseconds(1))) {
    p.Kill();
    ++m_failures;
    return;
  }
  m_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  // A run with another status keeps its time in the figures.
  if (p.Status() != status) ++m_failures;
}

void EndTimes::Print(const char* name, int width) const {
  if (m_ms.empty()) {
    std::printf("%-*s no run ended\n", width, name);
    return;
  }
  std::vector<double> ms = m_ms;
  std::sort(ms.begin(), ms.end());
  // With 20 times the median is ms[10], the upper middle one.
  std::printf("%-*s %d runs: worst %.1f ms, median %.1f ms, best %.1f ms; %d ending otherwise\n",
              width, name, m_runs, ms.back(), ms[ms.size() / 2], ms.front(), m_failures);
  std::fflush(stdout);
}

}  // namespace hostbench
