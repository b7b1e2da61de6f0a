#include "platform/framework/display_change.h"

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "platform/framework/sysinfo.h"
#include "platform/framework/window_registry.h"
#include "platform/framework/wnd.h"
#include "platform/x11/display.h"
#include "platform/x11/monitors.h"
#include "platform/x11/screen_changes.h"

namespace {

// X's true-colour visuals hold 24 bits in 32-bit pixels, which Windows reports as 32.
constexpr WPARAM kBitsPerPixel = 32;

void TellTopLevelWindows() {
  static std::vector<qrx::x11::Monitor> known;
  std::vector<qrx::x11::Monitor> now = qrx::x11::Monitors();
  // X reports more than a person sees change (an output's properties, a CRTC set to what it was).
  if (now == known) return;
  known = std::move(now);
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  const std::vector<CWnd*> windows = LiveWindows();
  for (CWnd* w : windows) {
    if (!IsLiveWindow(w) || (w->GetStyle() & WS_CHILD)) continue;
    w->WindowProc(WM_DISPLAYCHANGE, kBitsPerPixel,
                  MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
  }
}

}  // namespace

void WatchDisplayChanges() {
  static QCoreApplication* watchingOn = nullptr;
  static std::unique_ptr<qrx::x11::ScreenChangeWatch> watch;
  if (watchingOn == qGuiApp || !qrx::x11::Connection()) return;
  watchingOn = qGuiApp;
  TellTopLevelWindows();  // learns the monitors as they are now; no window is there to tell yet
  watch = std::make_unique<qrx::x11::ScreenChangeWatch>(TellTopLevelWindows);
}
