// Start-up time of the saver: from starting the process to its first presented frame, under a
// private Xvfb. Reports figures; fails only when the saver cannot run at all.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/harness/program.h"
#include "tests/support/xvfb.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  std::string why;
  auto server = XvfbServer::Start(1920, 1080, &why);
  if (!server) {
    std::fprintf(stderr, "startup_bench: needs Xvfb: %s\n", why.c_str());
    return 1;
  }
  // One home for all runs, so Mesa's shader cache works as it does for a user.
  Sandbox sandbox;

  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    // The first frame of the opening shows the captured desktop, which no pixel test can tell
    // from the desktop itself: the program says when it has presented it.
    const ProcessOptions o = ProgramOptions(sandbox, server->DisplayName(), {"/s"});
    const auto start = Clock::now();
    auto p = ChildProcess::Start(o, &why);
    if (!p) {
      std::fprintf(stderr, "startup_bench: %s\n", why.c_str());
      return 1;
    }
    const bool shown = WaitForFirstFrame(*p, kStart, std::chrono::milliseconds(1));
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    p->Terminate();
    p->WaitExit(std::chrono::milliseconds(5000));
    if (!shown) {
      std::fprintf(stderr, "startup_bench: no frame; stderr:\n%s\n", p->Stderr().c_str());
      return 1;
    }
    ms.push_back(elapsed);
  }
  std::sort(ms.begin(), ms.end());
  std::printf(
      "start to first frame of /s at 1920x1080, %d runs: median %.1f ms, min %.1f ms, "
      "max %.1f ms (goal < 150 ms)\n",
      runs, ms[ms.size() / 2], ms.front(), ms.back());
  return 0;
}
