#include "native_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>
#include <cstdint>

#include "platform/framework/cursor.h"
#include "platform/framework/foreign.h"
#include "platform/framework/host_watch.h"
#include "platform/framework/screen_geometry.h"

namespace {

// The saver ends on any key; only Alt, F4 and F10 mean something to the framework (system keys,
// Alt+F4). Besides them, letters, digits, function keys and the keys a person ends a saver with
// most keep their Windows codes; the rest are VK_UNKNOWN.
UINT VirtualKeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<UINT>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return VK_MENU;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    default:
      return VK_UNKNOWN;
  }
}

UINT MouseFlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  UINT flags = 0;
  if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
  if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (mods & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

LPARAM PointParam(POINT pt) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(pt.x)),
                    static_cast<WORD>(static_cast<short>(pt.y)));
}

}  // namespace

bool CNativeWindow::event(QEvent* e) {
  // Close must not reach QWindow, which would destroy the window behind the CWnd's back.
  if (e->type() == QEvent::Close) {
    e->ignore();
    if (m_pOwner) Send(WM_CLOSE);
    return true;
  }
  if (!m_pOwner) return QWindow::event(e);
  ++m_nDispatchDepth;
  const bool handled = Dispatch(e);
  --m_nDispatchDepth;
  return handled || QWindow::event(e);
}

bool CNativeWindow::Dispatch(QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      const UINT vk = VirtualKeyOf(k->key());
      const bool alt = k->modifiers() & Qt::AltModifier;
      // Windows makes Alt+key, Alt itself and F10 system keys.
      const bool sys =
          (alt && !(k->modifiers() & Qt::ControlModifier)) || vk == VK_MENU || vk == VK_F10;
      const DWORD flags = (alt ? KF_ALTDOWN : 0) | (k->isAutoRepeat() ? KF_REPEAT : 0) |
                          (k->nativeScanCode() & 0xFF);
      Send(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, static_cast<LPARAM>(1u | (flags << 16)));
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      UINT message;
      switch (m->button()) {
        case Qt::LeftButton:
          message = WM_LBUTTONDOWN;
          break;
        case Qt::RightButton:
          message = WM_RBUTTONDOWN;
          break;
        case Qt::MiddleButton:
          message = WM_MBUTTONDOWN;
          break;
        default:
          return true;
      }
      Send(message, MouseFlagsOf(m->buttons(), m->modifiers()),
           PointParam(ToDevice(m->position())));
      return true;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      PointerAt(m->position(), m->buttons(), m->modifiers());
      return true;
    }
    case QEvent::Enter: {
      // Windows reports a window appearing under the pointer with a mouse move.
      auto* en = static_cast<QEnterEvent*>(e);
      PointerAt(en->position(), QGuiApplication::mouseButtons(),
                QGuiApplication::keyboardModifiers());
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
      SetActive(true);
      return false;
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
      SetActive(false);
      return false;
    case QEvent::Resize: {
      // X's own size: the logical size times a fractional scale can be a pixel off.
      const RECT r = ScreenRectOf(this);
      const QSize size(r.right - r.left, r.bottom - r.top);
      if (!size.isEmpty() && size != m_lastSize) {
        m_lastSize = size;
        Send(WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
      }
      return false;
    }
    default:
      return false;
  }
}

void CNativeWindow::timerEvent(QTimerEvent* e) {
  UINT_PTR id;
  if (!m_pOwner || m_bGone || !m_timers.Find(e->timerId(), &id)) return;
  // No frame on a window that has gone (driver workaround mesa-swrast-gone-window in
  // platform/d3d9/gl/driver_workarounds.h); Qt may not have handed over the DestroyNotify yet, so
  // the events X has already sent are read first (host_watch.h).
  if (m_bInForeignWindow && HostOrChildGone(static_cast<std::uint32_t>(winId()))) {
    OwnWindowGone(this);
    return;
  }
  ++m_nDispatchDepth;
  Send(WM_TIMER, id);
  --m_nDispatchDepth;
}

void CNativeWindow::MarkGone() {
  m_bGone = true;
  m_timers.KillAll(this);
}

void CNativeWindow::SetActive(bool bActive) {
  // Only top-level windows take part in activation, as on Windows; Qt reports both focus and
  // activation changes, so repeats are dropped.
  if (parent() || bActive == m_bActive) return;
  m_bActive = bActive;
  if (bActive) {
    Send(WM_NCACTIVATE, TRUE);
    Send(WM_ACTIVATE, WA_ACTIVE);
  } else {
    QWindow* other = QGuiApplication::focusWindow();
    auto* otherHwnd = dynamic_cast<CNativeWindow*>(other);
    Send(WM_NCACTIVATE, FALSE);
    Send(WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(static_cast<HWND>(otherHwnd)));
  }
}

void CNativeWindow::PointerAt(const QPointF& pos, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers mods) {
  SetCursorWindow(this);
  Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(static_cast<HWND>(this)),
       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  Send(WM_MOUSEMOVE, MouseFlagsOf(buttons, mods), PointParam(ToDevice(pos)));
}

POINT CNativeWindow::ToDevice(const QPointF& pos) const {
  const qreal dpr = devicePixelRatio();
  return POINT{static_cast<LONG>(std::lround(pos.x() * dpr)),
               static_cast<LONG>(std::lround(pos.y() * dpr))};
}
