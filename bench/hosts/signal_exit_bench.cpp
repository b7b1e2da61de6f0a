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

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;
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
  const std::string program = argc > 2 ? argv[2] : QRXLOGO_PATH;
  std::string why;
  auto server = XvfbServer::Start(1280, 1024, &why);
  auto x = server ? XClient::Open(server->DisplayName(), &why) : nullptr;
  if (!x) {
    std::fprintf(stderr, "signal_exit_bench: needs Xvfb: %s\n", why.c_str());
    return 1;
  }
  Sandbox sandbox;
  // The opening lasts ten seconds; the dialog's preview also traces its first frame.
  const Case cases[] = {
      {"SIGTERM, saver in its opening", SIGTERM, false, "/s", milliseconds(1000)},
      {"SIGTERM, saver running", SIGTERM, false, "/s", milliseconds(10500)},
      {"SIGINT, saver", SIGINT, false, "/s", milliseconds(1000)},
      {"SIGHUP, saver", SIGHUP, false, "/s", milliseconds(1000)},
      {"SIGTERM, preview", SIGTERM, true, nullptr, milliseconds(1000)},
      {"SIGTERM, configuration dialog", SIGTERM, false, "/c", milliseconds(1000)},
  };
  for (const Case& c : cases) {
    std::vector<double> ms;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
      XWindow host = 0;
      std::vector<std::string> args{c.args ? c.args : ""};
      if (c.preview) {
        host = x->CreateHostWindow(40, 30, 400, 300, 0xFF0000);
        args = {"-window-id", std::to_string(host)};
      }
      ProcessOptions o = sandbox.Program(program, args, server->DisplayName());
      o.env["QT_LOGGING_RULES"] = "qrxlogo.Saver=true";
      auto p = ChildProcess::Start(o, &why);
      if (!p) {
        std::fprintf(stderr, "signal_exit_bench: %s\n", why.c_str());
        return 1;
      }
      if (!WaitFor([&] { return p->Stderr().find("First frame presented") != std::string::npos; },
                   milliseconds(20000), milliseconds(1))) {
        std::fprintf(stderr, "signal_exit_bench: no frame; stderr:\n%s\n", p->Stderr().c_str());
        return 1;
      }
      std::this_thread::sleep_for(c.after);
      const auto start = Clock::now();
      p->Signal(c.signal);
      if (!WaitFor([&] { return !p->Running(); }, milliseconds(20000), milliseconds(1))) {
        p->Kill();
        ++failures;
      } else {
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (p->ExitCode() != 0) ++failures;
      }
      if (host) x->DestroyWindow(host);
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
      std::printf("%-30s no run ended\n", c.name);
      continue;
    }
    std::printf(
        "%-30s %d runs: worst %.1f ms, median %.1f ms, best %.1f ms; %d not ending with 0\n",
        c.name, runs, ms.back(), ms[ms.size() / 2], ms.front(), failures);
    std::fflush(stdout);
  }
  return 0;
}
