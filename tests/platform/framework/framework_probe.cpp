// A tiny program on the framework, run by the tests as a separate process for what only a fresh
// process shows: the runner without a display, the clock override from the environment, the
// program's own path and name.
//   framework_probe run <0|1>   AfxWinMain; InitInstance returns the number (1: a window that
//                               closes itself after a few timer ticks becomes the main window)
//   framework_probe clocks      prints the three clocks
//   framework_probe module      prints the program path and the application name
#include <cstdio>
#include <cstring>

#include "platform/framework/app.h"
#include "platform/framework/systime.h"
#include "platform/framework/sysinfo.h"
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

class CProbeApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    std::printf("init\n");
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
  if (std::strcmp(mode, "module") == 0) {
    char path[4096];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::printf("%s\n%s\n", path, AfxGetApp()->m_pszAppName);
    return 0;
  }
  const int code = AfxWinMain(argc, argv);
  std::printf("exit %d\n", code);
  return code;
}
