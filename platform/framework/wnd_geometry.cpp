// CWnd's geometry: client and window rectangles, moves, whether the window is on the screen, and
// the native window and id behind a handle. Sizes are device pixels and screen coordinates start at the primary monitor's corner
// (screen_geometry.h).
#include <QWindow>

#include "platform/framework/foreign.h"
#include "platform/framework/native_window.h"
#include "platform/framework/screen_geometry.h"
#include "platform/framework/wayland_window.h"
#include "platform/framework/wnd.h"

void CWnd::GetClientRect(RECT* lpRect) const {
  if (!lpRect) return;
  *lpRect = RECT{0, 0, 0, 0};
  if (m_bForeign) {
    int width = 0, height = 0;
    if (QueryWindowSize(ForeignId(m_hWnd), &width, &height)) *lpRect = RECT{0, 0, width, height};
    return;
  }
  if (CWaylandWindow* own = WaylandOf(m_hWnd)) {
    int width = 0, height = 0;
    if (own->ClientSize(&width, &height)) *lpRect = RECT{0, 0, width, height};
    return;
  }
  const RECT r = ScreenRectOf(m_hWnd ? m_hWnd->SurfaceWindow() : nullptr);
  *lpRect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

void CWnd::GetWindowRect(RECT* lpRect) const {
  if (lpRect) *lpRect = ScreenRectOf(GetNativeWindow());
}

// Shifts all four edges by the window's corner and keeps the size; with the window at 100,50 a
// left of 130 becomes 30. Without a native window the rectangle is left as it came.
void CWnd::ScreenToClient(RECT* lpRect) const {
  QWindow* window = GetNativeWindow();
  if (!lpRect || !window) return;
  const RECT r = ScreenRectOf(window);
  lpRect->left -= r.left;
  lpRect->right -= r.left;
  lpRect->top -= r.top;
  lpRect->bottom -= r.top;
}

BOOL CWnd::IsWindowVisible() const {
  // A surface of ours the compositor does not show gets no ticks at all (wayland_window.h).
  if (CWaylandWindow* own = WaylandOf(m_hWnd)) return own->ClientSize(nullptr, nullptr);
  const CNativeWindow* native = NativeOf(m_hWnd);
  return native != nullptr && native->isExposed() ? TRUE : FALSE;
}

BOOL CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
  CNativeWindow* native = NativeOf(m_hWnd);
  if (!native) return FALSE;
  PlaceWindowAt(native, RECT{x, y, x + nWidth, y + nHeight});
  return TRUE;
}

QWindow* CWnd::GetNativeWindow() const {
  if (m_bForeign) return ForeignQWindow(m_hWnd);
  return m_hWnd ? m_hWnd->SurfaceWindow() : nullptr;
}

unsigned long CWnd::GetNativeId() const {
  if (m_bForeign) return ForeignId(m_hWnd);
  // QWindow::winId() would create a missing platform window, so handle() is tested first and a
  // plain query has no such effect.
  QWindow* window = GetNativeWindow();
  return window && window->handle() ? static_cast<unsigned long>(window->winId()) : 0;
}
