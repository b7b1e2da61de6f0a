/*
 * Converts between X root coordinates and screen coordinates: the primary monitor's origin is
 * subtracted when a window's rectangle is read and added when a top-level window is placed. The
 * origin is asked for afresh each time, so nothing here goes stale when monitors move.
 */
#include "platform/framework/screen_geometry.h"

#include <QWindow>
#include <cmath>

#include "platform/x11/display.h"
#include "platform/x11/monitors.h"
#include "platform/x11/windows.h"
#include "platform/framework/toolkit_workarounds.h"

namespace {

LONG Round(qreal v) { return static_cast<LONG>(std::lround(v)); }

std::uint32_t XIdOf(QWindow* window) {
  // winId() would create a native window that is not there yet.
  return window->handle() != nullptr ? static_cast<std::uint32_t>(window->winId()) : 0;
}

}  // namespace

QPoint ScreenOrigin() {
  qrx::x11::ScreenRect primary;
  // With no primary monitor reported, screen coordinates equal root coordinates.
  if (!qrx::x11::PrimaryMonitor(&primary)) return QPoint(0, 0);
  return QPoint(primary.x, primary.y);
}

bool IsPrimaryMonitorRect(const RECT& rect) {
  qrx::x11::ScreenRect primary;
  if (!qrx::x11::PrimaryMonitor(&primary)) return false;
  return rect.left == 0 && rect.top == 0 && rect.right == primary.width &&
         rect.bottom == primary.height;
}

RECT ScreenRectOf(QWindow* window) {
  if (!window || !window->handle()) return RECT{0, 0, 0, 0};
  qrx::x11::ScreenRect r;
  if (qrx::x11::Connection() && qrx::x11::WindowRootRect(XIdOf(window), &r)) {
    // A window at root x 1380, with the primary monitor at 1280, gets left 100.
    const QPoint origin = ScreenOrigin();
    return RECT{r.x - origin.x(), r.y - origin.y(), r.x - origin.x() + r.width,
                r.y - origin.y() + r.height};
  }
  // Each edge is rounded by itself: at scale 1.5, x 1 and width 3 give edges 2 and 6.
  const qreal dpr = window->devicePixelRatio();
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  return RECT{Round(origin.x() * dpr), Round(origin.y() * dpr),
              Round((origin.x() + window->width()) * dpr),
              Round((origin.y() + window->height()) * dpr)};
}

void PlaceWindowAt(QWindow* window, const RECT& rect) {
  if (!window) return;
  const bool child = window->parent() != nullptr;
  // A child's rect is relative to its parent, so adding the monitor's origin would shift it.
  const QPoint offset = child ? QPoint(0, 0) : ScreenOrigin();
  const int x = rect.left + offset.x(), y = rect.top + offset.y();
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // Qt's logical geometry first, so it knows the window's screen; then X's, exact at any scale
  // (toolkit workaround qt-logical-geometry in toolkit_workarounds.h).
  const qreal dpr = window->devicePixelRatio();
  // Rounding loses pixels: at scale 1.5, width 101 becomes 67, which is 100.5 device pixels.
  window->setGeometry(
      QRect(Round(x / dpr), Round(y / dpr), Round(width / dpr), Round(height / dpr)));
  static const bool on = qrx::WorkaroundOn(kQtLogicalGeometry);
  if (on && qrx::x11::Connection() && XIdOf(window) != 0)
    qrx::x11::PlaceWindow(XIdOf(window), x, y, width, height);
}
