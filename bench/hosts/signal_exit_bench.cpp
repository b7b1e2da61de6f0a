// How fast each mode ends on SIGTERM, SIGINT or SIGHUP (how daemons, lockers, session managers
// and a terminal end a program): the time from the signal to the reaped process, which by then
// has released its device and X windows. Reports the worst and the median of each case; fails
// only when a mode cannot start at all.
// Usage: signal_exit_bench [RUNS] [PROGRAM]
#include <algorithm>
#include <chrono>
#include <csignal>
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

struct Case {
  const char* name;
  int signal;
  bool preview;        // -window-id in a host window instead of /s
  const char* args;    // the mode's switch when not a preview
  milliseconds after;  // after the first frame
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string program = argc > 2 ? argv[2] : ProgramPath();
  std::string why;
  PrivateDisplay display;
  if (!display.Start({1280, 1024}, &why)) {
    std::fprintf(stderr, "signal_exit_bench: needs Xvfb: %s\n", why.c_str());
    return 1;
  }
  XClient& x = display.X();
  Sandbox sandbox;
  // The dialog's preview also traces its first frame.
  const Case cases[] = {
      {"SIGTERM, saver in its opening", SIGTERM, false, "/s", milliseconds(1000)},
      {"SIGTERM, saver running", SIGTERM, false, "/s", kIntroOver},
      {"SIGINT, saver", SIGINT, false, "/s", milliseconds(1000)},
      {"SIGHUP, saver", SIGHUP, false, "/s", milliseconds(1000)},
      {"SIGTERM, preview", SIGTERM, true, nullptr, milliseconds(1000)},
      {"SIGTERM, configuration dialog", SIGTERM, false, "/c", milliseconds(1000)},
  };
  for (const Case& c : cases) {
    hostbench::EndTimes times;
    for (int i = 0; i < runs; ++i) {
      XWindow host = 0;
      std::vector<std::string> args{c.args ? c.args : ""};
      if (c.preview) {
        host = x.CreateHostWindow(40, 30, 400, 300, 0xFF0000);
        args = {"-window-id", std::to_string(host)};
      }
      auto p = hostbench::StartShown("signal_exit_bench",
                                     ProgramOptions(sandbox, display.Name(), args, program));
      if (!p) return 1;
      std::this_thread::sleep_for(c.after);
      const auto start = hostbench::Clock::now();
      p->Signal(c.signal);
      times.Record(*p, start, "signal " + std::to_string(c.signal));
      if (host) x.DestroyWindow(host);
    }
    times.Print(c.name, 30);
  }
  return 0;
}
