// (Framework internal) The QWindow behind each of our CWnds: an X window with an OpenGL surface
// whose Qt events (keys, buttons, pointer, activation, size, timers) become the CWnd's messages.
// Depends on wnd.h, timer.h and Qt Gui.
#pragma once

#include <QSize>
#include <QWindow>

#include "platform/framework/timer.h"
#include "platform/framework/wnd.h"

// The QWindow behind a CWnd, and its HWND. Once its CWnd has destroyed it, it is detached and
// passes nothing on, so late events never reach a deleted object.
class CNativeWindow final : public QWindow, public HWND__ {
 public:
  explicit CNativeWindow(CWnd* owner) : m_pOwner(owner) {}

  QWindow* SurfaceWindow() override { return this; }

  // Its X window has gone (with a foreign parent): no timer fires for it any more.
  void MarkGone();

  CWnd* m_pOwner;
  CTimerTable m_timers;
  int m_nDispatchDepth = 0;
  bool m_bActive = false;
  // Inside another program's window, which may take ours down with it at any moment.
  bool m_bInForeignWindow = false;
  bool m_bGone = false;
  QSize m_lastSize;

 protected:
  bool event(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  bool Dispatch(QEvent* e);
  void SetActive(bool bActive);
  void PointerAt(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  POINT ToDevice(const QPointF& pos) const;
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return m_pOwner ? m_pOwner->WindowProc(message, wParam, lParam) : 0;
  }
};

// The native window behind a handle; null for a foreign window or a dialog's widget.
inline CNativeWindow* NativeOf(HWND hWnd) { return dynamic_cast<CNativeWindow*>(hWnd); }
