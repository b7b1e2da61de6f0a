// CWnd's messages: posting and sending, window timers, the routing of each message to its
// handler, and the handlers' default handling.
#include <QGuiApplication>

#include "platform/framework/native_window.h"
#include "platform/framework/wayland_window.h"
#include "platform/framework/window_registry.h"
#include "platform/framework/wnd.h"

// Brings messages to a window's handlers. WindowProc unpacks wParam and lParam and calls one
// handler; SendMessage gets there at once and hands back the result, while PostMessage goes
// through Qt's event queue. Timers are kept by the native window behind the handle, Wayland's or
// Qt's, and come back as WM_TIMER. The default handlers chain the closing requests: Alt+F4 becomes
// WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsOwnWindow() || !qGuiApp) return FALSE;
  // Queued on the application object, so the call never runs inside the window's own event;
  // it is dropped when the window is gone by then.
  CWnd* self = this;
  const unsigned serial = m_nSerial;
  QMetaObject::invokeMethod(
      qGuiApp,
      [self, serial, message, wParam, lParam] {
        // The liveness check comes first because self may already be deleted and must not be read.
        // The serial then tells this window from a later one at the same address.
        if (IsLiveWindow(self) && self->m_nSerial == serial)
          self->WindowProc(message, wParam, lParam);
      },
      Qt::QueuedConnection);
  // TRUE means queued, not handled: the handler's result is lost.
  return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd) return 0;
  // The handler may destroy the window, and PostNcDestroy may delete the object, so a caller must
  // not count on either afterwards.
  return WindowProc(message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer) {
  // An id of 0 is refused because 0 is also what a failed call returns.
  if (lpfnTimer || nIDEvent == 0) return 0;
  if (CWaylandWindow* own = WaylandOf(m_hWnd))
    return own->m_timers.Set(own, nIDEvent, nElapse) ? nIDEvent : 0;
  CNativeWindow* native = NativeOf(m_hWnd);
  if (!native) return 0;
  return native->m_timers.Set(native, nIDEvent, nElapse) ? nIDEvent : 0;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  if (CWaylandWindow* own = WaylandOf(m_hWnd))
    return own->m_timers.Kill(own, nIDEvent) ? TRUE : FALSE;
  CNativeWindow* native = NativeOf(m_hWnd);
  return native && native->m_timers.Kill(native, nIDEvent) ? TRUE : FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // A result of -1 makes SendCreate destroy the window and fail the creation.
      return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      return 0;
    case WM_SIZE:
      // The low word is the width: 1920x1080 arrives as 0x04380780.
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_DISPLAYCHANGE:
      OnDisplayChange(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SYSKEYDOWN:
      OnSysKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE: {
      // The coordinates are signed: a word of 0x8000 reads back as -32768, where LOWORD would give
      // 32768.
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const UINT flags = static_cast<UINT>(wParam);
      if (message == WM_LBUTTONDOWN) OnLButtonDown(flags, pt);
      if (message == WM_MBUTTONDOWN) OnMButtonDown(flags, pt);
      if (message == WM_RBUTTONDOWN) OnRButtonDown(flags, pt);
      if (message == WM_MOUSEMOVE) OnMouseMove(flags, pt);
      return 0;
    }
    case WM_SYSCOMMAND:
      OnSysCommand(static_cast<UINT>(wParam), lParam);
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return 0;
    case WM_ACTIVATEAPP:
      OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam));
      return 0;
    case WM_NCACTIVATE:
      return OnNcActivate(static_cast<BOOL>(wParam));
    case WM_SETCURSOR:
      return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam),
                         HIWORD(lParam));
    default:
      return 0;
  }
}

// Default handling.

int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CWnd::OnDestroy() {}
// Runs last, with m_hWnd already null, and also when creation fails before there is a window.
void CWnd::PostNcDestroy() {}
void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnDisplayChange(UINT, int, int) {}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnSysKeyDown(UINT nChar, UINT, UINT nFlags) {
  // Everything down to DestroyWindow runs inside this call, so nothing may touch the object after
  // it.
  if (nChar == VK_F4 && (nFlags & KF_ALTDOWN)) SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}
void CWnd::OnLButtonDown(UINT, POINT) {}
void CWnd::OnMButtonDown(UINT, POINT) {}
void CWnd::OnRButtonDown(UINT, POINT) {}
void CWnd::OnMouseMove(UINT, POINT) {}
void CWnd::OnSysCommand(UINT nID, LPARAM) {
  // The low four bits are not part of the command: 0xF063 still counts as SC_CLOSE, 0xF060.
  if ((nID & 0xFFF0) == SC_CLOSE) SendMessage(WM_CLOSE);
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {}
void CWnd::OnActivateApp(BOOL, DWORD) {}
BOOL CWnd::OnNcActivate(BOOL) { return TRUE; }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }
