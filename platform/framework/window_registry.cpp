/*
 * Keeps the list of windows that have been given a handle. Lookups by handle or native id search
 * it before turning to foreign windows, and a change of the application's activation is passed on
 * to its top-level windows.
 */
#include "window_registry.h"

#include <QGuiApplication>
#include <algorithm>

#include "platform/framework/foreign.h"

std::vector<CWnd*>& LiveWindows() {
  static std::vector<CWnd*> windows;
  return windows;
}

// Compares addresses without reading through pWnd, so it can be asked about a window already
// destroyed.
bool IsLiveWindow(const CWnd* pWnd) {
  const auto& live = LiveWindows();
  return std::find(live.begin(), live.end(), pWnd) != live.end();
}

void WatchApplicationState() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  static bool active = false;
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                   [](Qt::ApplicationState state) {
                     // Inactive, hidden and suspended all count as not active, so a move between
                     // them sends nothing.
                     const bool now = state == Qt::ApplicationActive;
                     if (now == active) return;
                     active = now;
                     // A copy, since a handler may create or destroy windows; those gone by their
                     // turn are skipped.
                     const std::vector<CWnd*> windows = LiveWindows();
                     for (CWnd* w : windows) {
                       if (!IsLiveWindow(w)) continue;
                       if (w->GetStyle() & WS_CHILD) continue;
                       w->WindowProc(WM_ACTIVATEAPP, now ? TRUE : FALSE, 0);
                     }
                   });
}

HWND HWndFromNativeId(unsigned long id) {
  if (id == 0) return nullptr;
  for (CWnd* w : LiveWindows())
    if (w->GetNativeId() == id) return w->m_hWnd;
  return ForeignHandleFromId(id);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  for (CWnd* w : LiveWindows())
    if (w->m_hWnd == hWnd) return w;
  return ForeignWrapper(hWnd);
}

void CWnd::AttachHandle(HWND hWnd, HWND hWndParent) {
  static unsigned serial = 0;
  m_hWnd = hWnd;
  m_hWndParent = hWndParent;
  // Numbers start at 1 and grow with each attach, even when a handle value is used again.
  m_nSerial = ++serial;
  LiveWindows().push_back(this);
}
