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

#include "tests/e2e/harness/process.h"
#include "tests/e2e/harness/sandbox.h"
#include "tests/e2e/harness/wait.h"
#include "tests/e2e/harness/xclient.h"
#include "tests/e2e/harness/xvfb.h"

using namespace e2e;
using Clock = std::chrono::steady_clock;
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
  const std::string program = argc > 2 ? argv[2] : QRXLOGO_PATH;
  std::string why;
  auto server = XvfbServer::Start(1280, 1024, &why);
  auto x = server ? XClient::Open(server->DisplayName(), &why) : nullptr;
  if (!x) {
    std::fprintf(stderr, "host_vanish_bench: needs Xvfb: %s\n", why.c_str());
    return 1;
  }
  Sandbox sandbox;
  // The opening lasts ten seconds.
  const Moment moments[] = {
      {"opening", milliseconds(1000), false},
      {"running", milliseconds(10500), false},
      {"closing", milliseconds(1000), true},
  };
  for (const Moment& m : moments) {
    std::vector<double> ms;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
      const XWindow host = x->CreateHostWindow(40, 30, 400, 300, 0xFF0000);
      ProcessOptions o = sandbox.Program(program, {"/p", std::to_string(host)},
                                         server->DisplayName());
      o.env["QT_LOGGING_RULES"] = "qrxlogo.Saver=true";
      auto p = ChildProcess::Start(o, &why);
      if (!p) {
        std::fprintf(stderr, "host_vanish_bench: %s\n", why.c_str());
        return 1;
      }
      if (!WaitFor([&] { return p->Stderr().find("First frame presented") != std::string::npos; },
                   milliseconds(20000), milliseconds(1))) {
        std::fprintf(stderr, "host_vanish_bench: no frame; stderr:\n%s\n", p->Stderr().c_str());
        return 1;
      }
      std::this_thread::sleep_for(m.after);
      if (m.terminate) p->Terminate();
      const auto start = Clock::now();
      x->DestroyWindow(host);
      if (!WaitFor([&] { return !p->Running(); }, milliseconds(20000), milliseconds(1))) {
        p->Kill();
        ++failures;
        continue;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (p->ExitCode() != 0) ++failures;
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
      std::printf("%-8s no run ended\n", m.name);
      continue;
    }
    std::printf("%-8s %d runs: worst %.1f ms, median %.1f ms, best %.1f ms; %d not ending with 0\n",
                m.name, runs, ms.back(), ms[ms.size() / 2], ms.front(), failures);
    std::fflush(stdout);
  }
  return 0;
}
