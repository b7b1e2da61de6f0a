#include "platform/framework/monitor_covers.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/framework/screen_geometry.h"
#include "platform/framework/wayland_window.h"
#include "platform/framework/wnd.h"
#include "platform/x11/display.h"
#include "platform/x11/monitors.h"
#include "platform/x11/windows.h"

namespace {

// A cover passes its input to the owner's window as if it had happened there: the owner's own
// event handling turns it into messages, with the pointer in the owner's coordinates.
class CCoverWindow final : public QWindow {
 public:
  explicit CCoverWindow(QWindow* owner) : m_owner(owner) {}

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
        QCoreApplication::sendEvent(m_owner, e);
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        Forward(e->type(), m->globalPosition(), m->button(), m->buttons(), m->modifiers());
        return true;
      }
      case QEvent::Enter: {
        // Appearing under the pointer reports its place once, as the owner's window does.
        auto* en = static_cast<QEnterEvent*>(e);
        Forward(QEvent::MouseMove, en->globalPosition(), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
        return true;
      }
      default:
        return QWindow::event(e);
    }
  }

 private:
  void Forward(QEvent::Type type, const QPointF& global, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    const QPointF local = m_owner->mapFromGlobal(global);
    QMouseEvent forwarded(type, local, local, global, button, buttons, modifiers);
    QCoreApplication::sendEvent(m_owner, &forwarded);
  }

  QWindow* m_owner;
};

// Under XWayland the compositor, not the program, puts the saver's window on an output (sway: the
// focused one, wherever the window asked to be): the covers follow where it went.
class CCoversFollowOwner final : public QObject {
 public:
  CCoversFollowOwner(CWnd* owner, COLORREF rgb) : m_owner(owner), m_rgb(rgb) {}
  CWnd* Owner() const { return m_owner; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
      CoverOtherMonitors(m_owner, m_rgb);
    return QObject::eventFilter(watched, e);
  }

 private:
  CWnd* m_owner;
  COLORREF m_rgb;
};

std::vector<std::unique_ptr<CCoversFollowOwner>>& Followers() {
  static std::vector<std::unique_ptr<CCoversFollowOwner>> followers;
  return followers;
}

// The monitor most of the window lies on; -1 when it lies on none.
int MonitorUnder(const std::vector<qrx::x11::Monitor>& monitors, const RECT& window,
                 const QPoint& origin) {
  int best = -1;
  long bestArea = 0;
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    const qrx::x11::ScreenRect& m = monitors[static_cast<size_t>(i)].rect;
    const long w = std::min<long>(window.right, m.x - origin.x() + m.width) -
                   std::max<long>(window.left, m.x - origin.x());
    const long h = std::min<long>(window.bottom, m.y - origin.y() + m.height) -
                   std::max<long>(window.top, m.y - origin.y());
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
  }
  return best;
}

struct Cover {
  CWnd* owner;
  std::unique_ptr<CCoverWindow> window;
};

std::vector<Cover>& Covers() {
  static std::vector<Cover> covers;
  return covers;
}

std::unique_ptr<CCoverWindow> MakeCover(QWindow* owner, std::uint32_t colour, const RECT& rect) {
  auto window = std::make_unique<CCoverWindow>(owner);
  const bool xwayland = qrx::x11::IsXWayland();
  // Under XWayland a cover is a tooltip to X: the compositor places it where it lies instead of
  // beside the saver on the focused output, and gives it no focus (which would take the
  // activation from the saver's window and end it).
  if (xwayland)
    window->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  else
    window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::WindowDoesNotAcceptFocus);
  window->setCursor(QCursor(Qt::BlankCursor));
  PlaceWindowAt(window.get(), rect);
  window->create();
  PlaceWindowAt(window.get(), rect);
  qrx::x11::FillWindowWith(static_cast<std::uint32_t>(window->winId()), colour);
  if (!xwayland)
    window->setWindowStates(Qt::WindowFullScreen);  // a window manager's panels stay under it
  window->setVisible(true);
  // A fresh XWayland showed nothing of a cover filled only before its map: the desktop stayed.
  if (xwayland) qrx::x11::FillWindowWith(static_cast<std::uint32_t>(window->winId()), colour);
  return window;
}

// The owner's covers go as its window is destroyed (registered with RunAtDestroy).
void RemoveMonitorCovers(CWnd* pOwner) {
  auto& covers = Covers();
  std::erase_if(covers, [pOwner](const Cover& c) { return c.owner == pOwner; });
  std::erase_if(Followers(), [pOwner](const auto& f) { return f->Owner() == pOwner; });
}

}  // namespace

void CoverOtherMonitors(CWnd* pOwner, COLORREF rgb) {
  if (CoverOtherOutputs(pOwner, rgb)) return;
  QWindow* owner = pOwner ? pOwner->GetNativeWindow() : nullptr;
  if (!owner || !qrx::x11::Connection()) return;
  pOwner->RunAtDestroy(&RemoveMonitorCovers);
  const std::vector<qrx::x11::Monitor> monitors = qrx::x11::Monitors();
  int primary = qrx::x11::PrimaryIndex(monitors);
  if (primary < 0) return;
  const QPoint origin = ScreenOrigin();
  if (qrx::x11::IsXWayland()) {
    auto& followers = Followers();
    if (std::none_of(followers.begin(), followers.end(),
                     [pOwner](const auto& f) { return f->Owner() == pOwner; })) {
      followers.push_back(std::make_unique<CCoversFollowOwner>(pOwner, rgb));
      owner->installEventFilter(followers.back().get());
    }
    if (const int under = MonitorUnder(monitors, ScreenRectOf(owner), origin); under >= 0)
      primary = under;
  }
  const std::uint32_t colour = (static_cast<std::uint32_t>(GetRValue(rgb)) << 16) |
                               (static_cast<std::uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb);
  std::vector<RECT> areas;
  const qrx::x11::ScreenRect& saver = monitors[static_cast<size_t>(primary)].rect;
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    if (i == primary) continue;
    // A monitor that shows part of the primary's area (a mirror) keeps showing the saver there.
    for (const qrx::x11::ScreenRect& m :
         qrx::x11::AreaOutside(monitors[static_cast<size_t>(i)].rect, saver))
      areas.push_back(RECT{m.x - origin.x(), m.y - origin.y(), m.x - origin.x() + m.width,
                           m.y - origin.y() + m.height});
  }
  // The owner's covers from before (the monitors changed) move to the new areas; none is taken
  // down and made again under the pointer.
  auto& covers = Covers();
  size_t used = 0;
  for (Cover& c : covers) {
    if (c.owner != pOwner) continue;
    if (used < areas.size())
      PlaceWindowAt(c.window.get(), areas[used]);
    else
      c.owner = nullptr;  // one too many now
    ++used;
  }
  std::erase_if(covers, [](const Cover& c) { return c.owner == nullptr; });
  for (; used < areas.size(); ++used)
    covers.push_back(Cover{pOwner, MakeCover(owner, colour, areas[used])});
}
