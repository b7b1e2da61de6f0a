// A preview whose host window is destroyed: the time from the host's destruction to the end of
// our process, at three moments: during the opening, while the clock runs, and while the program
// is already ending (the host destroyed right after SIGTERM, as XScreenSaver does). Reports the
// worst and the median of each; fails only when the preview cannot run at all.
// Usage: host_vanish_bench [RUNS] [PROGRAM]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/hosts/end_times.h"
#include "tests/support/display.h"
#include "tests/e2e/harness/program.h"

using namespace e2e;
using std::chrono::milliseconds;

namespace {

struct Moment {
  const char* name;
  milliseconds after;  // after the first frame
  bool terminate;      // SIGTERM just before the host goes
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string program = argc > 2 ? argv[2] : ProgramPath();
  std::string why;
  PrivateDisplay display;
  if (!display.Start({1280, 1024}, &why)) {
    std::fprintf(stderr, "host_vanish_bench: needs Xvfb: %s\n", why.c_str());
    return 1;
  }
  XClient& x = display.X();
  Sandbox sandbox;
  const Moment moments[] = {
      {"opening", milliseconds(1000), false},
      {"running", kIntroOver, false},
      {"closing", milliseconds(1000), true},
  };
  for (const Moment& m : moments) {
    hostbench::EndTimes times;
    for (int i = 0; i < runs; ++i) {
      const XWindow host = x.CreateHostWindow(40, 30, 400, 300, 0xFF0000);
      auto p = hostbench::StartShown(
          "host_vanish_bench",
          ProgramOptions(sandbox, display.Name(), {"/p", std::to_string(host)}, program));
      if (!p) return 1;
      std::this_thread::sleep_for(m.after);
      if (m.terminate) p->Terminate();
      const auto start = hostbench::Clock::now();
      x.DestroyWindow(host);
      times.Record(*p, start, m.terminate ? "signal 15" : "exit 0");
    }
    times.Print(m.name, 8);
  }
  return 0;
}
