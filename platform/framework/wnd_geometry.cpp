// CWnd's geometry: client and window rectangles, moves, and the native window and id behind a
// handle. Sizes are device pixels; Qt's are logical, scaled by the window's device pixel ratio.
#include <QWindow>
#include <cmath>

#include "platform/framework/foreign.h"
#include "platform/framework/native_window.h"
#include "platform/framework/wnd.h"

void CWnd::GetClientRect(RECT* lpRect) const {
  if (!lpRect) return;
  *lpRect = RECT{0, 0, 0, 0};
  if (m_bForeign) {
    int width = 0, height = 0;
    if (QueryWindowSize(ForeignId(m_hWnd), &width, &height)) *lpRect = RECT{0, 0, width, height};
    return;
  }
  if (QWindow* window = m_hWnd ? m_hWnd->SurfaceWindow() : nullptr) {
    const QSize size = window->size() * window->devicePixelRatio();
    *lpRect = RECT{0, 0, size.width(), size.height()};
  }
}

void CWnd::GetWindowRect(RECT* lpRect) const {
  if (!lpRect) return;
  *lpRect = RECT{0, 0, 0, 0};
  QWindow* window = GetNativeWindow();
  if (!window) return;
  const qreal dpr = window->devicePixelRatio();
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  const QSize size = window->size();
  *lpRect = RECT{static_cast<LONG>(std::lround(origin.x() * dpr)),
                 static_cast<LONG>(std::lround(origin.y() * dpr)),
                 static_cast<LONG>(std::lround((origin.x() + size.width()) * dpr)),
                 static_cast<LONG>(std::lround((origin.y() + size.height()) * dpr))};
}

void CWnd::ScreenToClient(RECT* lpRect) const {
  QWindow* window = GetNativeWindow();
  if (!lpRect || !window) return;
  const qreal dpr = window->devicePixelRatio();
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  const LONG dx = static_cast<LONG>(std::lround(origin.x() * dpr));
  const LONG dy = static_cast<LONG>(std::lround(origin.y() * dpr));
  lpRect->left -= dx;
  lpRect->right -= dx;
  lpRect->top -= dy;
  lpRect->bottom -= dy;
}

BOOL CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL) {
  CNativeWindow* native = NativeOf(m_hWnd);
  if (!native) return FALSE;
  const qreal dpr = native->devicePixelRatio();
  native->setGeometry(QRect(std::lround(x / dpr), std::lround(y / dpr), std::lround(nWidth / dpr),
                            std::lround(nHeight / dpr)));
  return TRUE;
}

QWindow* CWnd::GetNativeWindow() const {
  if (m_bForeign) return ForeignQWindow(m_hWnd);
  return m_hWnd ? m_hWnd->SurfaceWindow() : nullptr;
}

unsigned long CWnd::GetNativeId() const {
  if (m_bForeign) return ForeignId(m_hWnd);
  QWindow* window = GetNativeWindow();
  return window && window->handle() ? static_cast<unsigned long>(window->winId()) : 0;
}
