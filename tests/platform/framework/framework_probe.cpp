// A tiny program on the framework, run by the tests as a separate process for what only a fresh
// process shows: the runner without a display, the clock override from the environment, the
// program's own path and name.
//   framework_probe run <0|1>   AfxWinMain; InitInstance returns the number (1: a window that
//                               closes itself after a few timer ticks becomes the main window)
//   framework_probe filewait <fifo>  AfxWinMain; InitInstance says "waiting", then reads the FIFO
//                               (which nothing writes) inside a FileWaitScope
//   framework_probe filewait held    AfxWinMain; InitInstance raises SIGTERM (held for the loop),
//                               then begins a FileWaitScope, then says "survived"
//   framework_probe filewait after   the same with the scope begun and ended before the signal
//   framework_probe watchdog stuck  AfxWinMain; InitInstance raises SIGTERM, says "signalled",
//                               then waits for good, as on an X server that does not answer
//   framework_probe watchdog kernel AfxWinMain; InitInstance raises SIGTERM, says "signalled",
//                               then waits in the kernel where no caught signal reaches it (as in
//                               a page fault on a busy disk): a vfork child that sleeps a minute
//   framework_probe watchdog held   AfxWinMain; InitInstance makes the start-up runtime folder,
//                               has SIGTERM sent, outlasts the close's time, says "made", lets
//                               the folder go, then waits for good
//   framework_probe runtimefolder  makes the start-up runtime folder, raises SIGTERM, says
//                               "made", lets the folder go, then says "survived"
//   framework_probe clocks      prints the three clocks
//   framework_probe module      prints the program path and the application name
#include <fcntl.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/d3d9/window_format.h"
#include "platform/framework/app.h"
#include "platform/framework/session_environment.h"
#include "platform/framework/signals.h"
#include "platform/framework/systime.h"
#include "platform/framework/sysinfo.h"
#include "platform/framework/window_surface.h"
#include "platform/framework/wnd.h"

namespace {

class CClosingWnd : public CWnd {
 protected:
  void OnTimer(UINT_PTR) override {
    if (++m_nTicks == 5) PostMessage(WM_CLOSE);
  }
  void PostNcDestroy() override { delete this; }

 private:
  int m_nTicks = 0;
};

void Say(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
}

void WaitOnFile(const char* what) {
  if (std::strcmp(what, "held") == 0 || std::strcmp(what, "after") == 0) {
    const bool after = std::strcmp(what, "after") == 0;
    if (after) {
      FileWaitScope wait;
      Say("waited");
    }
    raise(SIGTERM);
    Say("signalled");
    if (!after) FileWaitScope wait;
    Say("survived");
    return;
  }
  // Opened for reading and writing, the FIFO does not hold the open; the read waits for good.
  const int fd = open(what, O_RDWR);
  Say("waiting");
  FileWaitScope wait;
  char byte = 0;
  if (fd >= 0 && read(fd, &byte, 1) >= 0) Say("read");
}

// A read of a pipe nothing writes to: a wait that only a signal's default action ends.
void WaitForGood() {
  int fds[2];
  char byte = 0;
  if (pipe(fds) == 0 && read(fds[0], &byte, 1) >= 0) Say("read");
}

void StuckAfterASignal(const char* what) {
  if (std::strcmp(what, "held") == 0) {
    // A thread made before the hold takes the signal, as Qt's may.
    std::thread(WaitForGood).detach();
    {
      const CStartupRuntimeFolder runtime;
      kill(getpid(), SIGTERM);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      Say("made");
    }
  } else {
    raise(SIGTERM);
    Say("signalled");
    if (std::strcmp(what, "kernel") == 0) {
      // The parent of vfork waits, killably, until its child ends; the child goes with it.
      if (vfork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const timespec minute{60, 0};
        nanosleep(&minute, nullptr);
        _exit(0);
      }
    }
  }
  WaitForGood();
}

class CProbeApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    std::printf("init\n");
    if (m_argc >= 3 && std::strcmp(m_argv[1], "filewait") == 0) {
      WaitOnFile(m_argv[2]);
      return FALSE;
    }
    if (m_argc >= 3 && std::strcmp(m_argv[1], "watchdog") == 0) {
      StuckAfterASignal(m_argv[2]);
      return FALSE;
    }
    if (m_argc < 3 || std::strcmp(m_argv[2], "1") != 0) return FALSE;
    auto* wnd = new CClosingWnd;
    if (!wnd->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 64, 64}, nullptr, 0))
      return FALSE;
    wnd->SetTimer(1, 1, nullptr);
    m_pMainWnd = wnd;
    return TRUE;
  }
};

CProbeApp theApp;

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "clocks") == 0) {
    const DWORD ticks = timeGetTime();
    SYSTEMTIME st;
    GetLocalTime(&st);
    const time_t t = Time(nullptr);
    std::printf("ticks=%u local=%04u-%02u-%02uT%02u:%02u:%02u.%03u time=%lld\n", ticks, st.wYear,
                st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds,
                static_cast<long long>(t));
    return 0;
  }
  if (std::strcmp(mode, "runtimefolder") == 0) {
    {
      const CStartupRuntimeFolder runtime;
      raise(SIGTERM);
      Say("made");
    }
    Say("survived");
    return 0;
  }
  if (std::strcmp(mode, "module") == 0) {
    char path[4096];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::printf("%s\n%s\n", path, AfxGetApp()->m_pszAppName);
    return 0;
  }
  SetWindowSurface({qrx::d3d9::DeviceWindowFormat(), &qrx::d3d9::DeviceWindowVisual});
  const int code = AfxWinMain(argc, argv);
  std::printf("exit %d\n", code);
  return code;
}
